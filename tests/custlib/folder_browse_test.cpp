/*
 * Checks a file dialog turned into a folder chooser, and the browse call that hands back a folder
 * or nothing. The first test drives a real QFileDialog over a temporary directory holding one
 * archive. The second queues scripted dialog answers, which must be in place before the browse
 * call that uses them.
 */
#include "custlib/folder_browse.h"
#include "platform/ui/common_dialogs.h"
#include "tests/support/temp_site.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvessa;

TEST(FolderBrowse, TheHookMakesAFolderChooser) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "archives");
    test::writeFile(dir / "archives" / "tables.zip", "zip");
    const QString archives = QString::fromStdString((dir / "archives").string());

    QFileDialog dialog(nullptr, QStringLiteral("Directory Browse"), archives, QStringLiteral("Archives (*.zip)"));
    // The dialog starts out filtered for zip files, so folder mode has to come from the hook,
    // which runs before the dialog is shown.
    FolderBrowseHook(dialog);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly)) << "files cannot be picked";
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->isEnabled()) << "no file name can be typed";

    // QFileDialog declares accept() protected, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(&dialog, "accept");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles().value(0), archives) << "OK answers the folder, whatever files it holds";
}

TEST(FolderBrowse, BrowseAnswersTheChosenFolderOrNothing) {
    ui::queueCommonDialogAnswer({ui::CommonDialog::ChooseFolder, "/srv/archive", std::nullopt, true});
    EXPECT_EQ(BrowseForFolder(nullptr, "All files (*.*)", "/srv"), "/srv/archive");
    EXPECT_EQ(ui::lastCommonDialogTitle(), "Directory Browse");
    // Two answers are queued for three calls, so the third call finds the queue empty.
    ui::queueCommonDialogAnswer({ui::CommonDialog::ChooseFolder, std::nullopt, std::nullopt, false});
    EXPECT_EQ(BrowseForFolder(nullptr, "All files (*.*)", "/srv"), std::nullopt);
    EXPECT_EQ(BrowseForFolder(nullptr, "All files (*.*)", "/srv"), std::nullopt) << "nobody to answer: cancelled";
}
