#include "Platform/Qt/QtAlerts.h"

#include "Platform/Linux/DesktopEntries.h"
#include "Platform/Linux/LinuxApplicationLocator.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>

namespace qb {

namespace {

// Shows the dialog modally in front of every other program's windows, with the keyboard, and
// gives its result code to `finished` when it ends; the dialog goes after that. It is shown
// without a loop of its own (no `exec`): the action that opened it returns at once, and the
// program's other input and timers keep running on the main loop meanwhile. Raised and
// activated once shown: Qt and the window manager ignore the activation of a window that is
// not on screen yet, and an alert opened from a hot key while another program is in front
// must still take the keyboard.
void openInFront(QDialog* dialog, std::function<void(QDialog&, int)> finished) {
    dialog->setWindowModality(Qt::ApplicationModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, finished = std::move(finished)](int code) {
        dialog->hide();
        dialog->deleteLater();
        finished(*dialog, code);
    });
    dialog->show();
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->raise();
        dialog->activateWindow();
    });
}

} // namespace

QDialog* QtAlerts::makeTextFieldDialog(const TextFieldAlert& alert) {
    auto* dialog = new QDialog;
    dialog->setWindowTitle(QString::fromStdString(alert.message));
    auto* layout = new QVBoxLayout(dialog);
    // Names of monitors and the like come from the user: shown as plain text only.
    auto* message = new QLabel(QString::fromStdString(alert.message), dialog);
    message->setObjectName(QStringLiteral("message"));
    message->setTextFormat(Qt::PlainText);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    auto* info = new QLabel(QString::fromStdString(alert.informativeText), dialog);
    info->setObjectName(QStringLiteral("informativeText"));
    info->setTextFormat(Qt::PlainText);
    info->setWordWrap(true);
    layout->addWidget(info);
    auto* field = new QLineEdit(QString::fromStdString(alert.fieldValue), dialog);
    field->setObjectName(QStringLiteral("field"));
    field->setPlaceholderText(QString::fromStdString(alert.fieldPlaceholder));
    field->setFixedSize(int(alert.fieldSize.width), int(alert.fieldSize.height));
    layout->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Right to left as the platform lays them out: the first (default) button rightmost.
    for (int i = int(alert.buttons.size()) - 1; i >= 0; --i) {
        auto* button = new QPushButton(QString::fromStdString(alert.buttons[size_t(i)]), dialog);
        button->setObjectName(QStringLiteral("button%1").arg(i));
        button->setAutoDefault(false);
        if (i == 0) button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, i] { dialog->done(i + 1); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    field->setFocus();
    return dialog;
}

void QtAlerts::runTextFieldAlert(const TextFieldAlert& alert, std::function<void(AlertAnswer)> done) {
    const int last = alert.buttons.empty() ? 0 : int(alert.buttons.size()) - 1;
    openInFront(makeTextFieldDialog(alert),
                [last, fallback = alert.fieldValue, done = std::move(done)](QDialog& dialog, int code) {
                    // A button ends the dialog with its index + 1; closing it by the window's own
                    // means (0, rejected) counts as the last (cancel) button.
                    const int result = (code < 1 || code - 1 > last) ? last : code - 1;
                    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("field"));
                    done({result, field ? field->text().toStdString() : fallback});
                });
}

QColorDialog* QtAlerts::makeColorDialog(const ColorDialog& d) {
    auto* dialog = new QColorDialog;
    dialog->setWindowTitle(QString::fromStdString(d.title));
    // No opacity control: the colour is always opaque. Qt's own dialog, so it looks the
    // same on every desktop.
    dialog->setOptions(QColorDialog::DontUseNativeDialog);
    dialog->setCurrentColor(QColor::fromRgbF(float(d.initial.red), float(d.initial.green), float(d.initial.blue)));
    return dialog;
}

std::optional<Color> QtAlerts::pickedColor(const QColor& colour) {
    if (!colour.isValid()) return std::nullopt;
    // Qt's RGB is sRGB; other specs (HSV, CMYK) convert into it.
    const QColor rgb = colour.toRgb();
    return Color{rgb.redF(), rgb.greenF(), rgb.blueF(), 1.0};
}

void QtAlerts::runColorDialog(const ColorDialog& d, std::function<void(std::optional<Color>)> done) {
    openInFront(makeColorDialog(d), [done = std::move(done)](QDialog& dialog, int code) {
        if (code != QDialog::Accepted) return done(std::nullopt);
        done(pickedColor(static_cast<QColorDialog&>(dialog).selectedColor()));
    });
}

namespace {

// Leaves out of the applications panel what the desktop's launcher would not offer.
class LauncherEntriesFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files) return true;
        const QModelIndex index = files->index(row, 0, parent);
        return QtAlerts::listedInApplicationPanel(files->filePath(index).toStdString(), files->isDir(index));
    }
};

} // namespace

bool QtAlerts::listedInApplicationPanel(const std::string& path, bool isFolder) {
    if (isFolder || std::filesystem::path(path).extension() != ".desktop") return true;
    auto entry = desktop::readEntry(path);
    return entry && entry->shown;
}

QFileDialog* QtAlerts::makeOpenPanel(const OpenPanel& panel) {
    auto* dialog = new QFileDialog;
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (panel.content == OpenPanel::Content::applications) {
        // Applications here are desktop entries; the panel starts in the first folder of them.
        dialog->setWindowTitle(QStringLiteral("Choose an Application"));
        dialog->setNameFilter(QStringLiteral("Applications (*.desktop)"));
        // Our own panel, so that it can leave out what the desktop's launcher does not offer.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setProxyModel(new LauncherEntriesFilter(dialog));
        for (const auto& folder : applicationFolders()) {
            if (QDir(QString::fromStdString(folder.string())).exists()) {
                dialog->setDirectory(QString::fromStdString(folder.string()));
                break;
            }
        }
    } else {
        dialog->setWindowTitle(QStringLiteral("Choose a Document"));
        dialog->setDirectory(QDir::home());
    }
    return dialog;
}

void QtAlerts::runOpenPanel(const OpenPanel& panel, std::function<void(std::optional<std::string>)> done) {
    openInFront(makeOpenPanel(panel), [done = std::move(done)](QDialog& dialog, int code) {
        if (code != QDialog::Accepted) return done(std::nullopt);
        const QStringList files = static_cast<QFileDialog&>(dialog).selectedFiles();
        if (files.isEmpty()) return done(std::nullopt);
        done(files.front().toStdString());
    });
}

} // namespace qb
