#pragma once
// A typed JSON file in the settings folder. Holds no cached value: each load reads the
// file, each save writes it whole. A file that cannot be decoded is set aside as
// "<name>.corrupt" and the store starts empty. A file that is there but cannot be read is
// left alone: the store starts empty, its saves fail until the next start, and the reason
// is logged once, as the file is read.
#include "Platform/FileSystem.h"
#include "Platform/RunLoop.h"
#include "WindowCore/JsonFwd.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

// What a store that grows with use keeps its file within: half of what a start reads, so
// that no file the program writes is one it cannot read back.
inline constexpr uint64_t kStoreBudgetBytes = FileSystem::kMaxReadBytes / 2;

// Moves a damaged file out of the way, to "<name>.corrupt": an older set-aside file (or
// link) there gives way, anything else there (a folder) stays, and the file goes to the
// first free "<name>.corrupt-2", "-3", … instead. Returns where it went.
Result<std::filesystem::path> setAside(FileSystem& fs, const std::filesystem::path& url);

// What a file's last load found, for the saves that follow.
struct FileState {
    // A damaged file could not be moved out of the way: saves leave it alone.
    bool setAsideFailed = false;
    // The file is there but could not be read (no permission, not a plain file, links in
    // a circle, over the size limit): saves leave it alone, so that its bytes are never lost.
    std::optional<std::string> unreadable;
    bool unreadableReported = false;
    // A save must not replace what is there (another user's file behind a link): said once.
    bool refusalReported = false;
    // A save came out larger than a start reads and was not written: said once until a
    // save is written again. Shared with the save queue, which writes off this thread.
    std::shared_ptr<std::atomic<bool>> oversizeReported = std::make_shared<std::atomic<bool>>(false);
};

// Encodes and writes files on a serial queue, so that a save never holds the main thread
// up: only the newest content waiting for a file is written, the writes of one file keep
// their order, and a failure is logged on the main loop. What still waits is written by
// `flush` and when the queue goes away, so that quitting loses nothing.
class SaveQueue {
public:
    static constexpr const char* kQueueLabel = "quorbelle.save";
    // Makes the file's bytes, or says why it cannot.
    using Content = std::function<Result<std::string>()>;

    SaveQueue(std::shared_ptr<FileSystem> fs, const std::shared_ptr<RunLoop>& loop);
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    // Replaces whatever still waits for the file.
    void write(const std::filesystem::path& url, Content content, const FileState& state);
    // Writes everything waiting on the calling thread, after a write in progress ends.
    void flush();

private:
    struct Job {
        Content content;
        std::shared_ptr<std::atomic<bool>> oversizeReported;
    };
    struct Pending {
        std::mutex mutex;
        std::map<std::filesystem::path, Job> contents;
        // Held for each write, so that a flush never overtakes an older write of a file.
        std::mutex writing;
        std::shared_ptr<FileSystem> fs;
    };

    std::shared_ptr<Pending> pending_;
    std::weak_ptr<RunLoop> loop_;
    std::shared_ptr<SerialQueue> queue_;
};

// Loads and decodes; the decode function throws json::DecodingError (or any
// std::exception) on bad content.
std::optional<json::Json> loadJson(FileSystem& fs, const std::filesystem::path& url,
                                   const std::function<void(const json::Json&)>& decode, FileState& state);
bool saveJson(FileSystem& fs, const std::filesystem::path& url, const json::Json& value, FileState& state);

// Encodes with the given function, then saves; a value that cannot be encoded (a
// non-finite number) is logged and nothing is written, and so is one whose file would be
// larger than a start reads (said once until a save is written again).
bool saveEncoded(FileSystem& fs, const std::filesystem::path& url,
                 const std::function<void(json::Json&)>& encode, FileState& state);

// The checks of a save before anything is encoded (a file that could not be read, a
// damaged one not yet set aside, the folder, something there a save must not replace);
// false, logged, when the file must not be written.
bool readyToWrite(FileSystem& fs, const std::filesystem::path& url, FileState& state);
// The file's text, from the given encoding.
Result<std::string> encodeText(const std::function<void(json::Json&)>& encode);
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
    // A file in the settings folder that is written on the save queue.
    JSONFile(std::shared_ptr<FileSystem> fs, const std::string& name, std::shared_ptr<jsonfile::SaveQueue> saves)
        : fs_(std::move(fs)), url_(jsonfile::folder(*fs_) / name), saves_(std::move(saves)) {}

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

    // With a save queue the checks happen here, and the encoding and the writing of a copy
    // on the queue: true then means the copy was handed over.
    bool save(const T& value) {
        if (!saves_)
            return jsonfile::saveEncoded(*fs_, url_, [&](json::Json& doc) { doc = json::encodeValue(value); }, state_);
        if (!jsonfile::readyToWrite(*fs_, url_, state_)) return false;
        saves_->write(
            url_,
            [copy = value] { return jsonfile::encodeText([&](json::Json& doc) { doc = json::encodeValue(copy); }); },
            state_);
        return true;
    }
    // Returns once every save so far is on disk.
    void flush() {
        if (saves_) saves_->flush();
    }

private:
    std::shared_ptr<FileSystem> fs_;
    std::filesystem::path url_;
    jsonfile::FileState state_;
    std::shared_ptr<jsonfile::SaveQueue> saves_;
};

} // namespace qb
