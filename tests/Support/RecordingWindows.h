#pragma once
// The program's windows for tests without a screen: each window records what it was asked
// to do, in order, and keeps its state (title, level, visibility); the close handler runs
// on every close, as a window's close button would run it.
#include "Quorbelle/AppWindows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qb::test {

class RecordingWindow : public AppWindow {
public:
    enum class Kind { settings, gridEditor };
    RecordingWindow(Kind kind, Size contentSize, WindowTraits traits, std::vector<std::string>* log)
        : kind(kind), contentSize(contentSize), traits(traits), log_(log) {}

    void setTitle(const std::string& t) override {
        title_ = t;
        record("title " + t);
    }
    std::string title() const override { return title_; }
    void setLevel(int l) override {
        level = l;
        record("level " + std::to_string(l));
    }
    void setFrameAutosaveName(const std::string& name) override {
        autosaveName = name;
        record("autosave " + name);
    }
    void center() override {
        centred = true;
        origin.reset();
        record("center");
    }
    Size frameSize() const override { return contentSize; }
    void setFrameOrigin(Point p) override {
        origin = p;
        centred = false;
        record("origin " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)));
    }
    void activateAndOrderFront() override {
        visible = true;
        ++fronted;
        record("front");
    }
    // The program's request and the title bar's button alike.
    void close() override {
        record("close");
        if (!visible) return;
        visible = false;
        if (handler_) handler_();
    }
    bool isVisible() const override { return visible; }
    void setCloseHandler(std::function<void()> h) override { handler_ = std::move(h); }

    Kind kind;
    Size contentSize;
    WindowTraits traits;
    int level = 0;
    std::string autosaveName;
    bool centred = false;
    std::optional<Point> origin;
    bool visible = false;
    int fronted = 0;

private:
    void record(const std::string& what) {
        if (log_) log_->push_back(what);
    }
    std::string title_;
    std::vector<std::string>* log_;
    std::function<void()> handler_;
};

class RecordingWindows : public AppWindows {
public:
    std::shared_ptr<AppWindow> makeSettingsWindow(Size contentSize, WindowTraits traits, SettingsView& root) override {
        settingsRoot = &root;
        return make(RecordingWindow::Kind::settings, contentSize, traits, "make settings");
    }
    std::shared_ptr<AppWindow> makeGridEditorWindow(Size contentSize, WindowTraits traits,
                                                    GridEditorView& root) override {
        editorRoot = &root;
        return make(RecordingWindow::Kind::gridEditor, contentSize, traits, "make editor");
    }

    // Every window made, oldest first, and everything they were asked, in order.
    std::vector<std::shared_ptr<RecordingWindow>> made;
    std::vector<std::string> log;
    SettingsView* settingsRoot = nullptr;
    GridEditorView* editorRoot = nullptr;

private:
    std::shared_ptr<AppWindow> make(RecordingWindow::Kind kind, Size size, WindowTraits traits, const std::string& what) {
        log.push_back(what + " " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        auto window = std::make_shared<RecordingWindow>(kind, size, traits, &log);
        made.push_back(window);
        return window;
    }
};

} // namespace qb::test
