#pragma once
// File access used by the JSON stores. Every failure carries a readable description.
#include "Platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qb {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The user's application-support directory (the settings folder lives below it).
    virtual std::optional<std::filesystem::path> applicationSupportDirectory() = 0;
    // The user's home directory.
    virtual std::filesystem::path homeDirectory() = 0;

    // The settings files are small: a heavy user's largest ("snapshots.json", five
    // snapshots of sixty windows on each of six monitor combinations) is under 1 MB. A
    // larger file is refused, so that no file can hold the start up.
    static constexpr uint64_t kMaxReadBytes = uint64_t(2) << 20;

    // Reads a regular file (after following links) of at most kMaxReadBytes, without ever
    // waiting for a writer: a named pipe, a device or a folder fails at once.
    virtual Result<std::string> readFile(const std::filesystem::path& path) = 0;
    // Creates the folder with all missing parents; an existing folder is no error.
    virtual Status createDirectories(const std::filesystem::path& path) = 0;
    // Writes to a temporary file beside the target, then renames it over the target. A link
    // stays a link: its final target is replaced. What replaces it is always readable and
    // writable by its owner. Refuses what `replaceable` refuses.
    virtual Status writeAtomically(const std::filesystem::path& path, const std::string& bytes) = 0;
    // Whether a save may replace what is at the path: nothing, a regular file, or through
    // links an existing regular file of this user (never another user's file, nor links in a
    // circle, nor a link to nothing, whose save would make a file where the link points).
    virtual Status replaceable(const std::filesystem::path&) { return Status::success(); }
    // The file that the link at the path finally names; none when it is no link or its
    // links cannot be followed.
    virtual std::optional<std::filesystem::path> linkTarget(const std::filesystem::path&) { return std::nullopt; }
    // Removes a file or a link (never what it points to); a folder or anything else stays.
    virtual Status removeItem(const std::filesystem::path& path) = 0;
    // Fails when something already exists at the destination.
    virtual Status moveItem(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Something is at the path: after following links, or behind links that cannot be
    // followed (in a circle). A link to nothing is nothing.
    virtual bool fileExists(const std::filesystem::path& path) = 0;
    // The names of this user's regular files (not links) directly in the folder; none when
    // it cannot be listed.
    virtual std::vector<std::string> regularFilesIn(const std::filesystem::path& folder) = 0;

    // What the settings files went through while they were read, kept until the
    // application tells the user once.
    struct FileNote {
        enum class Kind { setAside, unreadable };
        Kind kind;
        std::string name;  // e.g. "grids.json"
        // Where a damaged file was kept when "<name>.corrupt" was taken by something that
        // is not a file (a folder); empty when it was kept there.
        std::string keptAs = {};
        bool operator==(const FileNote&) const = default;
    };
    void note(FileNote note) {
        std::lock_guard lock(notesMutex_);
        notes_.push_back(std::move(note));
    }
    std::vector<FileNote> takeNotes() {
        std::lock_guard lock(notesMutex_);
        return std::exchange(notes_, {});
    }

private:
    std::mutex notesMutex_;
    std::vector<FileNote> notes_;
};

} // namespace qb
