#include "Quorbelle/UI/SimSystemMenu.h"

#include "Platform/Sim/SimSystemSettings.h"

#include <QSignalBlocker>

namespace qb {

SimSystemMenu::SimSystemMenu(std::shared_ptr<SimSystemSettings> settings, QWidget* parent)
    : QMenu(QString::fromUtf8(kTitle), parent), settings_(std::move(settings)) {
    // Where the switch is in the system's settings, as a heading.
    // "&" would mark a mnemonic in a menu text.
    QAction* pane = addAction(QString::fromUtf8(kPane).replace(QLatin1Char('&'), QStringLiteral("&&")));
    pane->setEnabled(false);
    addSeparator();
    switch_ = addAction(QString::fromUtf8(kSwitch));
    switch_->setObjectName(QStringLiteral("accessSwitch"));
    switch_->setCheckable(true);
    switch_->setChecked(settings_->accessAllowed());
    // The switch shows the list as it is whenever the menu opens; only the user's own
    // clicks change it.
    connect(this, &QMenu::aboutToShow, this, [this] {
        const QSignalBlocker block(switch_);
        switch_->setChecked(settings_->accessAllowed());
    });
    connect(switch_, &QAction::toggled, this, [this](bool on) { settings_->setAccessAllowed(on); });
}

} // namespace qb
