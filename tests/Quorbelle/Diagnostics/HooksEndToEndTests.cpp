// The built program started with hook arguments, as a developer would from the command
// line, on Qt's offscreen platform: the pictures land in the folder, the log lines reach
// standard error, and the program quits when asked to stop.
#include "Support/ChildProcess.h"
#include "Support/QtApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qb {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(HooksEndToEndTests, TheProgramWritesThePicturesAndLinesOfItsHooksAndQuitsOnSIGTERM) {
    test::ensureQtApp();  // to read the pictures back
    auto home = fs::temp_directory_path() / ("quorbelle-hooks-" + std::to_string(::getpid()));
    fs::remove_all(home);
    auto shots = home / "shots";
    fs::create_directories(shots);
    auto gallery = home / "gallery.png";
    auto logFile = home / "stderr.txt";

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        FILE* err = std::freopen(logFile.c_str(), "w", stderr);
        (void)err;
        ::execl(QB_APP_BINARY, QB_APP_BINARY, "-uisnap", shots.c_str(), "-listgrids", "YES", "-stylesnap",
                gallery.c_str(), "-focustest", "YES", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    // The toast's picture is the last, about six seconds after start.
    int status = 0;
    bool running = test::keepsRunning(child, status, 20, [&] { return fs::exists(shots / "toast.png"); });
    EXPECT_TRUE(running) << "the program ended by itself";
    if (running) {
        // Let the file be written completely before stopping.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        test::expectQuitsOnSIGTERM(child);
    }

    // The overlay at the main display's size, the toast's panel,
    // the gallery's column.
    EXPECT_EQ(QImage(QString::fromStdString((shots / "overlay.png").string())).size(), QSize(1512, 982));
    EXPECT_EQ(QImage(QString::fromStdString((shots / "toast.png").string())).size(), QSize(640, 64));
    EXPECT_EQ(QImage(QString::fromStdString(gallery.string())).size(), QSize(960, 1200));

    std::string log = readFile(logFile);
    EXPECT_NE(log.find("listgrids: Built-in Retina Display 1512×982 pt, 5.0 pt/mm, ring scale 1.001325 | For This Screen: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("listgrids: Studio 27 2560×1440 pt, 4.3 pt/mm"), std::string::npos) << log;
    EXPECT_NE(log.find("focustest: Notes hole on "), std::string::npos) << log;
    fs::remove_all(home);
}

} // namespace
} // namespace qb
