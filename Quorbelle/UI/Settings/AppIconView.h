#pragma once
// Paints an `AppIcon` stretched to the square its caller gives it: the application's icon,
// or the dashed application symbol in the secondary shade when it cannot be found. The
// icon is looked up again at every painting.
#include "Platform/ApplicationLocator.h"
#include "Quorbelle/Settings/AppIcon.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

namespace qb {

class AppIconView : public QWidget {
    Q_OBJECT
public:
    AppIconView(std::shared_ptr<ApplicationLocator> applications, std::string bundleID, QWidget* parent = nullptr);
    void setBundleID(std::string bundleID);
    const std::string& bundleID() const { return icon_.bundleID; }

    // The pixels of an icon reference at the size; a null pixmap when it cannot be
    // resolved (a missing file or a name the icon theme lacks).
    static QPixmap resolve(const IconReference& icon, QSize size, double devicePixelRatio = 1);
    // The same as a picture that other threads may read (drawing a panel on the pool), made
    // and kept here on the interface's thread, which alone may call this: the icons of a
    // panel drawn again are not looked up again. Null when the icon cannot be resolved.
    static std::shared_ptr<const QImage> image(const IconReference& icon, QSize size, double devicePixelRatio = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<ApplicationLocator> applications_;
    AppIcon icon_;
};

} // namespace qb
