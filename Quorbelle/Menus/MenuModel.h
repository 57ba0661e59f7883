#pragma once
// A menu as plain values: what each item shows and what choosing it does. Menus are computed
// from the model whenever they are needed and handed to a toolkit adapter (or, in tests,
// read and chosen directly); nothing here knows about drawing.
#include "Quorbelle/KeyCombo.h"
#include "Quorbelle/PlatformWords.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct MenuItem {
    enum class Kind {
        button,     // a plain item
        text,       // a line that cannot be chosen
        separator,  // a divider
        toggle,     // shows a check mark while on; choosing it proposes the opposite
        section,    // a group set apart by separators, with an optional header line
        submenu,    // an item with items of its own
    };

    Kind kind = Kind::button;
    // The title; a section's header (empty: a section without header).
    std::string title;
    bool enabled = true;
    bool checked = false;               // toggles only
    std::optional<KeyCombo> key;        // shown beside the title; never bound by the menu
    std::string keyText;                // the key as the session names it (see `nameKeys`)
    // A line that may be long (a result naming a project): shortened where shown, with the
    // whole title as its tooltip.
    bool elides = false;
    std::function<void()> action;       // buttons
    std::function<void(bool)> toggled;  // toggles: called with the proposed value
    std::vector<MenuItem> items;        // sections and submenus

    static MenuItem button(std::string title, std::function<void()> action, std::optional<KeyCombo> key = std::nullopt,
                           bool enabled = true);
    static MenuItem text(std::string title);
    static MenuItem separator();
    static MenuItem toggle(std::string title, bool checked, std::function<void(bool)> toggled);
    static MenuItem section(std::string header, std::vector<MenuItem> items);
    static MenuItem submenu(std::string title, std::vector<MenuItem> items);

    // Same look: every field but the callbacks, so that a recomputed menu can be compared
    // with the one shown.
    bool operator==(const MenuItem& other) const;

    // What choosing the item does: a button's action, a toggle's callback with the opposite
    // of its check mark. Nothing for disabled items and items that cannot be chosen.
    void choose() const;
};

using Menu = std::vector<MenuItem>;

// The item reached by a path of titles, each step looking into submenus by title; sections
// are looked through as if their items stood in the enclosing menu. None when any step fails.
const MenuItem* findMenuItem(const Menu& menu, const std::vector<std::string>& path);

// Names every item's key as the session's words have it, submenus and sections included.
void nameKeys(Menu& menu, const PlatformWords& words);

// The items as a menu shows them, sections flattened: a section becomes a separator (none at
// the very start), its header as a disabled text line, then its items; a separator follows
// it unless the menu ends there. Adapters draw this list.
Menu flattenSections(const Menu& menu);

} // namespace qb
