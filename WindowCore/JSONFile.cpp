#include "WindowCore/JSONFile.h"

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

std::optional<json::Json> loadJson(FileSystem& fs, const std::filesystem::path& url,
                                   const std::function<void(const json::Json&)>& decode,
                                   bool& setAsideFailed) {
    auto bytes = fs.readFile(url);
    if (!bytes) return std::nullopt;  // missing or unreadable: silently empty

    std::string problem;
    auto parsed = json::parse(*bytes);
    if (!parsed) {
        problem = parsed.error().description;
    } else {
        try {
            decode(*parsed);
            setAsideFailed = false;
            return std::move(parsed).value();
        } catch (const std::exception& e) {
            problem = describeError(e);
        }
    }

    auto aside = url;
    aside += ".corrupt";
    fs.removeItem(aside);  // an older set-aside copy gives way; errors ignored
    auto moved = fs.moveItem(url, aside);
    log::error("Could not read " + url.filename().string() + ": " + problem);
    if (!moved) {
        // Keep the damaged content: later saves skip this file until it can be set aside.
        setAsideFailed = true;
        log::error("Could not set aside " + url.filename().string() + ": " + moved.error().description);
    }
    return std::nullopt;
}

bool saveJson(FileSystem& fs, const std::filesystem::path& url, const json::Json& value, bool& setAsideFailed) {
    const std::string name = url.filename().string();
    if (setAsideFailed && !fs.fileExists(url)) setAsideFailed = false;  // gone by other means
    if (setAsideFailed) {
        auto aside = url;
        aside += ".corrupt";
        fs.removeItem(aside);
        auto moved = fs.moveItem(url, aside);
        if (!moved) {
            log::error("Could not write " + name + ": the damaged file could not be set aside (" +
                       moved.error().description + ")");
            return false;
        }
        setAsideFailed = false;
    }
    if (auto made = fs.createDirectories(url.parent_path()); !made) {
        log::error("Could not write " + name + ": " + made.error().description);
        return false;
    }
    auto text = json::encode(value);
    if (!text) {
        log::error("Could not write " + name + ": " + text.error().description);
        return false;
    }
    if (auto written = fs.writeAtomically(url, *text); !written) {
        log::error("Could not write " + name + ": " + written.error().description);
        return false;
    }
    return true;
}

} // namespace qb::jsonfile
