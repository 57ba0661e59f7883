#include "WindowCore/JSONFile.h"
#include "WindowCore/Json.h"
#include "WindowCore/Logger.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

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
std::string writeFailure(const std::filesystem::path& url, const std::string& description) {
    return "Could not write " + url.filename().string() + ": " + description;
}

// The cause of a failure, to go on with what it means for the saves that follow.
std::string withoutFinalStop(std::string text) {
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// Once per run: why a file that is there is neither read nor ever written.
void reportUnreadable(const std::filesystem::path& url, FileState& state) {
    if (state.unreadableReported || !state.unreadable) return;
    log::error("Could not read " + url.filename().string() + ": " + withoutFinalStop(*state.unreadable) +
               "; changes are not saved until it can be read");
    state.unreadableReported = true;
}

struct WriteOutcome {
    bool written = false;
    std::optional<std::string> line;  // what to log; none when said before
};

// The one way a store's bytes reach the disk, directly or on the save queue: makes the
// bytes and writes them, unless they are more than the next start would read.
WriteOutcome writeContent(FileSystem& fs, const std::filesystem::path& url, const SaveQueue::Content& content,
                          std::atomic<bool>& oversizeReported) {
    auto text = content();
    if (!text) return {false, writeFailure(url, text.error().description)};
    if (text->size() > FileSystem::kMaxReadBytes) {
        // Writing it would lose everything at the next start: the file saved before stays.
        if (oversizeReported.exchange(true)) return {};
        char sizes[96];
        // Rounded up, so that a file just over the limit does not read as the limit itself.
        std::snprintf(sizes, sizeof sizes, "%.1f MB, more than the %llu MB",
                      std::ceil(double(text->size()) * 10 / (1 << 20)) / 10,
                      static_cast<unsigned long long>(FileSystem::kMaxReadBytes >> 20));
        return {false, writeFailure(url, std::string("The file would be ") + sizes +
                                             " a start reads; the file saved before is kept, and changes are "
                                             "not saved while it would be so large")};
    }
    if (auto written = fs.writeAtomically(url, *text); !written) return {false, writeFailure(url, written.error().description)};
    oversizeReported = false;
    return {true, std::nullopt};
}

// ".<name>.XXXXXX": the temporary file an atomic save of the file <name> makes.
bool isTemporaryOf(const std::string& file, const std::string& name) {
    constexpr size_t kSuffix = 7;  // "." and six random characters
    if (file.size() != 1 + name.size() + kSuffix || file[0] != '.' || file.compare(1, name.size(), name) != 0 ||
        file[1 + name.size()] != '.')
        return false;
    for (size_t i = file.size() - kSuffix + 1; i < file.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(file[i]))) return false;
    return true;
}

size_t removeTemporariesOf(FileSystem& fs, const std::filesystem::path& dir, const std::vector<std::string>& names) {
    size_t removed = 0;
    for (const auto& file : fs.regularFilesIn(dir))
        for (const auto& name : names)
            if (isTemporaryOf(file, name) && fs.removeItem(dir / file)) {
                ++removed;
                break;
            }
    return removed;
}
} // namespace

size_t removeStaleTemporaries(FileSystem& fs) {
    const auto dir = folder(fs);
    size_t removed = removeTemporariesOf(fs, dir, storeFileNames());
    // A store file kept elsewhere through a link is saved beside the file the link names.
    for (const auto& name : storeFileNames())
        if (auto target = fs.linkTarget(dir / name); target && target->has_filename())
            removed += removeTemporariesOf(fs, target->parent_path(), {target->filename().string()});
    if (removed) log::info("Removed " + std::to_string(removed) + " temporary files of interrupted saves");
    return removed;
}

Result<std::filesystem::path> setAside(FileSystem& fs, const std::filesystem::path& url) {
    auto aside = url;
    aside += ".corrupt";
    fs.removeItem(aside);  // an older set-aside copy gives way; errors ignored
    auto moved = fs.moveItem(url, aside);
    // Something that is not a file keeps the name: the next free one takes the damaged file.
    for (int n = 2; !moved && n <= 99 && fs.fileExists(aside); ++n) {
        aside = url;
        aside += ".corrupt-" + std::to_string(n);
        moved = fs.moveItem(url, aside);
    }
    if (!moved) return moved.error();
    return aside;
}

std::optional<json::Json> loadJson(FileSystem& fs, const std::filesystem::path& url,
                                   const std::function<void(const json::Json&)>& decode, FileState& state) {
    auto bytes = fs.readFile(url);
    if (!bytes) {
        // Missing: silently empty. There but unreadable: empty too, and the file stays as it
        // is until it can be read; said at once, as a store that is never saved in this run
        // would not say it otherwise.
        if (fs.fileExists(url)) {
            state.unreadable = bytes.error().description;
            fs.note({FileSystem::FileNote::Kind::unreadable, url.filename().string()});
            reportUnreadable(url, state);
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

    const std::string name = url.filename().string();
    auto keptAs = setAside(fs, url);
    log::error("Could not read " + name + ": " + problem);
    if (!keptAs) {
        // Keep the damaged content: later saves skip this file until it can be set aside.
        state.setAsideFailed = true;
        log::error("Could not set aside " + name + ": " + keptAs.error().description);
    } else {
        const std::string keptName = keptAs->filename().string();
        fs.note({FileSystem::FileNote::Kind::setAside, name, keptName == name + ".corrupt" ? "" : keptName});
    }
    return std::nullopt;
}

bool saveEncoded(FileSystem& fs, const std::filesystem::path& url,
                 const std::function<void(json::Json&)>& encode, FileState& state) {
    if (!readyToWrite(fs, url, state)) return false;
    auto outcome = writeContent(fs, url, [&] { return encodeText(encode); }, *state.oversizeReported);
    if (outcome.line) log::error(*outcome.line);
    return outcome.written;
}

bool saveJson(FileSystem& fs, const std::filesystem::path& url, const json::Json& value, FileState& state) {
    return saveEncoded(fs, url, [&](json::Json& doc) { doc = value; }, state);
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
        reportUnreadable(url, state);
        return false;
    }
    bool& setAsideFailed = state.setAsideFailed;
    if (setAsideFailed && !fs.fileExists(url)) setAsideFailed = false;  // gone by other means
    if (setAsideFailed) {
        auto keptAs = setAside(fs, url);
        if (!keptAs) {
            log::error(writeFailure(url, "the damaged file could not be set aside (" + keptAs.error().description + ")"));
            return false;
        }
        setAsideFailed = false;
    }
    if (auto made = fs.createDirectories(url.parent_path()); !made) {
        log::error(writeFailure(url, made.error().description));
        return false;
    }
    // A link to nothing: saving through it would make a file wherever it points. The link
    // is set aside like a damaged file, and the file is written in the folder.
    if (!fs.fileExists(url))
        if (auto target = fs.linkTarget(url)) {
            auto keptAs = setAside(fs, url);
            if (!keptAs) {
                log::error(writeFailure(url, "its link leads to nothing and could not be set aside (" +
                                                 withoutFinalStop(keptAs.error().description) + ")"));
                return false;
            }
            log::error(name + " was a link to " + target->string() + ", which does not exist: the link is kept as " +
                       keptAs->filename().string() + " and the file is saved in the settings folder");
        }
    if (auto replaceable = fs.replaceable(url); !replaceable) {
        // What is there is not this program's to replace: like a file that cannot be read,
        // it stays, and the reason is said once.
        if (!state.refusalReported)
            log::error(writeFailure(url, withoutFinalStop(replaceable.error().description) +
                                             "; changes are not saved while it stays so"));
        state.refusalReported = true;
        return false;
    }
    state.refusalReported = false;
    return true;
}

SaveQueue::SaveQueue(std::shared_ptr<FileSystem> fs, const std::shared_ptr<RunLoop>& loop)
    : pending_(std::make_shared<Pending>()), loop_(loop), queue_(loop->makeSerialQueue(kQueueLabel)) {
    pending_->fs = std::move(fs);
}

SaveQueue::~SaveQueue() { flush(); }

void SaveQueue::write(const std::filesystem::path& url, Content content, const FileState& state) {
    bool queued;
    {
        std::lock_guard lock(pending_->mutex);
        auto [it, added] = pending_->contents.insert_or_assign(url, Job{std::move(content), state.oversizeReported});
        queued = !added;  // a run for this file waits already and will take the newest content
    }
    if (queued) return;
    // Only weak holds: the loop keeps its queues, and a block must not keep the loop.
    queue_->async([weakPending = std::weak_ptr<Pending>(pending_), loop = loop_, url] {
        auto pending = weakPending.lock();
        if (!pending) return;  // flushed when the save queue went away
        std::lock_guard writing(pending->writing);
        Job job;
        {
            std::lock_guard lock(pending->mutex);
            auto it = pending->contents.find(url);
            if (it == pending->contents.end()) return;  // a flush wrote it
            job = std::move(it->second);
            pending->contents.erase(it);
        }
        auto outcome = writeContent(*pending->fs, url, job.content, *job.oversizeReported);
        if (!outcome.line) return;
        const auto& line = *outcome.line;
        if (auto main = loop.lock()) main->async([line] { log::error(line); });
        else log::error(line);
    });
}

void SaveQueue::flush() {
    std::lock_guard writing(pending_->writing);
    std::map<std::filesystem::path, Job> waiting;
    {
        std::lock_guard lock(pending_->mutex);
        waiting.swap(pending_->contents);
    }
    for (const auto& [url, job] : waiting)
        if (auto outcome = writeContent(*pending_->fs, url, job.content, *job.oversizeReported); outcome.line)
            log::error(*outcome.line);
}

} // namespace qb::jsonfile
