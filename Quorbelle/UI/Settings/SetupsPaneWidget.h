#pragma once
// The "Monitor Setups" pane's widgets: an introduction, then one group per known setup
// (header with the "connected now" badge, name field, policy and project pickers, the saved
// layout and its buttons). Refreshed in place on every model change: a section keeps its
// widgets while its setup stays known, even when renaming moves it, so the name field being
// typed into keeps its focus.
#include "Platform/Subscription.h"
#include "Quorbelle/Settings/SetupsPane.h"
#include "Quorbelle/UI/Settings/ElidingLabel.h"
#include "Quorbelle/UI/Settings/NameField.h"
#include "Quorbelle/UI/Settings/NamePicker.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qb {

class SetupsPaneWidget : public QWidget {
    Q_OBJECT
public:
    explicit SetupsPaneWidget(AppModel& model, QWidget* parent = nullptr);

    SetupsPane& pane() { return pane_; }

    struct SectionWidgets {
        QWidget* section = nullptr;
        ElidingLabel* header = nullptr;
        QLabel* badge = nullptr;
        QLabel* footer = nullptr;
        NameField* name = nullptr;
        QComboBox* policy = nullptr;
        QLabel* note = nullptr;
        NamePicker* project = nullptr;
        QLabel* savedLayout = nullptr;
        QPushButton* save = nullptr;
        QPushButton* apply = nullptr;
        QPushButton* reset = nullptr;
        std::vector<SetupsPane::ProjectOption> projectOptions;  // as the picker was filled
    };
    // A long list is built a few sections at a time, one batch per turn of the main loop,
    // so that the pane shows at once and the loop is never held long.
    static constexpr size_t kSectionsPerTurn = 6;
    // The keys of the sections built so far, in the order shown.
    const std::vector<std::string>& keys() const { return order_; }
    const SectionWidgets* sectionOf(const std::string& key) const;

private:
    // `changed`: the model changed, and every section shows it; else only the sections this
    // turn builds are filled in.
    void refresh(bool changed = true);
    SectionWidgets makeSection(const std::string& key);
    void showSection(SectionWidgets& w, const SetupsPane::Section& s);

    SetupsPane pane_;
    QVBoxLayout* form_ = nullptr;
    int firstSection_ = 0;  // the form's index of the first section
    std::map<std::string, SectionWidgets> sections_;
    std::vector<std::string> order_;
    bool moreQueued_ = false;  // the next batch waits for the loop's next turn
    SubscriptionToken token_;
};

} // namespace qb
