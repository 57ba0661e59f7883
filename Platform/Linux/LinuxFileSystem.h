#pragma once
// The file system of this machine. The application-support folder follows the XDG rule:
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
#include "Platform/FileSystem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class LinuxFileSystem : public FileSystem {
public:
    // Folders taken from the environment.
    LinuxFileSystem();
    // Fixed folders (the simulated file system and tests use this).
    LinuxFileSystem(std::optional<std::filesystem::path> applicationSupport, std::filesystem::path home);

    std::optional<std::filesystem::path> applicationSupportDirectory() override;
    std::filesystem::path homeDirectory() override;
    Result<std::string> readFile(const std::filesystem::path& path) override;
    Status createDirectories(const std::filesystem::path& path) override;
    Status writeAtomically(const std::filesystem::path& path, const std::string& bytes) override;
    Status replaceable(const std::filesystem::path& path) override;
    std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path) override;
    Status removeItem(const std::filesystem::path& path) override;
    Status moveItem(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool fileExists(const std::filesystem::path& path) override;
    std::vector<std::string> regularFilesIn(const std::filesystem::path& folder) override;

    // The folders the environment gives: $XDG_DATA_HOME (absolute) or <home>/.local/share.
    static std::filesystem::path environmentHome();
    static std::optional<std::filesystem::path> environmentDataHome();

protected:
    // Puts what was written to the file or folder on the disk (fsync); false with errno set.
    virtual bool sync(int fd);

private:
    std::optional<std::filesystem::path> applicationSupport_;
    std::filesystem::path home_;
};

namespace fserror {
// Readable descriptions of file failures, in the wording the program shows in its log.
std::string readFailed(const std::filesystem::path& path, int err);
std::string createFailed(const std::filesystem::path& path, int err);
std::string writeFailed(const std::filesystem::path& path, int err);
std::string removeFailed(const std::filesystem::path& path, int err);
std::string moveFailed(const std::filesystem::path& from, const std::filesystem::path& to, int err);
} // namespace fserror

} // namespace qb
