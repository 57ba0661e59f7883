#include "Platform/Linux/LinuxBookmarks.h"

#include <system_error>

namespace qb {

namespace {
constexpr const char* kPrefix = "qb-bookmark:1:";
}

Result<std::string> LinuxBookmarks::makeBookmark(const std::filesystem::path& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec || !std::filesystem::exists(absolute, ec))
        return Result<std::string>::failure("The file “" + path.filename().string() + "” couldn’t be opened because there is no such file.");
    return std::string(kPrefix) + absolute.lexically_normal().string();
}

Result<ResolvedBookmark> LinuxBookmarks::resolveWithoutUI(const std::string& data) {
    const std::string prefix = kPrefix;
    if (data.compare(0, prefix.size(), prefix) != 0 || data.size() == prefix.size())
        return Result<ResolvedBookmark>::failure("The file couldn’t be opened because it isn’t in the correct format.");
    std::filesystem::path path = data.substr(prefix.size());
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return Result<ResolvedBookmark>::failure("The file couldn’t be opened because it doesn’t exist.");
    return ResolvedBookmark{path, false};
}

} // namespace qb
