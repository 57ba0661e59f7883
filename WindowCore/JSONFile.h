#pragma once
// A typed JSON file in the settings folder. Holds no cached value: each load reads the
// file, each save writes it whole. A file that cannot be decoded is set aside as
// "<name>.corrupt" and the store starts empty. A file that is there but cannot be read is
// left alone: the store starts empty and its saves fail until the next start.
#include "Platform/FileSystem.h"
#include "WindowCore/JsonFwd.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

namespace jsonfile {
inline constexpr const char* kFolderName = "Quorbelle";

// The settings folder (not created): Application Support / "Quorbelle".
std::filesystem::path folder(FileSystem& fs);

// The description of a decoding failure, as the log line shows it.
std::string describeError(const std::exception& error);

// The names of every file the program keeps in the settings folder.
const std::vector<std::string>& storeFileNames();

// Removes what interrupted saves left in the settings folder: the temporary files
// ".<store file>.XXXXXX" of the program's own files, and nothing else. Returns how many.
size_t removeStaleTemporaries(FileSystem& fs);

// What a file's last load found, for the saves that follow.
struct FileState {
    // A damaged file could not be moved out of the way: saves leave it alone.
    bool setAsideFailed = false;
    // The file is there but could not be read (no permission, not a plain file, over the
    // size limit): saves leave it alone, so that its bytes are never lost.
    std::optional<std::string> unreadable;
    bool unreadableReported = false;
};

// Loads and decodes; the decode function throws json::DecodingError (or any
// std::exception) on bad content.
std::optional<json::Json> loadJson(FileSystem& fs, const std::filesystem::path& url,
                                   const std::function<void(const json::Json&)>& decode, FileState& state);
bool saveJson(FileSystem& fs, const std::filesystem::path& url, const json::Json& value, FileState& state);

// Encodes with the given function, then saves; a value that cannot be encoded (a
// non-finite number) is logged and nothing is written.
bool saveEncoded(FileSystem& fs, const std::filesystem::path& url,
                 const std::function<void(json::Json&)>& encode, FileState& state);
} // namespace jsonfile

template <class T>
class JSONFile {
public:
    // A file in the settings folder.
    JSONFile(std::shared_ptr<FileSystem> fs, const std::string& name)
        : fs_(std::move(fs)), url_(jsonfile::folder(*fs_) / name) {}
    // A file at the given location.
    JSONFile(std::shared_ptr<FileSystem> fs, std::filesystem::path url, int /*atURL*/)
        : fs_(std::move(fs)), url_(std::move(url)) {}

    const std::filesystem::path& url() const { return url_; }

    // Only the source that instantiates these needs the full JSON coding (Json.h).
    std::optional<T> load() {
        std::optional<T> value;
        bool decoded = false;
        jsonfile::loadJson(*fs_, url_, [&](const json::Json& doc) { value = json::get<T>(doc); decoded = true; },
                           state_);
        if (!decoded) return std::nullopt;
        return value;
    }

    bool save(const T& value) {
        return jsonfile::saveEncoded(*fs_, url_, [&](json::Json& doc) { doc = json::encodeValue(value); }, state_);
    }

private:
    std::shared_ptr<FileSystem> fs_;
    std::filesystem::path url_;
    jsonfile::FileState state_;
};

} // namespace qb
