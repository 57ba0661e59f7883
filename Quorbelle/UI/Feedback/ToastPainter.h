#pragma once
// Draws the toast: a capsule of glass centred in the panel, hugging a symbol in the accent
// colour and one line of text (shortened when too long); a notice's text wraps instead.
#include "Platform/PanelHost.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace qb {

class ToastState;

struct ToastLayout {
    QRectF capsule;
    QRectF symbol;
    QRectF text;
    QString line;  // the text as drawn: elided to fit one line, or whole where it wraps
    bool wraps = false;
};

// Where the parts of the toast go in a panel of this size.
ToastLayout toastLayout(const ToastState& state, QSizeF panel);
// The panel painter of `ToastState`.
void paintToast(QPainter& painter, const ToastState& state, const PanelEnvironment& environment, QSizeF size);

} // namespace qb
