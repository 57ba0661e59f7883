#pragma once
// A real file system confined to a fresh temporary folder (removed when this object goes),
// with failures a test can inject per path. Layout under the root:
//     home/                  homeDirectory()
//     home/.local/share/     applicationSupportDirectory()
#include "Platform/FileSystem.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qb {

class LinuxFileSystem;

class SimFileSystem : public FileSystem {
public:
    SimFileSystem();
    ~SimFileSystem() override;
    SimFileSystem(const SimFileSystem&) = delete;
    SimFileSystem& operator=(const SimFileSystem&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path applicationSupport() const { return home() / ".local" / "share"; }
    // The settings folder the stores use: application support / "Quorbelle".
    std::filesystem::path settingsFolder() const { return applicationSupport() / "Quorbelle"; }

    // When off, applicationSupportDirectory() reports none.
    void setApplicationSupportAvailable(bool available);

    // ---- Failure injection, by exact path ----
    // Reading the file fails as if permission were missing.
    void failRead(const std::filesystem::path& path, bool on = true);
    // Creating this folder fails (and so does creating anything inside it while it is missing).
    void failCreateDirectory(const std::filesystem::path& path, bool on = true);
    // Writing this file fails; the old file stays.
    void failWrite(const std::filesystem::path& path, bool on = true);
    // Moving this item (as source or destination) fails.
    void failMove(const std::filesystem::path& path, bool on = true);
    // Removing this item fails.
    void failRemove(const std::filesystem::path& path, bool on = true);
    void clearFailures();

    // ---- Direct access for tests (no failure injection, no counting) ----
    void put(const std::filesystem::path& path, const std::string& bytes);
    std::optional<std::string> contents(const std::filesystem::path& path) const;
    // Successful writeAtomically calls for the path.
    size_t writeCount(const std::filesystem::path& path) const;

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

private:
    static std::string key(const std::filesystem::path& p);
    bool marked(const std::set<std::string>& set, const std::filesystem::path& p) const;
    void setMark(std::set<std::string>& set, const std::filesystem::path& p, bool on);

    std::filesystem::path root_;
    std::unique_ptr<LinuxFileSystem> real_;
    mutable std::mutex mutex_;
    bool applicationSupportAvailable_ = true;
    std::set<std::string> failRead_, failCreate_, failWrite_, failMove_, failRemove_;
    std::map<std::string, size_t> writes_;
};

} // namespace qb
