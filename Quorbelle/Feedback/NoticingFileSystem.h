#pragma once
// The settings files' way to the disk, passing every call through and telling of each
// write the system refused: a full disk, a read-only folder, a settings folder that cannot
// be made. The stores log such failures; through the handler the user hears of them too.
#include "Platform/FileSystem.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qb {

class NoticingFileSystem : public FileSystem {
public:
    struct Refusal {
        enum class Kind { folder, file };
        Kind kind;
        std::string name;  // the file's name; the folder's whole path
        std::string why;   // the system's description
        bool operator==(const Refusal&) const = default;
    };
    // Called on the thread of the refused call (saves run on a queue of their own).
    using Handler = std::function<void(const Refusal&)>;

    explicit NoticingFileSystem(std::shared_ptr<FileSystem> inner) : inner_(std::move(inner)) {}
    void setHandler(Handler handler);

    // What a refusal says to the user, in one or two sentences.
    static std::string notice(const Refusal& refusal);

    // From now on every change to the files is refused with `why`, and not told: another copy
    // of the program may be saving into the same folder. The application says it once.
    void holdWrites(std::string why);
    std::optional<std::string> heldWrites();
    // What the user is told of held writes, once.
    static std::string heldNotice(const std::string& why);

    std::optional<std::filesystem::path> applicationSupportDirectory() override {
        return inner_->applicationSupportDirectory();
    }
    std::filesystem::path homeDirectory() override { return inner_->homeDirectory(); }
    Result<std::string> readFile(const std::filesystem::path& path) override { return inner_->readFile(path); }
    Status createDirectories(const std::filesystem::path& path) override;
    Status writeAtomically(const std::filesystem::path& path, const std::string& bytes) override;
    Status replaceable(const std::filesystem::path& path) override;
    std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path) override {
        return inner_->linkTarget(path);
    }
    Status removeItem(const std::filesystem::path& path) override;
    Status moveItem(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool fileExists(const std::filesystem::path& path) override { return inner_->fileExists(path); }
    std::vector<std::string> regularFilesIn(const std::filesystem::path& folder) override {
        return inner_->regularFilesIn(folder);
    }

private:
    void tell(const Refusal& refusal);

    std::shared_ptr<FileSystem> inner_;
    std::mutex mutex_;
    Handler handler_;
    std::optional<std::string> held_;
};

} // namespace qb
