#include "Quorbelle/HotKeyCenter.h"

#include "Quorbelle/ShortcutStore.h"
#include "WindowCore/Logger.h"

namespace qb {

HotKeyCenter::HotKeyCenter(std::shared_ptr<GlobalHotKeys> system, PlatformWords words)
    : system_(std::move(system)), words_(words) {}

void HotKeyCenter::installHandler() {
    if (handlerInstalled_) return;
    std::weak_ptr<HotKeyCenter*> weak = self_;
    // The signature is not compared: only this program registers through the handler.
    handlerInstalled_ = system_->installHandler([weak](HotKeyID id) {
        if (auto self = weak.lock()) (*self)->handle(id.id);
    });
}

void HotKeyCenter::unregisterAll() {
    for (auto& [id, handle] : refs_) system_->unregisterHotKey(handle);
    refs_.clear();
    combos_.clear();
    actions_.clear();
}

void HotKeyCenter::registerAll(const ShortcutStore& store, const std::vector<Extra>& extras) {
    unregisterAll();
    failed_.clear();
    extras_.clear();

    for (size_t i = 0; i < extras.size(); ++i) {
        const auto& [combo, callback] = extras[i];
        uint32_t id = kProjectHotKeyBase + uint32_t(i);
        auto r = system_->registerHotKey(combo.keyCode, combo.modifiers, {kHotKeySignature, id});
        if (r.status == 0 && r.handle) {
            refs_[id] = *r.handle;
            combos_[id] = combo;
            extras_[id] = callback;
        } else {
            log::error("hotkey " + words_.combo(combo) + " for a project refused");
        }
    }

    for (auto action : shortcutaction::allCases) {
        auto combo = store.effectiveCombo(action);
        if (!combo) continue;
        if (auto refusal = registerAction(action, *combo)) {
            failed_.push_back(action);
            log::error("hotkey " + words_.combo(*combo) + " for " + shortcutaction::rawValue(action) + " refused (" +
                       std::to_string(*refusal) + ")");
        }
    }
}

std::optional<int> HotKeyCenter::registerAction(ShortcutAction action, const KeyCombo& combo) {
    uint32_t id = shortcutaction::hotKeyNumber(action);
    auto r = system_->registerHotKey(combo.keyCode, combo.modifiers, {kHotKeySignature, id});
    if (r.status != 0 || !r.handle) return r.status;
    refs_[id] = *r.handle;
    combos_[id] = combo;
    actions_[id] = action;
    return std::nullopt;
}

std::vector<ShortcutAction> HotKeyCenter::retryFailed(const ShortcutStore& store) {
    std::vector<ShortcutAction> taken, still;
    for (auto action : failed_) {
        auto combo = store.effectiveCombo(action);
        if (!combo) continue;  // cleared since: nothing to ask for
        if (!registerAction(action, *combo)) {
            taken.push_back(action);
            log::info("hotkey " + words_.combo(*combo) + " for " + shortcutaction::rawValue(action) + " taken now");
        } else {
            still.push_back(action);
        }
    }
    failed_ = std::move(still);
    return taken;
}

std::optional<std::string> HotKeyCenter::holder(const KeyCombo& combo) {
    for (const auto& [id, held] : combos_)
        if (held == combo) return std::nullopt;  // ours: the recorder names our own holders
    if (system_->probe(combo.keyCode, combo.modifiers) != kHotKeyExistsErr) return std::nullopt;
    return std::string(system_->holderName());
}

void HotKeyCenter::handle(uint32_t id) {
    // What the action logs is written once it returns, after the requests it made (a move)
    // have gone out.
    log::Hold hold;
    if (auto it = extras_.find(id); it != extras_.end()) {
        auto callback = it->second;  // the callback may register everything again
        if (callback) callback();
        return;
    }
    if (auto it = actions_.find(id); it != actions_.end()) {
        auto action = it->second;
        if (onPress) onPress(action);
    }
}

} // namespace qb
