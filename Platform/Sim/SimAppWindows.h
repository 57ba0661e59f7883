#pragma once
// The program's windows on the simulated desktop: nothing is drawn; each window keeps its
// description, its content, whether it shows and where, and counts what it was asked, so
// tests can follow a window's life and act as the user on it (the title-bar close, a drag).
#include "Platform/AppWindows.h"

#include <functional>
#include <memory>
#include <vector>

namespace qb {

class SimAppWindow : public AppWindow {
public:
    SimAppWindow(AppWindowSpec spec, std::shared_ptr<AppWindowContent> content, Size screen)
        : spec(std::move(spec)), content(std::move(content)), screen_(screen) {}

    void center() override {
        ++centerCount;
        position_ = Point{(screen_.width - spec.contentSize.width) / 2, (screen_.height - spec.contentSize.height) / 2};
    }
    void makeKeyAndOrderFront() override {
        ++orderFrontCount;
        visible_ = true;
    }
    void close() override {
        ++closeCount;
        visible_ = false;
    }
    bool isVisible() const override { return visible_; }
    Point position() const override { return position_; }

    // The user's own actions: the title bar's close button hides the window without
    // telling its owner; a drag moves it.
    void userClose() { visible_ = false; }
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

private:
    Size screen_;
    Point position_;
    bool visible_ = false;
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
