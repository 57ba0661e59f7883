#include "Quorbelle/UI/Settings/AppIconView.h"

#include "Platform/Qt/PixelHandOff.h"
#include "Quorbelle/UI/Styles.h"
#include "Quorbelle/UI/Symbols.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace qb {

namespace {

// The icon drawn for an application of the simulated desktop: a rounded square in a colour
// of its own with the first letter of its name.
QPixmap generatedIcon(const IconReference& icon, QSize size, double dpr) {
    QPixmap image(size * dpr);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    const int hue = int(std::hash<std::string>{}(icon.seed.empty() ? icon.name : icon.seed) % 360);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, QColor::fromHsv(hue, 110, 240));
    gradient.setColorAt(1, QColor::fromHsv(hue, 170, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    const double radius = std::min(r.width(), r.height()) * 0.22;
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QString letter = QString::fromStdString(icon.name).left(1).toUpper();
    if (!letter.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(std::max(1, int(std::min(r.width(), r.height()) * 0.58)));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, letter);
    }
    return image;
}

} // namespace

AppIconView::AppIconView(std::shared_ptr<ApplicationLocator> applications, std::string bundleID, QWidget* parent)
    : QWidget(parent), applications_(std::move(applications)), icon_{std::move(bundleID)} {}

void AppIconView::setBundleID(std::string bundleID) {
    if (bundleID == icon_.bundleID) return;
    icon_.bundleID = std::move(bundleID);
    update();
}

QPixmap AppIconView::resolve(const IconReference& icon, QSize size, double dpr) {
    if (size.isEmpty()) return {};
    switch (icon.kind) {
    case IconReference::Kind::generated: return generatedIcon(icon, size, dpr);
    case IconReference::Kind::file: {
        QIcon file(QString::fromStdString(icon.name));
        return file.isNull() ? QPixmap() : file.pixmap(size, dpr);
    }
    case IconReference::Kind::themed: {
        QIcon themed = QIcon::fromTheme(QString::fromStdString(icon.name));
        return themed.isNull() ? QPixmap() : themed.pixmap(size, dpr);
    }
    }
    return {};
}

std::shared_ptr<const QImage> AppIconView::image(const IconReference& icon, QSize size, double dpr) {
    // Icons of the few applications on screen, at the few sizes a panel shows them: once
    // this many are kept, they are all let go and looked up again as needed.
    constexpr size_t kKept = 256;
    using Key = std::tuple<int, std::string, std::string, int, int, double>;
    static std::map<Key, std::shared_ptr<const QImage>> kept;
    Key key{int(icon.kind), icon.name, icon.seed, size.width(), size.height(), dpr};
    if (auto it = kept.find(key); it != kept.end()) return it->second;
    const QPixmap pixmap = resolve(icon, size, dpr);
    // A missing icon is not kept: one installed meanwhile shows the next time it is asked for.
    if (pixmap.isNull()) return nullptr;
    // Its own pixels, shared with no pixmap the icon's engine keeps.
    auto picture = std::make_shared<QImage>(pixmap.toImage().copy());
    // Read on the pool's threads once handed over with the drawing that shows it.
    tellPixelsWritten(*picture);
    if (kept.size() >= kKept) kept.clear();
    return kept.emplace(std::move(key), std::move(picture)).first->second;
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    if (applications_) {
        if (auto icon = icon_.icon(*applications_)) {
            QPixmap image = resolve(*icon, size(), devicePixelRatioF());
            if (!image.isNull()) {
                // Stretched to the frame: callers give a square.
                p.drawPixmap(r, image, QRectF(image.rect()));
                return;
            }
        }
    }
    symbols::draw(p, AppIcon::kMissingSymbol, r, styles::secondary(this));
}

} // namespace qb
