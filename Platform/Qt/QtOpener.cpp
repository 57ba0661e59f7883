#include "Platform/Qt/QtOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace qb {

bool QtOpener::openURL(const std::string& url) {
    QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(address);
}

void QtOpener::revealInFileManager(const std::vector<std::filesystem::path>& items) {
    if (items.empty()) return;
    openFolder(items.front().parent_path());
}

bool QtOpener::openFolder(const std::filesystem::path& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

} // namespace qb
