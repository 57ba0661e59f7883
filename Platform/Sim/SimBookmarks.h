#pragma once
// Bookmarks of the simulated desktop: each bookmark made here names one simulated file,
// which tests can move (the bookmark follows), mark stale or make unresolvable.
#include "Platform/Bookmarks.h"

#include <map>
#include <mutex>

namespace qb {

class SimBookmarks : public Bookmarks {
public:
    Result<std::string> makeBookmark(const std::filesystem::path& path) override;
    Result<ResolvedBookmark> resolveWithoutUI(const std::string& data) override;

    // The document behind every bookmark of `from` now lives at `to`.
    void moveFile(const std::filesystem::path& from, const std::filesystem::path& to);
    void setStale(const std::string& data, bool stale);
    // The bookmark no longer resolves (the document was deleted, its volume is gone).
    void breakBookmark(const std::string& data);
    int resolveCount() const;

private:
    struct Entry {
        std::filesystem::path path;
        bool stale = false;
        bool broken = false;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    int next_ = 1;
    int resolves_ = 0;
};

} // namespace qb
