#pragma once
// A typed JSON file in the settings folder. Holds no cached value: each load reads the
// file, each save writes it whole. A file that cannot be decoded is set aside as
// "<name>.corrupt" and the store starts empty.
#include "Platform/FileSystem.h"
#include "WindowCore/Json.h"
#include "WindowCore/Logger.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qb {

namespace jsonfile {
inline constexpr const char* kFolderName = "Quorbelle";

// The settings folder (not created): Application Support / "Quorbelle".
std::filesystem::path folder(FileSystem& fs);

// The description of a decoding failure, as the log line shows it.
std::string describeError(const std::exception& error);

// Loads and decodes; the decode function throws json::DecodingError (or any
// std::exception) on bad content. Sets `setAsideFailed` when a damaged file could not be
// moved out of the way, so that later saves leave it alone.
std::optional<json::Json> loadJson(FileSystem& fs, const std::filesystem::path& url,
                                   const std::function<void(const json::Json&)>& decode,
                                   bool& setAsideFailed);
bool saveJson(FileSystem& fs, const std::filesystem::path& url, const json::Json& value,
              bool& setAsideFailed);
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
                                    setAsideFailed_);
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
        return jsonfile::saveJson(*fs_, url_, doc, setAsideFailed_);
    }

private:
    std::shared_ptr<FileSystem> fs_;
    std::filesystem::path url_;
    // A damaged file that could not be set aside must not be overwritten.
    bool setAsideFailed_ = false;
};

} // namespace qb
