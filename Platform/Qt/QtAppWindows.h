#pragma once
// The program's own windows as Qt top-level widgets. The host is taught, per kind of plain
// content, how to build the widget that shows it; a content of a kind it was not taught
// gets an empty window. A window's frame can be kept in the user defaults under an
// autosave name, and a window placed at a point of the displays goes where the host's
// locator finds that point on the screen (over the Simulated Desktop window's picture of
// the display, or on the X screen), else it is centred.
#include "Platform/AppWindows.h"
#include "Platform/UserDefaults.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

class QScreen;

namespace qb {

// The room a window has on the screen it opens on (the primary one before it is placed): the
// screen's available geometry less the window manager's frame around `window`, once known.
// No window of the program is made larger than that, nor needs more.
QSize screenRoom(const QWidget* window = nullptr);

class QtAppWindow : public AppWindow {
public:
    // Finds the global position of a point of the displays' screen coordinates.
    using Locator = std::function<std::optional<QPoint>(Point)>;

    QtAppWindow(const AppWindowSpec& spec, std::shared_ptr<AppWindowContent> content, QWidget* body,
                std::shared_ptr<UserDefaults> defaults = nullptr, Locator locator = nullptr);
    // The widget goes with the window.
    ~QtAppWindow() override;

    void center() override;
    void makeKeyAndOrderFront() override;
    void close() override;
    bool isVisible() const override;
    Point position() const override;
    Size frameSize() const override;
    void setFrameOrigin(Point origin) override;
    void setFrameAutosaveName(const std::string& name) override;
    void setCloseHandler(std::function<void()> handler) override;

    // The top-level widget (none once something else deleted it).
    QWidget* widget() const { return widget_; }
    // The level the window was made at (0 for a normal window).
    int level() const { return level_; }
    // Runs whenever the window shows, hides, moves or changes size.
    void setFrameObserver(std::function<void()> observer) { frameObserver_ = std::move(observer); }

private:
    class Events;
    void frameChanged();
    void shownOrHidden();
    void closing();
    // Shrinks the window into its screen's room, its frame included, and moves it inside.
    void fitScreen();
    // What the window manager's frame adds round the window now.
    QMargins frameMargins() const;

    std::shared_ptr<AppWindowContent> content_;
    QPointer<QWidget> widget_;
    std::shared_ptr<UserDefaults> defaults_;
    Locator locator_;
    std::string autosaveName_;
    std::function<void()> closeHandler_;
    std::function<void()> frameObserver_;
    int level_ = 0;
    // The frame round the window when it was last fitted to its screen: the window manager
    // puts its frame round a window only after it shows, and the window is fitted again then.
    QMargins fittedMargins_;
};

class QtAppWindowHost : public AppWindowHost {
public:
    // Builds the widget that shows one kind of content; the host parents it.
    template <class Content>
    void teach(std::function<QWidget*(const std::shared_ptr<Content>&)> build) {
        builders_[std::type_index(typeid(Content))] = [build](const std::shared_ptr<AppWindowContent>& content) {
            return build(std::static_pointer_cast<Content>(content));
        };
    }
    // Where windows keep their frames by autosave name.
    void setDefaults(std::shared_ptr<UserDefaults> defaults) { defaults_ = std::move(defaults); }
    // How points of the displays are found on the screen, for windows made from now on.
    void setLocator(QtAppWindow::Locator locator) { locator_ = std::move(locator); }
    // The point on the screen, when the locator knows it.
    std::optional<QPoint> locate(Point p) const { return locator_ ? locator_(p) : std::nullopt; }

    std::shared_ptr<AppWindow> makeWindow(const AppWindowSpec& spec, std::shared_ptr<AppWindowContent> content) override;
    // Qt brings the program forward with its window (makeKeyAndOrderFront activates it);
    // there is nothing to do for the program as a whole.
    void activateApplication() override {}

    // A visible window made above the normal level: its level and its outer frame (title bar
    // and borders included) in Qt's global coordinates.
    struct RaisedFrame {
        int level = 0;
        QRect frame;
        bool operator==(const RaisedFrame&) const = default;
    };
    // The visible windows above the normal level, in the order they were made.
    std::vector<RaisedFrame> raisedFrames() const;
    // Runs whenever such a window shows, hides, moves or changes size (none: no longer).
    void setRaisedFramesChanged(std::function<void()> handler) { *raisedChanged_ = std::move(handler); }

private:
    std::map<std::type_index, std::function<QWidget*(const std::shared_ptr<AppWindowContent>&)>> builders_;
    std::shared_ptr<UserDefaults> defaults_;
    QtAppWindow::Locator locator_;
    std::vector<std::weak_ptr<QtAppWindow>> raised_;
    // Held weakly by the windows, which may outlive the host.
    std::shared_ptr<std::function<void()>> raisedChanged_ = std::make_shared<std::function<void()>>();
};

// A window frame as the user defaults keep it: "x y width height", whole numbers.
std::string frameAutosaveText(const Rect& frame);
// None unless the text holds four finite numbers within ±32767 with a width and height
// above 0.
std::optional<Rect> parseFrameAutosaveText(const std::string& text);

} // namespace qb
