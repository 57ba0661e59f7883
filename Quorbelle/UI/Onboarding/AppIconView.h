#pragma once
// PROVISIONAL: the application's icon in the review rows, until the shared application
// icon view is available.
#include <QWidget>

#include <string>

namespace qb {

QWidget* makeAppIconView(const std::string& bundleID, int side, QWidget* parent);

} // namespace qb
