#pragma once
// A fresh home and data folder for one test of the whole program, so that it reads and
// writes nothing of the user's: HOME and XDG_DATA_HOME point into a new temporary folder
// while it lives, and the folder goes with it. Declare it before the program's parts, so
// that they are gone before the folder is.
#include "Support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qb::test {

class TemporaryHome {
public:
    explicit TemporaryHome(const std::string& prefix = "quorbelle") : path_(make(prefix)) {}
    ~TemporaryHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path dataFolder() const { return path_ / "data"; }

private:
    static std::filesystem::path make(const std::string& prefix) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) ADD_FAILURE() << "no temporary folder";
        return std::filesystem::path(tmpl);
    }

    std::filesystem::path path_;
    ScopedEnv home_{"HOME", path_.string()};
    ScopedEnv data_{"XDG_DATA_HOME", (path_ / "data").string()};
};

} // namespace qb::test
