#pragma once
// Teaches the window host the widgets of the onboarding windows' contents.
namespace qb {

class QtAppWindowHost;

void teachOnboardingWindows(QtAppWindowHost& host);

} // namespace qb
