#pragma once
// A typed JSON file in the settings folder. Holds no cached value: each load reads the
// file, each save writes it whole. A file that cannot be decoded is set aside as
// "<name>.corrupt" and the store starts empty. A file that is there but cannot be read is
// left alone: the store starts empty and its saves fail until the next start.
#include "Platform/FileSystem.h"
#include "WindowCore/Json.h"
#include "WindowCore/Logger.h"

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

    std::optional<T> load() {
        std::optional<T> value;
        auto j = jsonfile::loadJson(*fs_, url_, [&](const json::Json& doc) { value = json::get<T>(doc); },
                                    state_);
        if (!j) return std::nullopt;
        return value;
    }

    bool save(const T& value) {
        json::Json doc;
        try {
            doc = json::encodeValue(value);
        } catch (const std::exception& e) {
            log::error("Could not write " + url_.filename().string() + ": " + e.what());
            return false;
        }
        return jsonfile::saveJson(*fs_, url_, doc, state_);
    }

private:
    std::shared_ptr<FileSystem> fs_;
    std::filesystem::path url_;
    jsonfile::FileState state_;
};

} // namespace qb
