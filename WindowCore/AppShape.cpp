#include "WindowCore/AppShape.h"
#include "WindowCore/Json.h"

#include <initializer_list>
#include <utility>

namespace qb {

namespace {
struct ShapeTexts {
    AppShape shape;
    const char* raw;
    const char* title;
    const char* blurb;
    const char* symbol;
};

const ShapeTexts kTexts[] = {
    {AppShape::list, "list", "List", "Narrow and tall: Reminders, Messages, chat", "list.bullet.rectangle.portrait"},
    {AppShape::document, "document", "Document", "Page width: Pages, Word, PDFs", "doc.text"},
    {AppShape::browser, "browser", "Browser", "Medium width: web, mail, Finder", "safari"},
    {AppShape::canvas, "canvas", "Canvas", "As wide as possible: Figma, video, 3D, code", "rectangle.expand.vertical"},
    {AppShape::utility, "utility", "Utility", "Small, floating: Calculator, panels", "square.on.square.dashed"},
};

const ShapeTexts& texts(AppShape shape) {
    for (const auto& t : kTexts)
        if (t.shape == shape) return t;
    return kTexts[0];
}
} // namespace

namespace AppShapes {
const char* rawValue(AppShape shape) { return texts(shape).raw; }
const char* title(AppShape shape) { return texts(shape).title; }
const char* blurb(AppShape shape) { return texts(shape).blurb; }
const char* symbolName(AppShape shape) { return texts(shape).symbol; }

std::optional<AppShape> fromString(const std::string& text) {
    for (const auto& t : kTexts)
        if (text == t.raw) return t.shape;
    return std::nullopt;
}
} // namespace AppShapes

void to_json(json::Json& j, const AppShape& s) { j = AppShapes::rawValue(s); }

void from_json(const json::Json& j, AppShape& s) {
    if (!j.is_string()) throw json::DecodingError("Expected a string for an enumeration.");
    auto shape = AppShapes::fromString(j.get<std::string>());
    if (!shape) throw json::DecodingError("Cannot initialize AppShape from invalid String value " + j.get<std::string>());
    s = *shape;
}

double ShapeWidths::width(AppShape shape) const {
    switch (shape) {
    case AppShape::list: return list;
    case AppShape::document: return document;
    case AppShape::browser: return browser;
    case AppShape::canvas: return canvasMinimum;
    case AppShape::utility: return utility;
    }
    return 0;
}

void ShapeWidths::setWidth(AppShape shape, double millimetres) {
    switch (shape) {
    case AppShape::list: list = millimetres; break;
    case AppShape::document: document = millimetres; break;
    case AppShape::browser: browser = millimetres; break;
    case AppShape::canvas: canvasMinimum = millimetres; break;
    case AppShape::utility: utility = millimetres; break;
    }
}

void to_json(json::Json& j, const ShapeWidths& w) {
    j = json::Json::object();
    j["list"] = w.list;
    j["document"] = w.document;
    j["browser"] = w.browser;
    j["canvasMinimum"] = w.canvasMinimum;
    j["utility"] = w.utility;
}

void from_json(const json::Json& j, ShapeWidths& w) {
    w.list = json::required<double>(j, "list");
    w.document = json::required<double>(j, "document");
    w.browser = json::required<double>(j, "browser");
    w.canvasMinimum = json::required<double>(j, "canvasMinimum");
    w.utility = json::required<double>(j, "utility");
}

namespace BuiltInShapes {
const std::unordered_map<std::string, AppShape>& table() {
    // Built once, thread-safely, list by list; the lists are disjoint.
    static const std::unordered_map<std::string, AppShape> kTable = [] {
        std::unordered_map<std::string, AppShape> t;
        auto add = [&t](AppShape shape, std::initializer_list<const char*> ids) {
            for (const char* id : ids) t[id] = shape;
        };
        add(AppShape::list, {"com.apple.reminders", "com.apple.MobileSMS", "com.apple.Notes", "com.apple.AddressBook",
                             "net.whatsapp.WhatsApp", "ru.keepcoder.Telegram", "com.hnc.Discord", "com.apple.podcasts",
                             "com.culturedcode.ThingsMac", "com.todoist.mac.Todoist", "com.apple.Passwords"});
        add(AppShape::document,
            {"com.apple.iWork.Pages", "com.microsoft.Word", "com.apple.Preview", "com.apple.TextEdit",
             "com.adobe.Acrobat.Pro", "com.adobe.Reader", "net.shinyfrog.bear", "md.obsidian", "com.ulyssesapp.mac",
             "com.apple.Terminal", "com.googlecode.iterm2", "com.apple.books", "com.literatureandlatte.scrivener3",
             "abnerworks.Typora", "org.zotero.zotero"});
        add(AppShape::browser,
            {"com.apple.Safari", "com.google.Chrome", "org.mozilla.firefox", "company.thebrowser.Browser",
             "com.microsoft.edgemac", "com.brave.Browser", "com.apple.mail", "com.microsoft.Outlook",
             "com.tinyspeck.slackmacgap", "com.apple.finder", "com.apple.Music", "com.spotify.client", "us.zoom.xos",
             "com.microsoft.teams2", "notion.id", "com.apple.ActivityMonitor", "com.anthropic.claudefordesktop",
             "com.openai.chat", "com.apple.systempreferences"});
        add(AppShape::canvas,
            {"com.figma.Desktop", "com.maxon.cinema4d", "com.adobe.PremierePro", "com.apple.FinalCut",
             "com.adobe.Photoshop", "com.adobe.illustrator", "org.blenderfoundation.blender",
             "com.blackmagic-design.DaVinciResolve", "com.adobe.AfterEffects", "com.adobe.LightroomCC",
             "com.microsoft.Excel", "com.apple.iWork.Numbers", "com.apple.iWork.Keynote", "com.microsoft.Powerpoint",
             "com.apple.dt.Xcode", "com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92", "com.sketchup.SketchUp",
             "com.apple.iCal", "com.apple.Photos", "com.apple.logic10", "com.bohemiancoding.sketch3"});
        add(AppShape::utility, {"com.apple.calculator", "com.apple.Stickies", "com.apple.clock", "com.apple.weather",
                                "com.apple.FaceTime", "com.apple.DigitalColorMeter", "com.apple.ScreenSharing",
                                "com.apple.VoiceMemos"});
        return t;
    }();
    return kTable;
}
} // namespace BuiltInShapes

} // namespace qb
