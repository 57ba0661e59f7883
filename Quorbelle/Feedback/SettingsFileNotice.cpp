#include "Quorbelle/Feedback/SettingsFileNotice.h"

#include <algorithm>

namespace qb {

namespace {
// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}
} // namespace

std::optional<std::string> settingsFileNotice(const std::vector<FileSystem::FileNote>& notes) {
    std::vector<std::string> damaged, unreadable;
    std::string keptAs;  // of the last damaged file
    for (const auto& note : notes) {
        const bool setAside = note.kind == FileSystem::FileNote::Kind::setAside;
        auto& list = setAside ? damaged : unreadable;
        if (std::find(list.begin(), list.end(), note.name) == list.end()) list.push_back(note.name);
        if (setAside) keptAs = note.keptAs.empty() ? note.name + ".corrupt" : note.keptAs;
    }
    std::vector<std::string> parts;
    if (damaged.size() == 1) parts.push_back(damaged[0] + " was damaged · kept as " + keptAs);
    else if (!damaged.empty()) parts.push_back(listed(damaged) + " were damaged · kept as .corrupt copies");
    if (!unreadable.empty())
        parts.push_back(listed(unreadable) + " couldn’t be read · changes to " +
                        (unreadable.size() == 1 ? "it" : "them") + " are not saved");
    if (parts.empty()) return std::nullopt;
    std::string text = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) text += " · " + parts[i];
    return text;
}

} // namespace qb
