#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/Symbols.h"
#include "Support/QtApp.h"
#include "Support/ToolTips.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(Styles, BoldSpansEscapeBeforeTheyBold) {
    struct Case {
        const char* text;
        const char* html;
    };
    const Case cases[] = {
        {"Split the screen into **blocks**.", "Split the screen into <b>blocks</b>."},
        {"**⇧-click** or **⌘-click** to add", "<b>⇧-click</b> or <b>⌘-click</b> to add"},
        {"<i>a</i> & **<b>**", "&lt;i&gt;a&lt;/i&gt; &amp; <b>&lt;b&gt;</b>"},
        {"no markers", "no markers"},
        {"an **unpaired marker", "an **unpaired marker"},
    };
    for (const auto& c : cases) EXPECT_EQ(styles::boldSpans(c.text).toStdString(), c.html) << c.text;
}

// A name is shown as written in its tooltip, whatever markup it holds.
TEST(Styles, PlainToolTipsShowTheTextAsWritten) {
    const QString names[] = {
        QStringLiteral("<b>x</b>"),
        QStringLiteral("<img src=\"/etc/passwd\">"),
        QStringLiteral("<qt>Desk</qt> & Co"),
        QStringLiteral("two  spaces"),
        QStringLiteral("Desk"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(test::shownToolTip(styles::plainToolTip(name)), name);
    }
    EXPECT_TRUE(styles::plainToolTip(QString()).isEmpty());
    // What the check reads: a tag at the start makes Qt draw markup.
    EXPECT_EQ(test::shownToolTip(QStringLiteral("<b>x</b>")), "x");
}

int opaquePixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

TEST(Symbols, EveryNameTheWindowsUseIsDrawn) {
    test::ensureQtApp();
    const char* used[] = {"app.dashed",        "gearshape",        "square.grid.3x2",
                          "display.2",         "square.stack.3d.up", "app.badge.checkmark",
                          "rectangle.3.group", "keyboard",         "square.split.2x2",
                          "rectangle.stack",   "arrow.right",      "checkmark.circle.fill",
                          "arrow.left.and.right", "arrow.up.and.down", "plus.rectangle.on.rectangle",
                          "arrow.triangle.2.circlepath", "arrow.up", "arrow.down", "trash",
                          "square.grid.3x2.fill", "arrow.uturn.backward"};
    for (const char* name : used) {
        EXPECT_TRUE(symbols::known(name)) << name;
        const QImage image = symbols::pixmap(name, 24, Qt::black).toImage();
        // Something is drawn, and not a filled square.
        const int n = opaquePixels(image);
        EXPECT_GT(n, 20) << name;
        EXPECT_LT(n, 24 * 24 * 3 / 4) << name;
    }
    QImage blank(24, 24, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QPainter p(&blank);
    EXPECT_FALSE(symbols::draw(p, "no.such.symbol", QRectF(0, 0, 24, 24), Qt::black));
    p.end();
    EXPECT_EQ(opaquePixels(blank), 0);
}

} // namespace
} // namespace qb
