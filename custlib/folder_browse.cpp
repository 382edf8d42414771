#include "custlib/folder_browse.h"

#include "platform/ui/common_dialogs.h"
#include "platform/ui/operator_presence.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace orvessa {

namespace {
constexpr const char *BrowseTitle = "Directory Browse";
}

void FolderBrowseHook(QFileDialog &dialog) {
    // The hook works on the dialog's own widgets, which a native dialog does not have.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setEnabled(false);
    if (auto *folders = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView")))
        folders->setFocus(Qt::OtherFocusReason);
}

std::optional<std::string> BrowseForFolder(QWidget *parent, const std::string &filter, const std::string &startFolder) {
    // Without an operator the window layer answers (a test's queued answer, or cancel).
    if (!ui::hasOperator())
        return ui::chooseFolder(parent, BrowseTitle, startFolder);
    QFileDialog dialog(parent, QString::fromLatin1(BrowseTitle), QString::fromStdString(startFolder),
                       QString::fromStdString(filter));
    FolderBrowseHook(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace orvessa
