#pragma once
// The desktop's motion preference on this platform: the toolkit setting
// "gtk-enable-animations" in the user's GTK 3 and GTK 4 settings files. Animations
// switched off there count as Reduce Motion. There is no Reduce Transparency here.
#include "Platform/UIPreferences.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class LinuxUIPreferences : public UIPreferences {
public:
    // The settings files in the order read (later ones win); by default those under
    // $XDG_CONFIG_HOME (else ~/.config).
    LinuxUIPreferences();
    explicit LinuxUIPreferences(std::vector<std::filesystem::path> settingsFiles);

    bool reduceMotion() override;
    // This desktop has no such setting.
    bool reduceTransparency() override { return false; }
    // Without a toolkit to ask: the usual blue. The Qt layer answers its palette's highlight.
    Color accentColor() override { return Color{0.0, 0.478, 1.0, 1.0}; }

    // The value of "gtk-enable-animations" in the [Settings] group of a settings file's
    // text; none when the file does not set it.
    static std::optional<bool> animationsEnabled(const std::string& iniText);

private:
    std::vector<std::filesystem::path> files_;
};

} // namespace qb
