#include "Platform/Sim/SimBookmarks.h"

namespace qb {

Result<std::string> SimBookmarks::makeBookmark(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    if (path.empty()) return Result<std::string>::failure("The file couldn’t be opened.");
    std::string data = "sim-bookmark-" + std::to_string(next_++);
    entries_[data] = Entry{path};
    return data;
}

Result<ResolvedBookmark> SimBookmarks::resolveWithoutUI(const std::string& data) {
    std::lock_guard lock(mutex_);
    ++resolves_;
    auto it = entries_.find(data);
    if (it == entries_.end() || it->second.broken)
        return Result<ResolvedBookmark>::failure("The file couldn’t be opened because it isn’t in the correct format.");
    return ResolvedBookmark{it->second.path, it->second.stale};
}

void SimBookmarks::moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::lock_guard lock(mutex_);
    for (auto& [data, entry] : entries_)
        if (entry.path == from) entry.path = to;
}

void SimBookmarks::setStale(const std::string& data, bool stale) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(data); it != entries_.end()) it->second.stale = stale;
}

void SimBookmarks::breakBookmark(const std::string& data) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(data); it != entries_.end()) it->second.broken = true;
}

int SimBookmarks::resolveCount() const {
    std::lock_guard lock(mutex_);
    return resolves_;
}

} // namespace qb
