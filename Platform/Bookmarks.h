#pragma once
// Bookmarks: opaque data by which a document is found again after it was moved or renamed.
#include "Platform/Result.h"

#include <filesystem>
#include <string>

namespace qb {

struct ResolvedBookmark {
    std::filesystem::path path;
    // The bookmark still resolves but would be made differently now; it stays usable.
    bool isStale = false;
};

class Bookmarks {
public:
    virtual ~Bookmarks() = default;

    // Bookmark data for an existing file, made with no creation options.
    virtual Result<std::string> makeBookmark(const std::filesystem::path& path) = 0;

    // Resolves bookmark data relative to nothing and never asks the user anything
    // (no user interface, no mounting prompts).
    virtual Result<ResolvedBookmark> resolveWithoutUI(const std::string& data) = 0;
};

} // namespace qb
