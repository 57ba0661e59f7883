#pragma once
// Alerts on the simulated desktop: every alert is recorded, and the answers a test
// scripted are given in order. Without a scripted answer the alert ends with its last
// button (the cancel button) and the field as it was; a colour picker without a scripted
// colour is cancelled. The answer comes at once, unless a test holds it (`holdAnswers`) to act
// while the alert is open and then gives it with `answerHeld`.
#include "Platform/Alerts.h"

#include <deque>
#include <functional>

namespace qb {

class SimAlerts : public Alerts {
public:
    void runTextFieldAlert(const TextFieldAlert& alert, std::function<void(AlertAnswer)> done) override {
        shown.push_back(alert);
        AlertAnswer answer{alert.buttons.empty() ? 0 : int(alert.buttons.size()) - 1, alert.fieldValue};
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        give([done = std::move(done), answer] { done(answer); });
    }

    void runColorDialog(const ColorDialog& dialog, std::function<void(std::optional<Color>)> done) override {
        colorDialogs.push_back(dialog);
        std::optional<Color> picked;
        if (!colors.empty()) {
            picked = colors.front();
            colors.pop_front();
        }
        give([done = std::move(done), picked] { done(picked); });
    }

    // While held, answers wait until `answerHeld` gives them, oldest first.
    bool holdAnswers = false;
    void answerHeld() {
        auto pending = std::move(held_);
        held_.clear();
        for (auto& answer : pending) answer();
    }
    size_t heldCount() const { return held_.size(); }

    // The user's answers, first alert first.
    void script(int button, std::string text) { answers.push_back({button, std::move(text)}); }
    // The colour the user picks in the next colour picker (none: cancelled).
    void scriptColor(std::optional<Color> color) { colors.push_back(color); }

    // Open panels: the scripted choices in order (none: cancelled); without one the panel
    // is cancelled.
    void runOpenPanel(const OpenPanel& panel, std::function<void(std::optional<std::string>)> done) override {
        panelsShown.push_back(panel);
        std::optional<std::string> answer;
        if (!panelAnswers.empty()) {
            answer = panelAnswers.front();
            panelAnswers.pop_front();
        }
        give([done = std::move(done), answer] { done(answer); });
    }
    void scriptPanel(std::optional<std::string> path) { panelAnswers.push_back(std::move(path)); }
    std::deque<std::optional<std::string>> panelAnswers;
    std::vector<OpenPanel> panelsShown;

    std::deque<AlertAnswer> answers;
    std::vector<TextFieldAlert> shown;
    std::deque<std::optional<Color>> colors;
    std::vector<ColorDialog> colorDialogs;

private:
    void give(std::function<void()> answer) {
        if (holdAnswers) held_.push_back(std::move(answer));
        else answer();
    }
    std::vector<std::function<void()>> held_;
};

} // namespace qb
