#include "Platform/Sim/SimApplicationLocator.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Quorbelle/UI/SimulatedDesktop.h"
#include "Quorbelle/Settings/AppIcon.h"
#include "Quorbelle/UI/Settings/AppIconView.h"
#include "Quorbelle/UI/Styles.h"
#include "Support/QtApp.h"

#include <QIcon>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(AppIcon, TheInstalledApplicationsIconElseNone) {
    SimApplicationLocator apps;
    apps.install("com.apple.Notes", "Notes");
    EXPECT_EQ(AppIcon{"com.apple.Notes"}.icon(apps),
              (IconReference{IconReference::Kind::generated, "Notes", "com.apple.Notes"}));
    EXPECT_EQ(applicationDisplayName(apps, "com.apple.Notes"), "Notes");
    EXPECT_FALSE(AppIcon{"com.example.Missing"}.icon(apps));
    EXPECT_FALSE(applicationDisplayName(apps, "com.example.Missing"));
    EXPECT_FALSE(AppIcon{""}.icon(apps));
}

TEST(AppIcon, TheSimulatedDesktopsApplicationsAreInstalledUnderTheirNames) {
    auto desktop = makeSimulatedDesktop(std::make_shared<SimRunLoop>());
    AppServices services;
    desktop->fill(services);
    ASSERT_EQ(services.applications, desktop->applications);
    EXPECT_EQ(applicationDisplayName(*services.applications, "com.apple.Safari"), "Safari");
    EXPECT_EQ(AppIcon{"com.apple.mail"}.icon(*services.applications)->name, "Mail");
    EXPECT_FALSE(makeSimulatedDesktop(std::make_shared<SimRunLoop>(), true)->applications->isInstalled("com.apple.Safari"));
}

// Counts the pixels of the view's image that are close to the colour.
int pixelsNear(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12 &&
                std::abs(c.blue() - colour.blue()) < 12)
                ++n;
        }
    return n;
}

TEST(AppIconView, FallsBackToTheDashedSymbolOnceTheApplicationIsRemoved) {
    test::ensureQtApp();
    auto apps = std::make_shared<SimApplicationLocator>();
    apps->install("com.apple.Notes", "Notes");
    AppIconView view(apps, "com.apple.Notes");
    view.resize(28, 28);

    const QImage installed = view.grab().toImage();
    // The generated icon fills the square; its centre carries the white letter and its
    // corners stay clear, so look just inside the left edge, half-way down.
    const QColor body = installed.pixelColor(3, 14);
    EXPECT_GT(body.alpha(), 200);
    const QImage expected = AppIconView::resolve(*AppIcon{"com.apple.Notes"}.icon(*apps), {28, 28}).toImage();
    EXPECT_EQ(installed.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(3, 14),
              expected.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(3, 14));

    // Removed while shown: the next painting asks again and draws the symbol instead.
    apps->uninstall("com.apple.Notes");
    const QImage removed = view.grab().toImage();
    EXPECT_EQ(pixelsNear(removed, body), 0);
    const QImage symbol = [&] {
        QWidget blank;
        blank.resize(28, 28);
        return blank.grab().toImage();
    }();
    // The dashed outline differs from the blank background somewhere along its edge.
    EXPECT_NE(removed, symbol);
}

TEST(AppIconView, ResolvesEveryKindOfReference) {
    test::ensureQtApp();
    EXPECT_FALSE(AppIconView::resolve({IconReference::Kind::generated, "Mail", "com.apple.mail"}, {20, 20}).isNull());
    EXPECT_TRUE(AppIconView::resolve({IconReference::Kind::file, "/nonexistent/icon.png", {}}, {20, 20}).isNull());
    EXPECT_TRUE(AppIconView::resolve({IconReference::Kind::themed, "no-such-icon-anywhere", {}}, {20, 20}).isNull());
    EXPECT_TRUE(AppIconView::resolve({IconReference::Kind::generated, "Mail", {}}, {0, 0}).isNull());
}

// An icon file that appears while the program runs (an application installed meanwhile) is
// shown the next time its picture is asked for; the one found is then kept.
TEST(AppIconView, AnIconMissingWhenFirstAskedForIsShownOnceItsFileAppears) {
    test::ensureQtApp();
    char dir[] = "/tmp/qb-icons-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::filesystem::path file = std::filesystem::path(dir) / "org.example.Later.svg";
    const IconReference icon{IconReference::Kind::file, file.string(), {}};
    EXPECT_EQ(AppIconView::image(icon, {32, 32}), nullptr);
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                           "<rect width=\"48\" height=\"48\" fill=\"#0000ff\"/></svg>";
    const auto image = AppIconView::image(icon, {32, 32});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelColor(16, 16), QColor(0, 0, 255));
    EXPECT_EQ(AppIconView::image(icon, {32, 32}), image);
    std::filesystem::remove_all(dir);
}

// Desktop entries name icons of the theme, which most applications ship only as scalable
// images: those are drawn, from the theme and from a file alike.
TEST(AppIconView, ScalableImagesOfTheIconThemeAreDrawn) {
    test::ensureQtApp();
    char dir[] = "/tmp/qb-icons-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::filesystem::path root(dir);
    const auto apps = root / "QbTestTheme" / "scalable" / "apps";
    std::filesystem::create_directories(apps);
    std::ofstream(root / "QbTestTheme" / "index.theme")
        << "[Icon Theme]\nName=QbTestTheme\nDirectories=scalable/apps\n\n"
           "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n";
    std::ofstream(apps / "org.example.Scalable.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
           "<rect width=\"48\" height=\"48\" fill=\"#ff0000\"/></svg>";
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({QString::fromStdString(root.string())});
    QIcon::setThemeName("QbTestTheme");
    for (const IconReference& icon : {IconReference{IconReference::Kind::themed, "org.example.Scalable", {}},
                                      IconReference{IconReference::Kind::file, (apps / "org.example.Scalable.svg").string(), {}}}) {
        SCOPED_TRACE(icon.name);
        const QImage image = AppIconView::resolve(icon, {32, 32}).toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelColor(16, 16), QColor(255, 0, 0));
    }
    QIcon::setThemeName(theme);
    QIcon::setThemeSearchPaths(paths);
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace qb
