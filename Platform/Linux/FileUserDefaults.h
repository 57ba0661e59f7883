#pragma once
// User defaults kept in one JSON file (the settings folder's "defaults.json" for the
// program), read once when created and rewritten whole after every change. Launch
// arguments ("-key value") form a domain in front of the file's values.
#include "Platform/FileSystem.h"
#include "Platform/UserDefaults.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qb {

class FileUserDefaults : public UserDefaults {
public:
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
};

} // namespace qb
