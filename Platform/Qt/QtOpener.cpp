#include "Platform/Qt/QtOpener.h"

#include "Platform/Linux/DesktopEntries.h"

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
    // Qt hands a folder to the desktop's opener program and counts its start as success,
    // even when no program takes folders: ask first whether one does.
    if (!desktop::defaultEntryForType("inode/directory")) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

} // namespace qb
