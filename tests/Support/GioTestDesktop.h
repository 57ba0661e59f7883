#pragma once
// A desktop of the tests' own for everything that asks GIO: entries, mimeapps.list files,
// a mimeinfo.cache and a small type table in a temporary tree, and a desktop name
// ("QbTest"). GIO reads where these lie once per process, so the tree is made whole before
// the first GIO call and every test of the process shares it: each test file adds its files
// with `GioTestDesktop::add` at static initialisation, and the tree is made when the tests
// start, before any of them runs. The environment points at the tree from then on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qb::test {

class GioTestDesktop {
public:
    struct Folders {
        std::filesystem::path root;
        std::filesystem::path dataHome;    // XDG_DATA_HOME (its applications folder is the user's)
        std::filesystem::path dataDir;     // first of XDG_DATA_DIRS (the system's, with mime/globs2)
        std::filesystem::path configHome;  // XDG_CONFIG_HOME
        std::filesystem::path configDir;   // first of XDG_CONFIG_DIRS
        // A data folder of XDG_DATA_DIRS with no applications folder, as a new account's
        // XDG_DATA_HOME is: GIO watches the folder itself then.
        std::filesystem::path bareData;
        std::filesystem::path userApps() const { return dataHome / "applications"; }
        std::filesystem::path systemApps() const { return dataDir / "applications"; }
    };
    static constexpr const char* kDesktopName = "QbTest";

    using Filler = std::function<void(const Folders&)>;
    static bool add(Filler filler) {
        fillers().push_back(std::move(filler));
        return true;
    }
    // Keeps the system's data and settings folders after the tree's (call at static
    // initialisation, as `add`).
    static bool keepSystemFolders() {
        keepsSystemFolders() = true;
        return true;
    }
    static const Folders& folders() {
        static const Tree tree;
        return tree.folders;
    }
    static void write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    struct Tree {
        Folders folders;
        Tree() {
            std::string pattern = (std::filesystem::temp_directory_path() / "qb-gio-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) std::abort();
            folders.root = pattern;
            folders.dataHome = folders.root / "data-home";
            folders.dataDir = folders.root / "data";
            folders.configHome = folders.root / "config-home";
            folders.configDir = folders.root / "config";
            folders.bareData = folders.root / "data-bare";
            for (const auto& dir : {folders.userApps(), folders.systemApps(), folders.dataDir / "mime",
                                    folders.configHome, folders.configDir, folders.bareData})
                std::filesystem::create_directories(dir);
            for (const auto& fill : fillers()) fill(folders);
            ::setenv("XDG_DATA_HOME", folders.dataHome.c_str(), 1);
            // Tests of the answers stand alone; a session with a window manager keeps the
            // system's folders after the tree's for its themes and settings (the system's type
            // database then hides the tree's small table).
            const bool system = keepsSystemFolders();
            ::setenv("XDG_DATA_DIRS", (folders.dataDir.string() + ":" + folders.bareData.string() +
                                       (system ? ":/usr/local/share:/usr/share" : ""))
                                          .c_str(),
                     1);
            ::setenv("XDG_CONFIG_HOME", folders.configHome.c_str(), 1);
            ::setenv("XDG_CONFIG_DIRS", (folders.configDir.string() + (system ? ":/etc/xdg" : "")).c_str(), 1);
            ::setenv("XDG_CURRENT_DESKTOP", kDesktopName, 1);
        }
        ~Tree() {
            std::error_code ec;
            std::filesystem::remove_all(folders.root, ec);
        }
    };
    static bool& keepsSystemFolders() {
        static bool keeps = false;
        return keeps;
    }
    static std::vector<Filler>& fillers() {
        static std::vector<Filler> all;
        return all;
    }
};

// Every test binary that knows this desktop makes it before its first test.
inline const bool kGioTestDesktopAtStart = [] {
    struct Start : ::testing::Environment {
        void SetUp() override { GioTestDesktop::folders(); }
    };
    ::testing::AddGlobalTestEnvironment(new Start);
    return true;
}();

} // namespace qb::test
