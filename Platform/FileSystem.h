#pragma once
// File access used by the JSON stores. Every failure carries a readable description.
#include "Platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qb {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The user's application-support directory (the settings folder lives below it).
    virtual std::optional<std::filesystem::path> applicationSupportDirectory() = 0;
    // The user's home directory.
    virtual std::filesystem::path homeDirectory() = 0;

    // The settings files are small: a file larger than this is refused.
    static constexpr uint64_t kMaxReadBytes = uint64_t(64) << 20;

    // Reads a regular file (after following links) of at most kMaxReadBytes, without ever
    // waiting for a writer: a named pipe, a device or a folder fails at once.
    virtual Result<std::string> readFile(const std::filesystem::path& path) = 0;
    // Creates the folder with all missing parents; an existing folder is no error.
    virtual Status createDirectories(const std::filesystem::path& path) = 0;
    // Writes to a temporary file beside the target, then renames it over the target.
    virtual Status writeAtomically(const std::filesystem::path& path, const std::string& bytes) = 0;
    virtual Status removeItem(const std::filesystem::path& path) = 0;
    // Fails when something already exists at the destination.
    virtual Status moveItem(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual bool fileExists(const std::filesystem::path& path) = 0;
};

} // namespace qb
