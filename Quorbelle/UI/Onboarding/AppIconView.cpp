#include "Quorbelle/UI/Onboarding/AppIconView.h"

#include "Quorbelle/UI/Onboarding/OnboardingLook.h"
#include "Quorbelle/UI/Symbols.h"

namespace qb {

QWidget* makeAppIconView(const std::string& bundleID, int side, QWidget* parent) {
    auto* icon = new SymbolView("app.dashed", side, onboardinglook::secondary(), parent);
    icon->setObjectName(QString::fromStdString(bundleID));
    return icon;
}

} // namespace qb
