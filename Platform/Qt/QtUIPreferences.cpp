#include "Platform/Qt/QtUIPreferences.h"

#include <QGuiApplication>
#include <QPalette>

namespace qb {

Color QtUIPreferences::accentColor() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return LinuxUIPreferences::accentColor();
    const QColor c = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    return Color{c.redF(), c.greenF(), c.blueF(), 1.0};
}

} // namespace qb
