#include "Quorbelle/Settings/AppRulesPane.h"

#include "Quorbelle/AppModel.h"
#include "Platform/TextServices.h"

#include <algorithm>

namespace qb {

std::string AppRulesPane::footer() const { return model_.words().keysIn(kFooter); }

std::string RuleRow::destination() const { return model_->ruleDestination(rule_); }

std::optional<std::string> RuleRow::notConnected() const {
    if (model_->isRuleMonitorConnected(rule_)) return std::nullopt;
    return std::string(kNotConnected);
}

void RuleRow::setOnLaunch(bool on) {
    AppRule copy = rule_;
    copy.onLaunch = on;
    model_->rules().upsert(copy);
    model_->changed.notify();
}

void RuleRow::setEnabled(bool on) {
    AppRule copy = rule_;
    copy.isEnabled = on;
    model_->rules().upsert(copy);
    model_->changed.notify();
}

void RuleRow::deleteRule() {
    model_->rules().remove(rule_.id);
    model_->changed.notify();
}

std::optional<std::string> AppRulesPane::emptyText() const {
    if (!model_.rules().rules().empty()) return std::nullopt;
    return std::string(kEmpty);
}

std::vector<RuleRow> AppRulesPane::rows() const {
    std::vector<const AppRule*> sorted;
    for (const AppRule& rule : model_.rules().rules()) sorted.push_back(&rule);
    // The store's own comparison, so that its sort after a change leaves the order as shown.
    TextServices& text = *model_.services().text;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const AppRule* a, const AppRule* b) {
        return text.localizedCaseInsensitiveCompare(a->appName, b->appName) < 0;
    });
    std::vector<RuleRow> out;
    out.reserve(sorted.size());
    for (const AppRule* rule : sorted) out.emplace_back(*rule, model_);
    return out;
}

void AppRulesPane::deleteRule(const RuleRow& row) {
    deleted_.push_back(row.rule());
    RuleRow(row).deleteRule();
}

void AppRulesPane::forgetReplaced() {
    std::erase_if(deleted_, [&](const AppRule& rule) {
        for (const AppRule& stored : model_.rules().rules())
            if (stored.id == rule.id || stored.bundleID == rule.bundleID) return true;
        return false;
    });
}

std::optional<std::string> AppRulesPane::undoNotice() const {
    for (auto it = deleted_.rbegin(); it != deleted_.rend(); ++it) {
        const auto& stored = model_.rules().rules();
        const bool replaced = std::any_of(stored.begin(), stored.end(), [&](const AppRule& r) {
            return r.id == it->id || r.bundleID == it->bundleID;
        });
        if (!replaced) return "Deleted the rule for “" + it->appName + "”";
    }
    return std::nullopt;
}

bool AppRulesPane::undoDelete() {
    forgetReplaced();
    if (deleted_.empty()) return false;
    const AppRule rule = deleted_.back();
    deleted_.pop_back();
    model_.rules().upsert(rule);
    model_.changed.notify();
    return true;
}

} // namespace qb
