#include "Platform/Linux/LinuxLogSink.h"

#include <cstdio>

namespace qb {

namespace {

// The length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not one
// (overlong forms, surrogates and values past U+10FFFF included).
size_t utf8Length(const std::string& s, size_t i, char32_t& code) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t n;
    char32_t min;
    if (b < 0x80) {
        code = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2, code = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, code = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, code = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

} // namespace

std::string LinuxLogSink::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char hex[16];
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const size_t n = utf8Length(text, i, code);
        if (n == 0) {
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += hex;
            ++i;
            continue;
        }
        if (code == '\n') out += "\\n";
        else if (code == '\r') out += "\\r";
        else if (code == '\t') out += "\\t";
        else if (code < 0x20 || code == 0x7F) {
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(code));
            out += hex;
        } else if (code >= 0x80 && code <= 0x9F) {
            std::snprintf(hex, sizeof hex, "\\u%04X", unsigned(code));
            out += hex;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

std::string LinuxLogSink::formatLine(LogLevel level, const std::string& subsystem, const std::string& category,
                                     const std::string& text) {
    const char* name = level == LogLevel::error ? "error" : level == LogLevel::info ? "info" : "debug";
    return std::string(name) + " " + subsystem + "/" + category + ": " + escape(text) + "\n";
}

void LinuxLogSink::write(LogLevel level, const std::string& subsystem, const std::string& category,
                         const std::string& text) {
    if (static_cast<int>(level) < static_cast<int>(minimum_)) return;
    auto line = formatLine(level, subsystem, category, text);
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

} // namespace qb
