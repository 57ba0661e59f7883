#include "Quorbelle/UI/LocalKeyRouter.h"

#include "Platform/Support/ThreadHandOff.h"
#include "Quorbelle/UI/QtKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qb {

LocalKeyRouter::LocalKeyRouter(std::shared_ptr<BasicInputEvents> events, KeyTaker keyPanelTakes, QObject* parent)
    : QObject(parent), events_(std::move(events)), keyPanelTakes_(std::move(keyPanelTakes)) {
    qApp->installEventFilter(this);
}

LocalKeyRouter::~LocalKeyRouter() {
    if (qApp) qApp->removeEventFilter(this);
}

bool LocalKeyRouter::eventFilter(QObject* watched, QEvent* event) {
    // Every event passes here first, those posted from other threads too.
    takeOverPosted();
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // Qt offers an unaccepted key to each parent in turn, through this filter each time:
    // only its first receiver, the focus widget (or the window without one), counts.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus : !widget->isWindow()) return false;
    if (widget->window()->property(kRoutesOwnKeys).toBool()) return false;
    auto key = qtkeys::keyEvent(*static_cast<QKeyEvent*>(event));
    if (!key) return false;
    return route(key->keyCode, key->modifierFlags);
}

bool LocalKeyRouter::route(uint32_t keyCode, uint64_t modifierFlags) {
    if (keyPanelTakes_ && keyPanelTakes_(keyCode, modifierFlags)) return true;
    return events_->deliverLocal(InputEvent::keyDown(keyCode, modifierFlags));
}

} // namespace qb
