#pragma once
// The simulated system's settings, as far as this program meets them: the switch for the
// program in the Accessibility list, and the settings pages the program asks to open. On
// the simulated desktop those pages are answered here instead of by this machine's
// handler of addresses.
#include "Platform/Opener.h"
#include "Platform/Sim/SimAccessibility.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qb {

class SimSystemSettings {
public:
    static constexpr const char* kScheme = "x-apple.systempreferences:";

    explicit SimSystemSettings(std::shared_ptr<SimAccessibility> accessibility)
        : accessibility_(std::move(accessibility)) {}

    // The program is switched on in the Accessibility list (whether or not the system still
    // honours it).
    bool accessAllowed() const { return accessibility_->isProcessTrusted(); }
    // Switching the program off removes it from the list, which is also how a grant the
    // system stopped honouring is mended: switched on again, it works.
    void setAccessAllowed(bool on) {
        if (!on) accessibility_->setStaleGrant(false);
        accessibility_->setTrusted(on);
    }

    // Settings pages are addresses of the system settings' own scheme.
    static bool answers(const std::string& url) { return url.rfind(kScheme, 0) == 0; }
    void open(const std::string& url) {
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(mutex_);
            opened_.push_back(url);
            handler = onOpen_;
        }
        if (handler) handler(url);
    }
    std::vector<std::string> opened() const {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    // Runs when a page is opened (the desktop's view shows the settings there).
    void setOnOpen(std::function<void(const std::string&)> handler) {
        std::lock_guard lock(mutex_);
        onOpen_ = std::move(handler);
    }

private:
    std::shared_ptr<SimAccessibility> accessibility_;
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
    std::function<void(const std::string&)> onOpen_;
};

// The opener of a program on the simulated desktop: settings pages go to the simulated
// system, everything else to the machine's own opener.
class SimSystemOpener : public Opener {
public:
    SimSystemOpener(std::shared_ptr<Opener> machine, std::shared_ptr<SimSystemSettings> settings)
        : machine_(std::move(machine)), settings_(std::move(settings)) {}

    bool openURL(const std::string& url) override {
        if (SimSystemSettings::answers(url)) {
            settings_->open(url);
            return true;
        }
        return machine_->openURL(url);
    }
    void revealInFileManager(const std::vector<std::filesystem::path>& items) override {
        machine_->revealInFileManager(items);
    }
    bool openFolder(const std::filesystem::path& folder) override { return machine_->openFolder(folder); }

private:
    std::shared_ptr<Opener> machine_;
    std::shared_ptr<SimSystemSettings> settings_;
};

} // namespace qb
