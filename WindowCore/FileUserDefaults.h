#pragma once
// User defaults kept in one JSON file (the settings folder's "defaults.json" for the
// program), read once when created and rewritten whole after every change. Launch
// arguments ("-key value") form a domain in front of the file's values.
//
// The file follows the rules of every file in the settings folder (JSONFile): a damaged
// file is logged and set aside as "<name>.corrupt" before anything is written, one that
// cannot be read is never written over, and a failed write is logged. Values this layer does not model (null, objects other than data) are
// written back as they were read until their key is set.
#include "Platform/FileSystem.h"
#include "Platform/UserDefaults.h"
#include "WindowCore/JSONFile.h"
#include "WindowCore/Json.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qb {

class FileUserDefaults : public UserDefaults {
public:
    // Values nested deeper than this make the file damaged: nothing a setting holds comes
    // close, and copying or writing such a value back would exhaust the stack.
    static constexpr int kMaxNesting = 64;

    FileUserDefaults(std::shared_ptr<FileSystem> fs, std::filesystem::path file,
                     const std::vector<std::string>& launchArguments = {});

    std::optional<DefaultsValue> object(const std::string& key) override;
    void set(const std::string& key, std::optional<DefaultsValue> value) override;

    const std::filesystem::path& file() const { return file_; }

private:
    void save();

    std::shared_ptr<FileSystem> fs_;
    std::filesystem::path file_;
    std::mutex mutex_;
    DefaultsDomains domains_;
    // Every value read from the file, as it was, until its key is set.
    std::map<std::string, json::Json> asRead_;
    // What loading found: a damaged file that could not be set aside, or one that could not
    // be read, is never overwritten.
    jsonfile::FileState fileState_;
};

} // namespace qb
