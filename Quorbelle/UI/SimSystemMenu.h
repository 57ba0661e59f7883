#pragma once
// The simulated system's own menu in the desktop view's menu bar: the program's switch in
// the Accessibility list, so a person can grant and withdraw access as they would in the
// system's settings.
#include <QMenu>

#include <memory>

namespace qb {

class SimSystemSettings;

class SimSystemMenu : public QMenu {
public:
    static constexpr const char* kTitle = "System Settings";
    static constexpr const char* kPane = "Privacy & Security › Accessibility";
    static constexpr const char* kSwitch = "Quorbelle";

    explicit SimSystemMenu(std::shared_ptr<SimSystemSettings> settings, QWidget* parent = nullptr);

    // The program's switch; checked while the program is in the list.
    QAction* accessSwitch() const { return switch_; }

private:
    std::shared_ptr<SimSystemSettings> settings_;
    QAction* switch_ = nullptr;
};

} // namespace qb
