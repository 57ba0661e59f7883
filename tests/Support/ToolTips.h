#pragma once
// What a tooltip shows, read the way Qt reads it: as rich text when Qt guesses rich text
// from it, else as written.
#include <QString>
#include <QTextDocument>

namespace qb::test {

inline QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace qb::test
