#include "Platform/Linux/LinuxLogSink.h"

#include "Platform/Utf8.h"

#include <cstdio>

namespace qb {

std::string LinuxLogSink::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char hex[16];
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const size_t n = utf8::decode(text, i, code);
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
