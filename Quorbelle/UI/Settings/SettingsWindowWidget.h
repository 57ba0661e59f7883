#pragma once
// The settings window's content: the sidebar of panes (170 wide) and the selected pane's
// detail, rebuilt whenever the selection changes.
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/SettingsWindow.h"

#include <QWidget>

class QListWidget;
class QHBoxLayout;

namespace qb {

class SettingsWindowWidget : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindowWidget(SettingsView& view, QWidget* parent = nullptr);

    QListWidget* sidebar() const { return sidebar_; }
    QWidget* detail() const { return detail_; }

private:
    void refresh();

    SettingsView& view_;
    QListWidget* sidebar_;
    QHBoxLayout* layout_;
    QWidget* detail_ = nullptr;
    SubscriptionToken token_;
};

} // namespace qb
