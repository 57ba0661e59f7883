#pragma once
// The program's windows on the simulated desktop: nothing is drawn; each window keeps its
// description, its content, whether it shows and where, and counts and records what it was
// asked, so tests can follow a window's life and act as the user on it (the title-bar
// close, a drag).
#include "Platform/AppWindows.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class SimAppWindow : public AppWindow {
public:
    SimAppWindow(AppWindowSpec spec, std::shared_ptr<AppWindowContent> content, Size screen)
        : spec(std::move(spec)), content(std::move(content)), screen_(screen) {}

    void center() override {
        ++centerCount;
        calls.push_back("center");
        origin.reset();
        position_ = Point{(screen_.width - spec.contentSize.width) / 2, (screen_.height - spec.contentSize.height) / 2};
    }
    void makeKeyAndOrderFront() override {
        ++orderFrontCount;
        calls.push_back("front");
        visible_ = true;
    }
    void close() override {
        ++closeCount;
        calls.push_back("close");
        hide();
    }
    bool isVisible() const override { return visible_; }
    Point position() const override { return position_; }
    Size frameSize() const override { return spec.contentSize; }
    void setFrameOrigin(Point p) override {
        origin = p;
        calls.push_back("origin " + std::to_string(long(p.x)) + " " + std::to_string(long(p.y)));
    }
    void setFrameAutosaveName(const std::string& name) override {
        autosaveName = name;
        calls.push_back("autosave " + name);
    }
    void setCloseHandler(std::function<void()> handler) override { closeHandler_ = std::move(handler); }

    // The user's own actions: the title bar's close button hides the window (its owner
    // hears of it only through its close handler); a drag moves it.
    void userClose() { hide(); }
    void userMove(Point to) { position_ = to; }

    template <class T>
    std::shared_ptr<T> contentAs() const {
        return std::dynamic_pointer_cast<T>(content);
    }

    const AppWindowSpec spec;
    const std::shared_ptr<AppWindowContent> content;
    int centerCount = 0;
    int orderFrontCount = 0;
    int closeCount = 0;
    // What the owner asked, in order: "center", "front", "close", "origin x y", "autosave name".
    std::vector<std::string> calls;
    // Where the owner placed the window (displays' screen coordinates); none once centred.
    std::optional<Point> origin;
    std::string autosaveName;

private:
    void hide() {
        if (!visible_) return;
        visible_ = false;
        if (auto handler = closeHandler_) handler();
    }

    Size screen_;
    Point position_;
    bool visible_ = false;
    std::function<void()> closeHandler_;
};

class SimAppWindowHost : public AppWindowHost {
public:
    // The screen windows are centred on.
    explicit SimAppWindowHost(Size screen = Size{1512, 982}) : screen_(screen) {}

    std::shared_ptr<AppWindow> makeWindow(const AppWindowSpec& spec, std::shared_ptr<AppWindowContent> content) override {
        auto window = std::make_shared<SimAppWindow>(spec, std::move(content), screen_);
        made_.push_back(window);
        if (onMake) onMake(*window);
        return window;
    }
    void activateApplication() override { ++activations; }

    // Every window made, oldest first; an expired entry is a window its owner let go.
    const std::vector<std::weak_ptr<SimAppWindow>>& made() const { return made_; }
    size_t madeCount() const { return made_.size(); }
    // The windows made with this title that still exist, oldest first.
    std::vector<std::shared_ptr<SimAppWindow>> windowsTitled(const std::string& title) const {
        std::vector<std::shared_ptr<SimAppWindow>> found;
        for (const auto& w : made_)
            if (auto window = w.lock(); window && window->spec.title == title) found.push_back(window);
        return found;
    }
    // The newest existing window with this title, if any.
    std::shared_ptr<SimAppWindow> latest(const std::string& title) const {
        auto all = windowsTitled(title);
        return all.empty() ? nullptr : all.back();
    }

    int activations = 0;
    // Runs after each window is made, so a test can see what else was done by then.
    std::function<void(const SimAppWindow&)> onMake;

private:
    Size screen_;
    std::vector<std::weak_ptr<SimAppWindow>> made_;
};

} // namespace qb
