#include "WindowCore/JSONFile.h"
#include "WindowCore/Json.h"
#include "WindowCore/Logger.h"

#include <algorithm>
#include <cctype>

namespace qb::jsonfile {

std::filesystem::path folder(FileSystem& fs) {
    auto base = fs.applicationSupportDirectory();
    return (base ? *base : fs.homeDirectory() / ".local" / "share") / kFolderName;
}

std::string describeError(const std::exception& error) {
    // The platform's sentence for the kind of failure, then what exactly was wrong.
    auto decoding = dynamic_cast<const json::DecodingError*>(&error);
    std::string sentence = decoding && decoding->missing
                               ? "The data couldn’t be read because it is missing."
                               : "The data couldn’t be read because it isn’t in the correct format.";
    std::string detail = error.what();
    return detail.empty() ? sentence : sentence + " (" + detail + ")";
}

const std::vector<std::string>& storeFileNames() {
    static const std::vector<std::string> names = {
        "monitors.json", "grids.json", "shapes.json",    "corrections.json", "rules.json",   "projects.json",
        "setups.json",   "sizes.json", "snapshots.json", "shortcuts.json",   "defaults.json"};
    return names;
}

namespace {
std::string writeFailure(const std::filesystem::path& url, const Error& error) {
    return "Could not write " + url.filename().string() + ": " + error.description;
}

// Makes the bytes and writes them; the log line when either fails.
std::optional<std::string> writeContent(FileSystem& fs, const std::filesystem::path& url,
                                        const SaveQueue::Content& content) {
    auto text = content();
    if (!text) return writeFailure(url, text.error());
    if (auto written = fs.writeAtomically(url, *text); !written) return writeFailure(url, written.error());
    return std::nullopt;
}

// ".<name>.XXXXXX": the temporary file an atomic save of the store file <name> makes.
bool isTemporaryOfStore(const std::string& file) {
    constexpr size_t kSuffix = 7;  // "." and six random characters
    if (file.size() < 1 + kSuffix || file[0] != '.' || file[file.size() - kSuffix] != '.') return false;
    for (size_t i = file.size() - kSuffix + 1; i < file.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(file[i]))) return false;
    const std::string store = file.substr(1, file.size() - 1 - kSuffix);
    const auto& names = storeFileNames();
    return std::find(names.begin(), names.end(), store) != names.end();
}
} // namespace

size_t removeStaleTemporaries(FileSystem& fs) {
    const auto dir = folder(fs);
    size_t removed = 0;
    for (const auto& name : fs.regularFilesIn(dir))
        if (isTemporaryOfStore(name) && fs.removeItem(dir / name)) ++removed;
    if (removed) log::info("Removed " + std::to_string(removed) + " temporary files of interrupted saves");
    return removed;
}

std::optional<json::Json> loadJson(FileSystem& fs, const std::filesystem::path& url,
                                   const std::function<void(const json::Json&)>& decode, FileState& state) {
    auto bytes = fs.readFile(url);
    if (!bytes) {
        // Missing: silently empty. There but unreadable: silently empty too, and the file
        // stays as it is until it can be read.
        if (fs.fileExists(url)) {
            state.unreadable = bytes.error().description;
            fs.note({FileSystem::FileNote::Kind::unreadable, url.filename().string()});
        }
        return std::nullopt;
    }
    state.unreadable.reset();

    std::string problem;
    auto parsed = json::parse(*bytes);
    if (!parsed) {
        problem = parsed.error().description;
    } else {
        try {
            decode(*parsed);
            state.setAsideFailed = false;
            return std::move(parsed).value();
        } catch (const std::exception& e) {
            problem = describeError(e);
        }
    }

    auto aside = url;
    aside += ".corrupt";
    fs.removeItem(aside);  // an older set-aside copy gives way; errors ignored
    auto moved = fs.moveItem(url, aside);
    log::error("Could not read " + url.filename().string() + ": " + problem);
    if (!moved) {
        // Keep the damaged content: later saves skip this file until it can be set aside.
        state.setAsideFailed = true;
        log::error("Could not set aside " + url.filename().string() + ": " + moved.error().description);
    } else {
        fs.note({FileSystem::FileNote::Kind::setAside, url.filename().string()});
    }
    return std::nullopt;
}

bool saveEncoded(FileSystem& fs, const std::filesystem::path& url,
                 const std::function<void(json::Json&)>& encode, FileState& state) {
    json::Json doc;
    try {
        encode(doc);
    } catch (const std::exception& e) {
        log::error("Could not write " + url.filename().string() + ": " + e.what());
        return false;
    }
    return saveJson(fs, url, doc, state);
}

bool saveJson(FileSystem& fs, const std::filesystem::path& url, const json::Json& value, FileState& state) {
    if (!readyToWrite(fs, url, state)) return false;
    auto text = json::encode(value);
    if (!text) {
        log::error(writeFailure(url, text.error()));
        return false;
    }
    if (auto written = fs.writeAtomically(url, *text); !written) {
        log::error(writeFailure(url, written.error()));
        return false;
    }
    return true;
}

Result<std::string> encodeText(const std::function<void(json::Json&)>& encode) {
    json::Json doc;
    try {
        encode(doc);
    } catch (const std::exception& e) {
        return Result<std::string>::failure(e.what());
    }
    return json::encode(doc);
}

bool readyToWrite(FileSystem& fs, const std::filesystem::path& url, FileState& state) {
    const std::string name = url.filename().string();
    if (state.unreadable && !fs.fileExists(url)) state.unreadable.reset();  // gone by other means
    if (state.unreadable) {
        // Its bytes were never read, so writing would destroy them: once per run, say why
        // nothing is saved.
        if (!state.unreadableReported) {
            std::string why = *state.unreadable;
            while (!why.empty() && why.back() == '.') why.pop_back();
            log::error("Could not read " + name + ": " + why + "; changes are not saved until it can be read");
            state.unreadableReported = true;
        }
        return false;
    }
    bool& setAsideFailed = state.setAsideFailed;
    if (setAsideFailed && !fs.fileExists(url)) setAsideFailed = false;  // gone by other means
    if (setAsideFailed) {
        auto aside = url;
        aside += ".corrupt";
        fs.removeItem(aside);
        auto moved = fs.moveItem(url, aside);
        if (!moved) {
            log::error("Could not write " + name + ": the damaged file could not be set aside (" +
                       moved.error().description + ")");
            return false;
        }
        setAsideFailed = false;
    }
    if (auto made = fs.createDirectories(url.parent_path()); !made) {
        log::error("Could not write " + name + ": " + made.error().description);
        return false;
    }
    return true;
}

SaveQueue::SaveQueue(std::shared_ptr<FileSystem> fs, const std::shared_ptr<RunLoop>& loop)
    : pending_(std::make_shared<Pending>()), loop_(loop), queue_(loop->makeSerialQueue(kQueueLabel)) {
    pending_->fs = std::move(fs);
}

SaveQueue::~SaveQueue() { flush(); }

void SaveQueue::write(const std::filesystem::path& url, Content content) {
    bool queued;
    {
        std::lock_guard lock(pending_->mutex);
        auto [it, added] = pending_->contents.insert_or_assign(url, std::move(content));
        queued = !added;  // a run for this file waits already and will take the newest content
    }
    if (queued) return;
    // Only weak holds: the loop keeps its queues, and a block must not keep the loop.
    queue_->async([weakPending = std::weak_ptr<Pending>(pending_), loop = loop_, url] {
        auto pending = weakPending.lock();
        if (!pending) return;  // flushed when the save queue went away
        std::lock_guard writing(pending->writing);
        Content content;
        {
            std::lock_guard lock(pending->mutex);
            auto it = pending->contents.find(url);
            if (it == pending->contents.end()) return;  // a flush wrote it
            content = std::move(it->second);
            pending->contents.erase(it);
        }
        auto failure = writeContent(*pending->fs, url, content);
        if (!failure) return;
        const auto& line = *failure;
        if (auto main = loop.lock()) main->async([line] { log::error(line); });
        else log::error(line);
    });
}

void SaveQueue::flush() {
    std::lock_guard writing(pending_->writing);
    std::map<std::filesystem::path, Content> waiting;
    {
        std::lock_guard lock(pending_->mutex);
        waiting.swap(pending_->contents);
    }
    for (const auto& [url, content] : waiting)
        if (auto failure = writeContent(*pending_->fs, url, content)) log::error(*failure);
}

} // namespace qb::jsonfile
