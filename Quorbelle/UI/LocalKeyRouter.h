#pragma once
// The keys typed into this program's own windows (the settings window, the panels on a real
// desktop) reach it through Qt, not through the window server's event stream: this filter
// hands each key press, once, to the local input monitors before its widget sees it, and
// drops the press when a monitor swallows it (Escape ending the arrange panel, a shortcut
// recorder taking the combination). A window that routes its keys itself (the view of the
// simulated desktop) carries the property `kRoutesOwnKeys` and is left alone.
#include "Platform/Support/BasicInputEvents.h"

#include <QObject>

#include <functional>
#include <memory>

namespace qb {

// A window with this property set to true routes the keys typed into it itself.
inline constexpr const char* kRoutesOwnKeys = "quorbelleRoutesOwnKeys";

class LocalKeyRouter : public QObject {
public:
    // Filters the whole application's events while it lives.
    // `keyPanelTakes`, when given, is offered each key before the monitors (the key panel's
    // content, as on the simulated desktop); true when it took the key.
    using KeyTaker = std::function<bool(uint32_t keyCode, uint64_t modifierFlags)>;
    explicit LocalKeyRouter(std::shared_ptr<BasicInputEvents> events, KeyTaker keyPanelTakes = nullptr,
                            QObject* parent = nullptr);
    ~LocalKeyRouter() override;
    // Hands a key press to the key panel, then to the local monitors; true when one took it.
    // Also for the keys the window server hands this program while it holds the keyboard.
    bool route(uint32_t keyCode, uint64_t modifierFlags);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<BasicInputEvents> events_;
    KeyTaker keyPanelTakes_;
};

} // namespace qb
