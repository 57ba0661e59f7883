// The Qt services of the platform seam: the text-field alert, the colour picker, the pasteboard
// and the opener.
#include "Platform/Qt/QtAlerts.h"
#include "Platform/Qt/QtOpener.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Support/GioTestDesktop.h"
#include "Support/QtApp.h"
#include "Support/ScopedEnv.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>

namespace qb {
namespace {

TextFieldAlert renameAlert() {
    TextFieldAlert alert;
    alert.message = "Rename Monitor";
    alert.informativeText = "Shown in menus and layouts. Leave empty to use “<b>Studio</b>”.";
    alert.buttons = {"Rename", "Cancel"};
    alert.fieldValue = "Desk";
    alert.fieldPlaceholder = "<b>Studio</b>";
    return alert;
}

// An open panel picks one existing file: for an application, a desktop entry from the
// first application folder there is.
TEST(QtAlertsTests, OpenPanelsChooseOneExistingFileApplicationsAmongDesktopEntries) {
    test::ensureQtApp();
    char dir[] = "/tmp/qb-panel-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::filesystem::create_directories(std::filesystem::path(dir) / "applications");
    ScopedEnv dataHome("XDG_DATA_HOME", std::string(dir));
    std::unique_ptr<QFileDialog> apps(QtAlerts::makeOpenPanel({OpenPanel::Content::applications}));
    EXPECT_EQ(apps->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(apps->nameFilters(), QStringList{QStringLiteral("Applications (*.desktop)")});
    EXPECT_EQ(apps->directory().absolutePath().toStdString(), std::string(dir) + "/applications");
    EXPECT_NE(apps->proxyModel(), nullptr) << "the panel leaves out what the launcher does not offer";
    std::unique_ptr<QFileDialog> any(QtAlerts::makeOpenPanel({OpenPanel::Content::anyFile}));
    EXPECT_EQ(any->fileMode(), QFileDialog::ExistingFile);
    EXPECT_NE(any->nameFilters(), apps->nameFilters());
    std::filesystem::remove_all(dir);
}

// The applications panel lists what the desktop's launcher offers, and folders to go on.
TEST(QtAlertsTests, TheApplicationsPanelListsOnlyEntriesTheLauncherOffers) {
    char dir[] = "/tmp/qb-panel-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::filesystem::path folder(dir);
    const std::string app = "[Desktop Entry]\nType=Application\nExec=true\nName=N\n";
    struct Case {
        const char* file;
        std::string text;
        bool listed;
    };
    const Case cases[] = {
        {"shown.desktop", app, true},
        {"nodisplay.desktop", app + "NoDisplay=true\n", false},
        {"hidden.desktop", app + "Hidden=true\n", false},
        {"elsewhere.desktop", app + "OnlyShowIn=QbNoSuchDesktop;\n", false},
        {"tryexec.desktop", app + "TryExec=/nonexistent/program\n", false},
        {"link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=https://example.org\n", false},
        {"readme.txt", "text", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(folder / c.file) << c.text;
        EXPECT_EQ(QtAlerts::listedInApplicationPanel((folder / c.file).string(), false), c.listed);
    }
    EXPECT_TRUE(QtAlerts::listedInApplicationPanel((folder / "sub.desktop").string(), true)) << "a folder";
    std::filesystem::remove_all(dir);
}

TEST(QtAlertsTests, TheDialogShowsItsTextsAsPlainTextWithTheFieldAndTheButtonsInOrder) {
    test::ensureQtApp();
    std::unique_ptr<QDialog> dialog(QtAlerts::makeTextFieldDialog(renameAlert()));
    auto* info = dialog->findChild<QLabel*>(QStringLiteral("informativeText"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("message"))->text(), QStringLiteral("Rename Monitor"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Desk"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("<b>Studio</b>"));
    EXPECT_EQ(field->size(), QSize(260, 24));
    auto* rename = dialog->findChild<QPushButton*>(QStringLiteral("button0"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("button1"));
    ASSERT_TRUE(rename && cancel);
    EXPECT_EQ(rename->text(), QStringLiteral("Rename"));
    EXPECT_TRUE(rename->isDefault());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
}

// The dialog an alert shows, found as the user sees it.
template <class Dialog = QDialog>
Dialog* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Runs the main loop until the answer came (or a bound of turns passed).
template <class T>
void waitFor(const std::optional<T>& answer) {
    for (int i = 0; i < 200 && !answer; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Shows the alert, acts in it as the user would, and gives the answer. The alert waits for
// the user on the main loop: the call has returned, with the dialog shown and no answer yet.
AlertAnswer runWith(const std::function<void(QDialog&)>& user) {
    std::optional<AlertAnswer> answer;
    QtAlerts().runTextFieldAlert(renameAlert(), [&](AlertAnswer a) { answer = a; });
    EXPECT_FALSE(answer);
    QDialog* dialog = shownDialog();
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return {};
    EXPECT_TRUE(dialog->isModal());
    user(*dialog);
    waitFor(answer);
    EXPECT_TRUE(answer);
    return answer.value_or(AlertAnswer{-1, ""});
}

TEST(QtAlertsTests, TheAnswerIsTheButtonAndTheFieldsText) {
    test::ensureQtApp();
    auto renamed = runWith([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("field"))->setText(QStringLiteral("Studio Left"));
        d.findChild<QPushButton*>(QStringLiteral("button0"))->click();
    });
    EXPECT_EQ(renamed, (AlertAnswer{0, "Studio Left"}));
    auto cancelled = runWith([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("button1"))->click(); });
    EXPECT_EQ(cancelled.button, 1);
    // Closing the window counts as the cancel button.
    auto closed = runWith([](QDialog& d) { d.reject(); });
    EXPECT_EQ(closed.button, 1);
}

TEST(QtAlertsTests, TheColourPickerStartsAtTheColourHasNoOpacityAndAnswersInSRGB) {
    test::ensureQtApp();
    const ColorDialog request{"Colour", Color{0.2, 0.4, 0.6, 1}};
    std::unique_ptr<QColorDialog> dialog(QtAlerts::makeColorDialog(request));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Colour"));
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(dialog->currentColor(), QColor::fromRgbF(0.2f, 0.4f, 0.6f));
    // A colour given in another model comes back as sRGB components at opacity 1.
    auto picked = QtAlerts::pickedColor(QColor::fromHsv(0, 255, 255, 100));
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(QtAlerts::pickedColor(QColor()));

    std::optional<std::optional<Color>> chosen;
    QtAlerts().runColorDialog(request, [&](std::optional<Color> c) { chosen = c; });
    EXPECT_FALSE(chosen);
    auto* shown = shownDialog<QColorDialog>();
    ASSERT_NE(shown, nullptr);
    shown->setCurrentColor(QColor(255, 128, 0));
    shown->accept();
    waitFor(chosen);
    ASSERT_TRUE(chosen && *chosen);
    EXPECT_EQ((*chosen)->red, 1);
    EXPECT_NEAR((*chosen)->green, 128.0 / 255, 1e-6);  // Qt keeps components as floats
    EXPECT_EQ((*chosen)->blue, 0);
    EXPECT_EQ((*chosen)->alpha, 1);
    chosen.reset();
    QtAlerts().runColorDialog(request, [&](std::optional<Color> c) { chosen = c; });
    shown = shownDialog<QColorDialog>();
    ASSERT_NE(shown, nullptr);
    shown->reject();
    waitFor(chosen);
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(*chosen);
}

TEST(QtPasteboardTests, TextGoesOnAndClearingRemovesIt) {
    test::ensureQtApp();
    QtPasteboard pasteboard;
    pasteboard.setString("Setup: Studio 27\nline");
    EXPECT_EQ(pasteboard.string(), "Setup: Studio 27\nline");
    pasteboard.clearContents();
    EXPECT_EQ(pasteboard.string().value_or(""), "");
}

TEST(QtOpenerTests, AnAddressWithoutASchemeIsRefusedWithoutAskingTheDesktop) {
    test::ensureQtApp();
    QtOpener opener;
    EXPECT_FALSE(opener.openURL("not an address"));
    EXPECT_FALSE(opener.openURL(""));
}

} // namespace
} // namespace qb
