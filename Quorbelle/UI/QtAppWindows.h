#pragma once
// The program's own windows on Qt: top-level widgets with the traits the controllers ask
// for, hidden (never destroyed) when closed, their frame kept in the user defaults under
// an autosave name. A window placed in the simulated desktop's screen coordinates goes
// over that point of the Simulated Desktop window while it is shown, else it is centred
// on the screen.
#include "Platform/UserDefaults.h"
#include "Quorbelle/AppWindows.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace qb {

class QtAppWindow : public AppWindow {
public:
    // Finds the global position of a point of the simulated desktop's screen coordinates.
    using Locator = std::function<std::optional<QPoint>(Point)>;

    QtAppWindow(QWidget* content, Size contentSize, WindowTraits traits, std::shared_ptr<UserDefaults> defaults,
                Locator locator);
    ~QtAppWindow() override;

    QWidget* widget() const;

    void setTitle(const std::string& title) override;
    std::string title() const override;
    void setLevel(int level) override;
    void setFrameAutosaveName(const std::string& name) override;
    void center() override;
    Size frameSize() const override;
    void setFrameOrigin(Point origin) override;
    void activateAndOrderFront() override;
    void close() override;
    bool isVisible() const override;
    void setCloseHandler(std::function<void()> handler) override;

private:
    class Frame;
    void frameChanged();
    void willClose();

    Frame* frame_;
    std::shared_ptr<UserDefaults> defaults_;
    Locator locator_;
    std::string autosaveName_;
    std::function<void()> closeHandler_;
};

class QtAppWindows : public AppWindows {
public:
    explicit QtAppWindows(std::shared_ptr<UserDefaults> defaults);

    // How points of the simulated desktop are found on the screen (the Simulated Desktop
    // window sets it); without one, windows placed there are centred.
    void setLocator(QtAppWindow::Locator locator) { locator_ = std::move(locator); }

    std::shared_ptr<AppWindow> makeSettingsWindow(Size contentSize, WindowTraits traits, SettingsView& root) override;
    std::shared_ptr<AppWindow> makeGridEditorWindow(Size contentSize, WindowTraits traits, GridEditorView& root) override;

private:
    std::shared_ptr<UserDefaults> defaults_;
    QtAppWindow::Locator locator_;
};

} // namespace qb
