// One copy per settings folder: the locks, the hand-over to the copy that holds them, and
// locks that go with the process holding them. Whatever takes the place of the lock file or
// the socket, two copies never run, and nothing is made outside the folders.
#include "Platform/Linux/SingleInstance.h"

#include "Support/ScopedEnv.h"
#include "Support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {
namespace {

namespace fs = std::filesystem;
using Outcome = SingleInstance::Outcome;

class SingleInstanceTests : public ::testing::Test {
protected:
    void SetUp() override {
        // Short: the socket's whole path must fit in a socket address.
        std::string made = (fs::temp_directory_path() / "qb-si-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(made.data()));
        root = made;
        folder = root / "data" / "Quorbelle";
        runtime = root / "run";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        fs::create_directories(root / "tmp");
        runtimeEnv.emplace("XDG_RUNTIME_DIR", runtime.string());
        tmpEnv.emplace("TMPDIR", (root / "tmp").string());
    }
    void TearDown() override { fs::remove_all(root); }

    // A later start while `first` serves on this thread; what it got and how often the
    // first was asked to show itself.
    std::pair<Outcome, int> startBeside(SingleInstance& first, const fs::path& where) {
        auto later = std::async(std::launch::async, [&] { return SingleInstance::start(where, 10).outcome; });
        int shown = 0;
        while (later.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            pollfd p{first.listeningDescriptor(), POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) first.serve([&] { ++shown; });
        }
        return {later.get(), shown};
    }
    static std::string joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const auto& line : lines) all += line + "\n";
        return all;
    }
    fs::path ownFolder() const { return root / "tmp" / ("quorbelle-" + std::to_string(::geteuid())); }

    fs::path root, folder, runtime;
    std::optional<ScopedEnv> runtimeEnv, tmpEnv;
};

TEST_F(SingleInstanceTests, TheFirstStartHoldsTheFolderAndALaterOneHandsOverToIt) {
    auto first = SingleInstance::start(folder);
    ASSERT_EQ(first.outcome, Outcome::first) << first.problem;
    ASSERT_TRUE(first.instance);
    EXPECT_TRUE(first.notes.empty()) << joined(first.notes);
    EXPECT_TRUE(fs::exists(folder / SingleInstance::kLockName)) << "the folder is made when missing";
    ASSERT_GE(first.instance->listeningDescriptor(), 0);
    EXPECT_EQ(startBeside(*first.instance, folder), std::make_pair(Outcome::handedOver, 1));
    EXPECT_EQ(startBeside(*first.instance, folder), std::make_pair(Outcome::handedOver, 1));
    // The same folder written another way is the same copy's.
    EXPECT_EQ(startBeside(*first.instance, root / "data" / "." / "Quorbelle"), std::make_pair(Outcome::handedOver, 1));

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
    auto unanswered = SingleInstance::start(folder, 0.2);
    EXPECT_EQ(unanswered.outcome, Outcome::unanswered);
    EXPECT_EQ(unanswered.problem, "it did not answer");
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    auto socket = SingleInstance::socketPath(folder);
    ASSERT_TRUE(socket) << socket.error().description;
    EXPECT_TRUE(fs::exists(*socket)) << "left behind by the dead copy";
    auto next = SingleInstance::start(folder);
    ASSERT_EQ(next.outcome, Outcome::first);
    EXPECT_EQ(startBeside(*next.instance, folder), std::make_pair(Outcome::handedOver, 1));
}

// The socket lies only in the private folder, however deep the settings folder, under a name
// of its own for each settings folder, and goes with its copy.
TEST_F(SingleInstanceTests, TheSocketLivesInThePrivateFolderHoweverDeepTheSettingsFolder) {
    fs::path deep = root;
    while (deep.native().size() < 120) deep /= "a-rather-long-folder-name";
    deep /= "Quorbelle";
    for (const auto& where : {folder, deep}) {
        SCOPED_TRACE(where.string());
        auto socket = SingleInstance::socketPath(where);
        ASSERT_TRUE(socket) << socket.error().description;
        EXPECT_EQ(socket->parent_path(), runtime);
        EXPECT_NE(*socket, *SingleInstance::socketPath(where.parent_path() / "Other"));
        auto first = SingleInstance::start(where);
        ASSERT_EQ(first.outcome, Outcome::first) << first.problem;
        EXPECT_FALSE(fs::exists(where / "Quorbelle.socket"));
        EXPECT_EQ(startBeside(*first.instance, where), std::make_pair(Outcome::handedOver, 1));
        first.instance.reset();
        EXPECT_FALSE(fs::exists(*socket)) << "removed when the copy ends";
    }
}

// A lock file that cannot be used (a folder, a link, a link to nothing, a file this user
// cannot open) leaves the private lock to keep copies apart: the first copy says so and runs,
// a later one hands over, and nothing the link names is made or locked.
TEST_F(SingleInstanceTests, ALockFileThatCannotBeUsedNeverLetsTwoCopiesRun) {
    const fs::path lock = folder / SingleInstance::kLockName;
    const fs::path elsewhere = root / "elsewhere";
    struct Case {
        const char* name;
        std::function<void()> make;
        bool unusable;
    };
    const std::vector<Case> cases = {
        {"folder", [&] { fs::create_directories(lock); }, true},
        {"link to a file", [&] { std::ofstream(elsewhere / "file") << "theirs"; fs::create_symlink(elsewhere / "file", lock); },
         true},
        {"link to nothing", [&] { fs::create_symlink(elsewhere / "nothing", lock); }, true},
        {"pipe", [&] { ASSERT_TRUE(test::makeFifo(lock)); }, true},
        // The owner of every file may open it anyway.
        {"file without access", [&] { std::ofstream(lock) << ""; fs::permissions(lock, fs::perms::none); },
         ::geteuid() != 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "data");
        fs::remove_all(elsewhere);
        fs::create_directories(folder);
        fs::create_directories(elsewhere);
        c.make();
        auto first = SingleInstance::start(folder);
        ASSERT_EQ(first.outcome, Outcome::first) << first.problem;
        if (c.unusable) {
            ASSERT_EQ(first.notes.size(), 1u) << joined(first.notes);
            EXPECT_NE(first.notes[0].find(lock.string()), std::string::npos) << first.notes[0];
        }
        EXPECT_EQ(startBeside(*first.instance, folder), std::make_pair(Outcome::handedOver, 1));
        EXPECT_FALSE(fs::exists(elsewhere / "nothing"));
        if (fs::exists(elsewhere / "file")) {
            std::ifstream in(elsewhere / "file");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");
        }
    }
}

// Something at the socket's name: a link of either kind is a stale name and gives way (what it
// names stays); a folder keeps it, and then a later start is told at once that the first
// copy cannot be reached, instead of waiting for an answer that cannot come.
TEST_F(SingleInstanceTests, WhateverIsAtTheSocketsNameTwoCopiesNeverRunAndALaterStartKnowsAtOnce) {
    auto socket = SingleInstance::socketPath(folder);
    ASSERT_TRUE(socket) << socket.error().description;
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "file") << "theirs";
    fs::create_symlink(elsewhere / "file", *socket);
    {
        auto first = SingleInstance::start(folder);
        ASSERT_EQ(first.outcome, Outcome::first);
        EXPECT_TRUE(first.notes.empty()) << joined(first.notes);
        EXPECT_EQ(startBeside(*first.instance, folder), std::make_pair(Outcome::handedOver, 1));
        EXPECT_TRUE(fs::exists(elsewhere / "file"));
    }
    fs::create_symlink(elsewhere / "nothing", *socket);
    {
        auto first = SingleInstance::start(folder);
        ASSERT_EQ(first.outcome, Outcome::first);
        EXPECT_EQ(startBeside(*first.instance, folder), std::make_pair(Outcome::handedOver, 1));
        EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere / "nothing")));
    }
    fs::create_directories(*socket);
    auto first = SingleInstance::start(folder);
    ASSERT_EQ(first.outcome, Outcome::first);
    ASSERT_EQ(first.notes.size(), 1u) << joined(first.notes);
    EXPECT_NE(first.notes[0].find("couldn’t listen for later starts on " + socket->string()), std::string::npos)
        << first.notes[0];
    EXPECT_LT(first.instance->listeningDescriptor(), 0);
    // A wait long enough to stand out, were the later start to wait at all.
    auto later = SingleInstance::start(folder, 20);
    EXPECT_EQ(later.outcome, Outcome::unanswered);
    EXPECT_EQ(later.problem, "it could not make its socket for later starts");
}

// Starts that were given different runtime folders: the later one finds the first through
// the lock file, cannot reach it, and says so at once.
TEST_F(SingleInstanceTests, AStartWithAnotherRuntimeFolderIsToldAtOnceThatItCannotReachTheFirst) {
    auto first = SingleInstance::start(folder);
    ASSERT_EQ(first.outcome, Outcome::first);
    const fs::path otherRuntime = root / "run2";
    fs::create_directories(otherRuntime);
    fs::permissions(otherRuntime, fs::perms::owner_all);
    ScopedEnv other("XDG_RUNTIME_DIR", otherRuntime.string());
    auto later = SingleInstance::start(folder, 20);
    EXPECT_EQ(later.outcome, Outcome::unanswered);
    EXPECT_EQ(later.problem, "it keeps its socket in another runtime folder");
    // It let go of what it took: the next start there is the first's business again.
    first.instance.reset();
    EXPECT_EQ(SingleInstance::start(folder).outcome, Outcome::first);
}

// The private folder is the runtime folder when only this user can use it, else a folder of
// mode 0700 in the temporary folder that this copy checks is the user's alone.
TEST_F(SingleInstanceTests, ThePrivateFolderIsOneNoOtherUserCanUse) {
    const fs::path own = ownFolder();
    struct Case {
        const char* name;
        std::optional<std::string> runtimeDir;
        std::function<void()> prepare;
        std::optional<fs::path> expected;  // none: refused
    };
    const uid_t other = ::geteuid() + 1;
    const std::vector<Case> cases = {
        {"the runtime folder", runtime.string(), [] {}, runtime},
        {"no runtime folder", std::nullopt, [] {}, own},
        {"a runtime folder that is not there", (root / "gone").string(), [] {}, own},
        {"a relative runtime folder", "run", [] {}, own},
        {"a runtime folder others may write in", runtime.string(),
         [&] { fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all); }, own},
        {"a runtime folder of another user", runtime.string(),
         [&] { ASSERT_EQ(::chown(runtime.c_str(), other, ::getegid()), 0); }, own},
        {"its own folder open to others", std::nullopt,
         [&] {
             fs::create_directories(own);
             fs::permissions(own, fs::perms::owner_all | fs::perms::others_all);
         },
         std::nullopt},
        {"its own folder another user's", std::nullopt,
         [&] {
             fs::create_directories(own);
             fs::permissions(own, fs::perms::owner_all);
             ASSERT_EQ(::chown(own.c_str(), other, ::getegid()), 0);
         },
         std::nullopt},
        {"its own folder a link to a private folder", std::nullopt,
         [&] { fs::create_directory_symlink(runtime, own); }, std::nullopt},
        {"its own folder a file", std::nullopt, [&] { std::ofstream(own) << ""; }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(own);
        fs::remove_all(runtime);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        c.prepare();
        ScopedEnv env("XDG_RUNTIME_DIR", c.runtimeDir);
        auto got = SingleInstance::privateFolder();
        if (c.expected) {
            ASSERT_TRUE(got) << got.error().description;
            EXPECT_EQ(*got, *c.expected);
            struct stat st {};
            ASSERT_EQ(::lstat(got->c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        } else {
            EXPECT_FALSE(got);
        }
    }
}

// With no private folder the lock file alone keeps copies apart, and a later start learns at
// once that it cannot reach the first; with neither lock, the start fails and says why.
TEST_F(SingleInstanceTests, WithoutAPrivateFolderTheLockFileHoldsAndWithoutEitherTheStartFails) {
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    std::ofstream(ownFolder()) << "";  // not a folder: no private folder anywhere
    auto first = SingleInstance::start(folder);
    ASSERT_EQ(first.outcome, Outcome::first) << first.problem;
    ASSERT_EQ(first.notes.size(), 1u) << joined(first.notes);
    EXPECT_EQ(first.notes[0].rfind("later starts cannot reach this copy: ", 0), 0u) << first.notes[0];
    auto later = SingleInstance::start(folder, 20);
    EXPECT_EQ(later.outcome, Outcome::unanswered);
    EXPECT_EQ(later.problem.rfind("there is no private folder to reach it through (", 0), 0u) << later.problem;
    first.instance.reset();

    fs::remove(folder / SingleInstance::kLockName);
    fs::create_directories(folder / SingleInstance::kLockName);
    auto alone = SingleInstance::start(folder);
    EXPECT_EQ(alone.outcome, Outcome::failed);
    EXPECT_FALSE(alone.instance);
    EXPECT_NE(alone.problem.find("Quorbelle.lock"), std::string::npos) << alone.problem;
    EXPECT_NE(alone.problem.find(ownFolder().string()), std::string::npos) << alone.problem;
}

// A settings folder that cannot be made leaves the private lock: still one copy.
TEST_F(SingleInstanceTests, AFolderThatCannotBeMadeIsReportedAndStillHeldByOneCopy) {
    fs::create_directories(root);
    std::ofstream(root / "file") << "x";
    const fs::path impossible = root / "file" / "Quorbelle";
    auto start = SingleInstance::start(impossible);
    ASSERT_EQ(start.outcome, Outcome::first) << start.problem;
    ASSERT_EQ(start.notes.size(), 1u) << joined(start.notes);
    EXPECT_NE(start.notes[0].find("Quorbelle.lock"), std::string::npos) << start.notes[0];
    EXPECT_EQ(startBeside(*start.instance, impossible), std::make_pair(Outcome::handedOver, 1));
}

// Only a copy of this user's may answer: one that listens as another user (had it got into
// the private folder) is not believed, so the later start does not end as if shown.
TEST_F(SingleInstanceTests, AnAnswerFromAnotherUserIsNotBelieved) {
    if (::geteuid() != 0) GTEST_SKIP() << "listening as another user needs root";
    auto socket = SingleInstance::socketPath(folder);
    ASSERT_TRUE(socket);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The real first copy, whose socket is then taken over by one listening as another user.
        auto held = SingleInstance::start(folder);
        ::unlink(socket->c_str());
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, socket->c_str(), sizeof a.sun_path - 1);
        bool ok = held.outcome == Outcome::first && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  ::setresuid(4242, 4242, 4242) == 0 && ::listen(fd, 4) == 0;
        char c = ok ? 1 : 0;
        [[maybe_unused]] auto n = ::write(ready[1], &c, 1);
        for (;;) {
            int peer = ::accept(fd, nullptr, nullptr);
            if (peer < 0) break;
            [[maybe_unused]] auto m = ::write(peer, "shown\n", 6);
            ::close(peer);
        }
        std::_Exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    auto later = c == 1 ? SingleInstance::start(folder, 5) : SingleInstance::Start{};
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(c, 1);
    EXPECT_EQ(later.outcome, Outcome::unanswered);
    EXPECT_EQ(later.problem, socket->string() + " is answered by another user");
}

} // namespace
} // namespace qb
