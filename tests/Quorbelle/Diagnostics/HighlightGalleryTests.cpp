// The highlight gallery rendered offscreen: its size, a lit middle zone in every tile, the
// light last tile, the colour it follows, and the user's look put back and stored.
#include "Platform/Sim/SimUIPreferences.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Quorbelle/UI/Diagnostics/HighlightGallery.h"
#include "Support/LogCapture.h"
#include "Support/QtApp.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace qb {
namespace {

using Style = HighlightSettings::Style;

class HighlightGalleryTests : public test::LogCaptureTest {
protected:
    HighlightGalleryTests() { test::ensureQtApp(); }

    // The mean colour of a box of the column (pixels).
    static QColor mean(const QImage& image, QRect box) {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                QColor c = image.pixelColor(x, y);
                r += c.redF(), g += c.greenF(), b += c.blueF(), ++n;
            }
        return QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
    }
    // A band just inside the left edge of a zone of tile i (column pixels), and the same
    // band of the quiet zone to its left.
    static QRect litBand(int tile) { return QRect(224, tile * 240 + 80, 14, 80); }
    static QRect quietBand(int tile) { return QRect(4, tile * 240 + 80, 14, 80); }

    QImage writeAndRead(const std::string& name) {
        std::string path = (std::filesystem::path(dir.path().toStdString()) / name).string();
        gallery::writeHighlightGallery(settings, path);
        return QImage(QString::fromStdString(path));
    }

    QTemporaryDir dir;
    std::shared_ptr<SimUserDefaults> defaults = std::make_shared<SimUserDefaults>();
    std::shared_ptr<SimUIPreferences> preferences = std::make_shared<SimUIPreferences>();
    HighlightSettings settings{defaults, preferences};
};

TEST_F(HighlightGalleryTests, TheColumnHoldsFiveTilesEachWithALitMiddleZone) {
    QImage column = writeAndRead("gallery.png");
    ASSERT_FALSE(column.isNull());
    EXPECT_EQ(column.size(), QSize(960, 1200));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QColor lit = mean(column, litBand(i)), quiet = mean(column, quietBand(i));
        // The accent is blue: the lit zone's edge is bluer than the background beside it.
        double blueness = (lit.blueF() - lit.redF()) - (quiet.blueF() - quiet.redF());
        EXPECT_GT(blueness, 0.1) << lit.name().toStdString() << " vs " << quiet.name().toStdString();
    }
    // The last tile is light, the others dark.
    for (int i = 0; i < 4; ++i) EXPECT_LT(column.pixelColor(110, i * 240 + 120).lightnessF(), 0.4) << i;
    EXPECT_GT(column.pixelColor(110, 4 * 240 + 120).lightnessF(), 0.8);
    // Each tile was rendered at twice its size.
    auto tiles = gallery::highlightGallery(settings);
    ASSERT_EQ(tiles.size(), 5u);
    for (const auto& t : tiles) EXPECT_EQ(t.size(), QSize(1920, 480));
}

TEST_F(HighlightGalleryTests, TheLitZoneTakesTheAccentOrTheChosenColour) {
    struct Case {
        const char* name;
        bool useAccent;
        Color accent;
        int strongest;  // 0 red, 1 green, 2 blue
    } cases[] = {
        {"green accent", true, Color{0.1, 0.9, 0.1, 1}, 1},
        {"custom red over a green accent", false, Color{0.1, 0.9, 0.1, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preferences->accent = c.accent;
        auto v = settings.v.get();
        v.useAccent = c.useAccent;
        v.red = 1, v.green = 0.1, v.blue = 0.1;
        settings.v = v;
        QImage column = writeAndRead(std::string(c.name) + ".png");
        for (int i = 0; i < 5; ++i) {
            QColor lit = mean(column, litBand(i)), quiet = mean(column, quietBand(i));
            double gain[3] = {lit.redF() - quiet.redF(), lit.greenF() - quiet.greenF(), lit.blueF() - quiet.blueF()};
            int best = int(std::max_element(gain, gain + 3) - gain);
            EXPECT_EQ(best, c.strongest) << "tile " << i;
        }
    }
}

TEST_F(HighlightGalleryTests, TheUsersOwnLookIsStoredAgainAfterward) {
    auto mine = HighlightSettings::preset(Style::soft);
    mine.burn = 0.37;
    mine.fringe = 0.12;
    mine.bloom = !mine.bloom;
    mine.linePixels = 2;
    settings.v = mine;
    settings.save();
    defaults->clearWrites();
    writeAndRead("gallery.png");
    EXPECT_EQ(settings.v.get(), mine);
    auto stored = defaults->object(HighlightSettings::kKey);
    ASSERT_TRUE(stored);
    auto data = std::get_if<DefaultsData>(&stored->v);
    ASSERT_TRUE(data);
    EXPECT_EQ(HighlightSettings::decode(data->bytes), mine);
    // Every tile saved its style on the way.
    EXPECT_GE(defaults->writes().size(), 6u);
}

TEST_F(HighlightGalleryTests, APathInAMissingFolderWritesNothingLogsNothingAndRestores) {
    auto mine = HighlightSettings::preset(Style::crisp);
    mine.depth = 0.42;
    settings.v = mine;
    std::string path = (std::filesystem::path(dir.path().toStdString()) / "missing" / "gallery.png").string();
    gallery::writeHighlightGallery(settings, path);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));
    EXPECT_EQ(settings.v.get(), mine);
    EXPECT_TRUE(logs.texts().empty());
}

TEST_F(HighlightGalleryTests, AFileAlreadyThereIsReplaced) {
    std::string path = (std::filesystem::path(dir.path().toStdString()) / "gallery.png").string();
    QImage(10, 10, QImage::Format_ARGB32).save(QString::fromStdString(path), "PNG");
    gallery::writeHighlightGallery(settings, path);
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(960, 1200));
}

TEST_F(HighlightGalleryTests, CaptionsNameTheStyles) {
    EXPECT_EQ(gallery::caption(Style::cinematic, false), "Cinematic");
    EXPECT_EQ(gallery::caption(Style::soft, false), "Soft");
    EXPECT_EQ(gallery::caption(Style::crisp, false), "Crisp");
    EXPECT_EQ(gallery::caption(Style::solid, false), "Solid");
    EXPECT_EQ(gallery::caption(Style::cinematic, true), "Cinematic · light");
}

} // namespace
} // namespace qb
