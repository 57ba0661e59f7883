#include "Quorbelle/UI/Onboarding/OnboardingWindows.h"

#include "Platform/Qt/QtAppWindows.h"
#include "Quorbelle/UI/Onboarding/PermissionWidget.h"
#include "Quorbelle/UI/Onboarding/UseCaseWidget.h"

namespace qb {

void teachOnboardingWindows(QtAppWindowHost& host) {
    host.teach<PermissionView>([](const std::shared_ptr<PermissionView>& view) { return new PermissionWidget(view); });
    host.teach<UseCaseView>([](const std::shared_ptr<UseCaseView>& view) { return new UseCaseWidget(view); });
}

} // namespace qb
