#include "Quorbelle/Menus/MenuModel.h"
#include "WindowCore/ShownName.h"

#include <utility>

namespace qb {

MenuItem MenuItem::button(std::string title, std::function<void()> action, std::optional<KeyCombo> key, bool enabled) {
    MenuItem item;
    item.kind = Kind::button;
    item.title = shownName(title);
    item.action = std::move(action);
    item.key = key;
    item.enabled = enabled;
    return item;
}

MenuItem MenuItem::text(std::string title) {
    MenuItem item;
    item.kind = Kind::text;
    item.title = shownName(title);
    item.enabled = false;
    return item;
}

MenuItem MenuItem::separator() {
    MenuItem item;
    item.kind = Kind::separator;
    item.enabled = false;
    return item;
}

MenuItem MenuItem::toggle(std::string title, bool checked, std::function<void(bool)> toggled) {
    MenuItem item;
    item.kind = Kind::toggle;
    item.title = shownName(title);
    item.checked = checked;
    item.toggled = std::move(toggled);
    return item;
}

MenuItem MenuItem::section(std::string header, std::vector<MenuItem> items) {
    MenuItem item;
    item.kind = Kind::section;
    item.title = shownName(header);
    item.items = std::move(items);
    return item;
}

MenuItem MenuItem::submenu(std::string title, std::vector<MenuItem> items) {
    MenuItem item;
    item.kind = Kind::submenu;
    item.title = shownName(title);
    item.items = std::move(items);
    return item;
}

bool MenuItem::operator==(const MenuItem& other) const {
    return kind == other.kind && title == other.title && enabled == other.enabled && checked == other.checked &&
           key == other.key && keyText == other.keyText && elides == other.elides && items == other.items;
}

void nameKeys(Menu& menu, const PlatformWords& words) {
    for (MenuItem& item : menu) {
        item.keyText = item.key ? words.combo(*item.key) : std::string();
        nameKeys(item.items, words);
    }
}

void MenuItem::choose() const {
    if (!enabled) return;
    if (kind == Kind::button && action) action();
    else if (kind == Kind::toggle && toggled) toggled(!checked);
}

namespace {

const MenuItem* findIn(const Menu& menu, const std::string& title) {
    for (const MenuItem& item : menu) {
        if (item.kind == MenuItem::Kind::section) {
            if (const MenuItem* found = findIn(item.items, title)) return found;
        } else if (item.kind != MenuItem::Kind::separator && item.title == title) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

const MenuItem* findMenuItem(const Menu& menu, const std::vector<std::string>& path) {
    const Menu* level = &menu;
    const MenuItem* found = nullptr;
    for (const std::string& title : path) {
        if (!level) return nullptr;
        found = findIn(*level, title);
        if (!found) return nullptr;
        level = found->kind == MenuItem::Kind::submenu ? &found->items : nullptr;
    }
    return found;
}

Menu flattenSections(const Menu& menu) {
    Menu out;
    auto endsWithSeparator = [&out] { return !out.empty() && out.back().kind == MenuItem::Kind::separator; };
    for (size_t i = 0; i < menu.size(); ++i) {
        const MenuItem& item = menu[i];
        if (item.kind != MenuItem::Kind::section) {
            // Two dividers in a row (a section's own and an explicit one) show as one.
            if (item.kind == MenuItem::Kind::separator && (out.empty() || endsWithSeparator())) continue;
            out.push_back(item);
            continue;
        }
        if (!out.empty() && !endsWithSeparator()) out.push_back(MenuItem::separator());
        if (!item.title.empty()) {
            MenuItem header = MenuItem::text(item.title);
            header.elides = item.elides;  // a header naming a monitor is shortened as its items are
            out.push_back(std::move(header));
        }
        for (const MenuItem& inner : flattenSections(item.items)) out.push_back(inner);
        if (i + 1 < menu.size()) out.push_back(MenuItem::separator());
    }
    while (endsWithSeparator()) out.pop_back();
    return out;
}

} // namespace qb
