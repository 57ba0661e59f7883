#include "WindowCore/ShownName.h"

#include "Platform/Utf8.h"

namespace qb {

namespace {

constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;

bool breaksLine(char32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool isIsolateStart(char32_t c) { return c >= 0x2066 && c <= 0x2068; }

// A letter of a right-to-left script (the blocks that hold them, whole: a neutral among
// them only costs two invisible marks) or an explicit direction mark.
bool turnsDirection(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string shownName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const size_t n = utf8::decode(name, i, c);
        if (n == 0) {
            out += name[i++];  // not UTF-8: left for the text layer to replace
            continue;
        }
        if (breaksLine(c)) out += ' ';
        else if (!isControl(c)) out.append(name, i, n);
        i += n;
    }
    return out;
}

std::string isolatedName(const std::string& name) {
    const std::string shown = shownName(name);
    bool needed = false;
    for (size_t i = 0; i < shown.size() && !needed;) {
        char32_t c = 0;
        const size_t n = utf8::decode(shown, i, c);
        needed = n > 0 && turnsDirection(c);
        i += n > 0 ? n : 1;
    }
    if (!needed) return shown;

    // A pop without its own isolate would close ours early, and an isolate left open would
    // take our closing mark: drop the first kind and close the second.
    std::string out;
    utf8::append(out, kFirstStrongIsolate);
    int open = 0;
    for (size_t i = 0; i < shown.size();) {
        char32_t c = 0;
        const size_t n = utf8::decode(shown, i, c);
        if (n == 0) {
            out += shown[i++];
            continue;
        }
        if (isIsolateStart(c)) ++open;
        if (c == kPopDirectionalIsolate) {
            if (open == 0) {
                i += n;
                continue;
            }
            --open;
        }
        out.append(shown, i, n);
        i += n;
    }
    for (; open > 0; --open) utf8::append(out, kPopDirectionalIsolate);
    utf8::append(out, kPopDirectionalIsolate);
    return out;
}

} // namespace qb
