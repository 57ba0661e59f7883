#pragma once
// The program's item in the menu bar: a system-tray icon showing a small 3 × 2 grid whose
// menu is the program's menu. Where the desktop has no system tray (Xvfb, the offscreen
// platform, some desktops) there is no icon, and the menu is reached another way; the menu
// itself always exists.
#include <QIcon>
#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace qb {

class MenuBarExtra : public QObject {
    Q_OBJECT
public:
    // The menu is owned by the extra. The tray icon is made only when a tray exists.
    explicit MenuBarExtra(std::unique_ptr<QMenu> menu, QObject* parent = nullptr);
    ~MenuBarExtra() override;

    QMenu* menu() const { return menu_.get(); }
    // None when there is no system tray.
    QSystemTrayIcon* trayIcon() const { return tray_; }
    // Makes the tray icon when a tray manager came, or lets it go when the manager went.
    void setTrayShown(bool shown);

    // The "square.grid.3x2" symbol drawn as a small grid of rounded cells.
    static QIcon gridIcon();

private:
    void makeTray();

    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
};

} // namespace qb
