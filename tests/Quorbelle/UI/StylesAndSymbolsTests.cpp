#include "Quorbelle/UI/Styles.h"
#include "Platform/Qt/QtAppWindows.h"
#include "Quorbelle/Editor/GridEditorWindow.h"
#include "Quorbelle/Onboarding/OnboardingWindow.h"
#include "Quorbelle/Onboarding/UseCaseOnboarding.h"
#include "Quorbelle/Settings/SettingsWindow.h"
#include "Quorbelle/UI/Editor/EditorWindows.h"
#include "Quorbelle/UI/Onboarding/OnboardingLook.h"
#include "Quorbelle/UI/Onboarding/OnboardingWindows.h"
#include "Quorbelle/UI/Settings/AddURLSheetDialog.h"
#include "Quorbelle/UI/Settings/ProjectDetailWidget.h"
#include "Quorbelle/UI/Settings/ProjectsPaneWidget.h"
#include "Quorbelle/UI/Settings/SettingsWindows.h"
#include "Quorbelle/UI/Symbols.h"
#include "Support/AppModelFixture.h"
#include "Support/QtApp.h"
#include "Support/ToolTips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStyle>
#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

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

// The two appearances a desktop may give the program: a light one (the platform's own) and
// a dark one, as a dark desktop theme hands it to Qt (its own pairs of colours readable).
QPalette lightPalette() { return QApplication::style()->standardPalette(); }
QPalette darkPalette() {
    QPalette p;
    const QColor window(50, 50, 52), text(236, 236, 236), base(30, 30, 30), button(60, 60, 62);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(35, 100, 180));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Light, QColor(80, 80, 82));
    p.setColor(QPalette::Midlight, QColor(70, 70, 72));
    p.setColor(QPalette::Mid, QColor(40, 40, 42));
    p.setColor(QPalette::Dark, QColor(30, 30, 32));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

// Sets the application's palette for the life of the value.
class AppPalette {
public:
    explicit AppPalette(const QPalette& palette) : saved_(QApplication::palette()) { QApplication::setPalette(palette); }
    ~AppPalette() { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

// Every coloured and fainter text colour the windows take from the styles reads at 4.5 : 1 on
// the ground it is set over, in either appearance; a colour that reads already is kept.
TEST(Styles, TextColoursReadOnLightAndDarkGrounds) {
    test::ensureQtApp();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppPalette appearance(dark ? darkPalette() : lightPalette());
        QWidget window;
        struct Case {
            const char* name;
            QColor colour;
            QPalette::ColorRole role;
        };
        const Case cases[] = {
            {"secondary", styles::secondary(&window), QPalette::WindowText},
            {"faint secondary", styles::secondary(&window, 0.6), QPalette::WindowText},
            {"onboarding secondary", onboardinglook::secondary(), QPalette::WindowText},
            {"onboarding tertiary", onboardinglook::tertiary(), QPalette::WindowText},
            {"orange", styles::orange(), QPalette::WindowText},
            {"destructive", styles::destructive(), QPalette::WindowText},
            {"destructive button", styles::destructive(), QPalette::ButtonText},
            {"accent", styles::accent(&window), QPalette::WindowText},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QLabel label(&window);
            styles::setTextColour(&label, c.colour, c.role);
            const QColor ground = label.palette().color(styles::groundOf(c.role));
            const QColor ink = label.palette().color(c.role);
            EXPECT_EQ(ink.alpha(), 255);
            EXPECT_GE(styles::contrastRatio(ink, ground), styles::kReadableContrast)
                << ink.name().toStdString() << " on " << ground.name().toStdString();
        }
        // The primary text reads already: it stays as it is.
        QLabel plain(&window);
        const QColor primary = styles::primary(&window);
        styles::setTextColour(&plain, primary);
        EXPECT_EQ(plain.palette().color(QPalette::WindowText), primary);
    }
    // The orange stays an orange, darkened only as far as it must be.
    const QColor onLight = styles::readableOn(styles::orange(), Qt::white);
    EXPECT_GT(onLight.red(), onLight.green());
    EXPECT_GT(onLight.green(), onLight.blue());
    EXPECT_LT(styles::contrastRatio(onLight, Qt::white), styles::kReadableContrast + 0.5);
}

// The colour that lies behind most of a widget's box in the window's picture: its ground.
QColor groundIn(const QImage& image, const QRect& box) {
    QHash<QRgb, int> counts;
    const QRect r = box.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) best = it.key(), most = it.value();
    return QColor::fromRgba(best);
}

// The program's own windows, opened as a user opens them, in both appearances.
class WindowTextContrastTests : public test::DesktopModelFixture {
protected:
    void SetUp() override { test::ensureQtApp(); }
    void open() {
        host = std::make_shared<QtAppWindowHost>();
        teachOnboardingWindows(*host);
        teachSettingsWindow(*host);
        teachGridEditorWindow(*host);
        startModel(host);
    }
    static void settle(QWidget* top) {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (top->layout()) top->layout()->activate();
        }
    }
    // Each text shown in the window, against what is painted behind it: a label's or a check
    // box's text over the ground the window's picture shows there, a push button's over its face.
    static void expectReadable(QWidget* top, const std::string& where) {
        settle(top);
        const QImage image = top->grab().toImage();
        const double scale = image.devicePixelRatio();
        int checked = 0;
        // The part of the widget the window shows (a scroll area's viewport clips its content).
        auto boxOf = [&](QWidget* w) {
            const QRect seen = w->visibleRegion().boundingRect();
            const QRect local(w->mapTo(top, seen.topLeft()), seen.size());
            return QRect(int(local.x() * scale), int(local.y() * scale), int(local.width() * scale),
                         int(local.height() * scale));
        };
        auto expectRatio = [&](QWidget* w, const QString& text, QColor ink, QColor ground) {
            ++checked;
            const double ratio = styles::contrastRatio(styles::over(ink, ground), ground);
            EXPECT_GE(ratio, styles::kReadableContrast)
                << where << ": “" << text.left(60).toStdString() << "” (" << w->metaObject()->className() << ") "
                << ink.name(QColor::HexArgb).toStdString() << " on " << ground.name().toStdString();
        };
        for (QLabel* label : top->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->isVisibleTo(top) || !label->isEnabled()) continue;
            if (label->visibleRegion().isEmpty()) continue;
            expectRatio(label, label->text(), label->palette().color(label->foregroundRole()),
                        groundIn(image, boxOf(label)));
        }
        for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
            if (button->text().isEmpty() || !button->isVisibleTo(top) || !button->isEnabled()) continue;
            if (button->visibleRegion().isEmpty()) continue;
            const bool boxed = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
            const QPalette& p = button->palette();
            if (boxed) expectRatio(button, button->text(), p.color(QPalette::WindowText), groundIn(image, boxOf(button)));
            else expectRatio(button, button->text(), p.color(QPalette::ButtonText), p.color(QPalette::Button));
        }
        EXPECT_GT(checked, 0) << where;
    }

    std::shared_ptr<QtAppWindowHost> host;
};

TEST_F(WindowTextContrastTests, EveryTextOfTheWindowsReadsInBothAppearances) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppPalette appearance(dark ? darkPalette() : lightPalette());
        open();
        // A rule for a monitor that is not connected, and a project with a web page.
        model->addRule(*desktop->workspace->application(kMail), model->displays->at(0), 0);
        ASSERT_FALSE(model->rules().rules().empty());
        AppRule away = model->rules().rules().front();
        away.monitorID = "unplugged-monitor";
        model->rules().upsert(away);
        Project project = Project::make(
            *uuids, "Writing",
            {ProjectItem::make(*uuids, ProjectItem::Kind::url, "com.apple.Safari", "Safari", std::nullopt, std::nullopt,
                               std::string("https://example.org/notes"), std::nullopt, model->defaultPlacement(0))});
        model->projects().upsert(project);

        // The permission window with its hint.
        model->onboarding().show();
        auto* permission = dynamic_cast<QtAppWindow*>(model->onboarding().window().get());
        ASSERT_NE(permission, nullptr);
        expectReadable(permission->widget(), "permission window");

        model->settings().show();
        auto* settings = dynamic_cast<QtAppWindow*>(model->settings().window());
        ASSERT_NE(settings, nullptr);
        for (Pane pane : panes::allCases()) {
            model->settings().view()->select(pane);
            expectReadable(settings->widget(), panes::title(pane));
        }

        // The Add Web Page sheet, with a refusal shown.
        model->settings().view()->select(Pane::projects);
        settle(settings->widget());
        auto* projects = settings->widget()->findChild<ProjectsPaneWidget*>();
        ASSERT_NE(projects, nullptr);
        projects->pane().select(project.id);
        settle(settings->widget());
        projects->detail()->addWebPageButton()->click();
        AddURLSheetDialog* sheet = projects->sheet();
        ASSERT_NE(sheet, nullptr);
        sheet->addressField()->setText(QStringLiteral("example.org"));
        expectReadable(sheet, "web page sheet");
        sheet->reject();
        settings->widget()->close();
        permission->widget()->close();

        model->gridEditor().show(model->displays->at(0));
        auto* editor = dynamic_cast<QtAppWindow*>(model->gridEditor().window());
        ASSERT_NE(editor, nullptr);
        expectReadable(editor->widget(), "grid editor");
        editor->widget()->close();
        model->useCaseSetup().show(true);
        auto* setUp = dynamic_cast<QtAppWindow*>(model->useCaseSetup().window().get());
        ASSERT_NE(setUp, nullptr);
        expectReadable(setUp->widget(), "set-up window");
        setUp->widget()->close();
        model.reset();
        host.reset();
    }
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
