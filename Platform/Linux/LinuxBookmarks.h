#pragma once
// Bookmarks on this machine: there is no system bookmark service, so a bookmark holds the
// file's absolute path and resolves while a file exists there.
#include "Platform/Bookmarks.h"

namespace qb {

class LinuxBookmarks : public Bookmarks {
public:
    Result<std::string> makeBookmark(const std::filesystem::path& path) override;
    Result<ResolvedBookmark> resolveWithoutUI(const std::string& data) override;
};

} // namespace qb
