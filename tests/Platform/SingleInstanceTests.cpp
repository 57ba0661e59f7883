// One copy per settings folder: the lock, the hand-over to the copy that holds it, and a
// lock that goes with the process holding it.
#include "Platform/Linux/SingleInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {
namespace {

using Outcome = SingleInstance::Outcome;

class SingleInstanceTests : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("qb-single-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        folder = root / "data" / "Quorbelle";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // A later start while `first` serves on this thread; what it got and how often the
    // first was asked to show itself.
    std::pair<Outcome, int> startBeside(SingleInstance& first, const std::filesystem::path& where) {
        auto later = std::async(std::launch::async, [&] { return SingleInstance::start(where, 10).outcome; });
        int shown = 0;
        while (later.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            pollfd p{first.listeningDescriptor(), POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) first.serve([&] { ++shown; });
        }
        return {later.get(), shown};
    }

    std::filesystem::path root, folder;
};

TEST_F(SingleInstanceTests, TheFirstStartHoldsTheFolderAndALaterOneHandsOverToIt) {
    auto first = SingleInstance::start(folder);
    ASSERT_EQ(first.outcome, Outcome::first) << first.problem;
    ASSERT_TRUE(first.instance);
    EXPECT_TRUE(std::filesystem::exists(folder / SingleInstance::kLockName)) << "the folder is made when missing";
    ASSERT_GE(first.instance->listeningDescriptor(), 0);
    EXPECT_EQ(startBeside(*first.instance, folder), std::make_pair(Outcome::handedOver, 1));
    EXPECT_EQ(startBeside(*first.instance, folder), std::make_pair(Outcome::handedOver, 1));

    // Another folder is another copy's.
    auto other = SingleInstance::start(root / "other" / "Quorbelle");
    EXPECT_EQ(other.outcome, Outcome::first);

    // Once the first has ended, the next start is the first again.
    first.instance.reset();
    auto next = SingleInstance::start(folder);
    EXPECT_EQ(next.outcome, Outcome::first);
}

TEST_F(SingleInstanceTests, TheLockOfACopyThatDiedWithoutCleaningUpIsFreeAtOnce) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = SingleInstance::start(folder);
        char c = held.outcome == Outcome::first ? 1 : 0;
        [[maybe_unused]] auto n = ::write(ready[1], &c, 1);
        ::pause();  // killed below, its socket file left behind
        std::_Exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, 1);
    // Held by a live copy that does not answer: the later start says so after its wait.
    EXPECT_EQ(SingleInstance::start(folder, 0.2).outcome, Outcome::unanswered);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(std::filesystem::exists(SingleInstance::socketPath(folder))) << "left behind by the dead copy";
    auto next = SingleInstance::start(folder);
    ASSERT_EQ(next.outcome, Outcome::first);
    EXPECT_EQ(startBeside(*next.instance, folder), std::make_pair(Outcome::handedOver, 1));
}

TEST_F(SingleInstanceTests, AFolderTooDeepForASocketAddressHandsOverThroughTheRuntimeFolder) {
    std::filesystem::path deep = root;
    while (deep.native().size() < 120) deep /= "a-rather-long-folder-name";
    deep /= "Quorbelle";
    EXPECT_NE(SingleInstance::socketPath(deep).parent_path(), deep);
    EXPECT_NE(SingleInstance::socketPath(deep), SingleInstance::socketPath(deep.parent_path() / "Other"));
    auto first = SingleInstance::start(deep);
    ASSERT_EQ(first.outcome, Outcome::first) << first.problem;
    EXPECT_EQ(startBeside(*first.instance, deep), std::make_pair(Outcome::handedOver, 1));
    first.instance.reset();
    EXPECT_FALSE(std::filesystem::exists(SingleInstance::socketPath(deep))) << "removed when the copy ends";
}

TEST_F(SingleInstanceTests, AFolderThatCannotBeMadeIsReportedNotHeld) {
    std::filesystem::create_directories(root);
    std::ofstream(root / "file") << "x";
    auto start = SingleInstance::start(root / "file" / "Quorbelle");
    EXPECT_EQ(start.outcome, Outcome::failed);
    EXPECT_NE(start.problem.find("Quorbelle.lock"), std::string::npos) << start.problem;
}

} // namespace
} // namespace qb
