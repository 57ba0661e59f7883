#pragma once
// Alerts on the simulated desktop: every alert is recorded, and the answers a test
// scripted are given in order. Without a scripted answer the alert ends with its last
// button (the cancel button) and the field as it was; a colour picker without a scripted
// colour is cancelled.
#include "Platform/Alerts.h"

#include <deque>

namespace qb {

class SimAlerts : public Alerts {
public:
    AlertAnswer runTextFieldAlert(const TextFieldAlert& alert) override {
        shown.push_back(alert);
        if (!answers.empty()) {
            AlertAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return {alert.buttons.empty() ? 0 : int(alert.buttons.size()) - 1, alert.fieldValue};
    }

    std::optional<Color> runColorDialog(const ColorDialog& dialog) override {
        colorDialogs.push_back(dialog);
        if (colors.empty()) return std::nullopt;
        std::optional<Color> picked = colors.front();
        colors.pop_front();
        return picked;
    }

    // The user's answers, first alert first.
    void script(int button, std::string text) { answers.push_back({button, std::move(text)}); }
    // The colour the user picks in the next colour picker (none: cancelled).
    void scriptColor(std::optional<Color> color) { colors.push_back(color); }

    // Open panels: the scripted choices in order (none: cancelled); without one the panel
    // is cancelled.
    std::optional<std::string> runOpenPanel(const OpenPanel& panel) override {
        panelsShown.push_back(panel);
        if (panelAnswers.empty()) return std::nullopt;
        auto answer = panelAnswers.front();
        panelAnswers.pop_front();
        return answer;
    }
    void scriptPanel(std::optional<std::string> path) { panelAnswers.push_back(std::move(path)); }
    std::deque<std::optional<std::string>> panelAnswers;
    std::vector<OpenPanel> panelsShown;

    std::deque<AlertAnswer> answers;
    std::vector<TextFieldAlert> shown;
    std::deque<std::optional<Color>> colors;
    std::vector<ColorDialog> colorDialogs;
};

} // namespace qb
