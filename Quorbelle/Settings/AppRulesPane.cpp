#include "Quorbelle/Settings/AppRulesPane.h"

#include "Quorbelle/AppModel.h"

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
    std::vector<RuleRow> out;
    for (const AppRule& rule : model_.rules().rules()) out.emplace_back(rule, model_);
    return out;
}

} // namespace qb
