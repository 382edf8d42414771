/*
 * Drives the common dialogs without an operator: a test queues answers, calls a dialog function
 * and checks what it returns. Each call takes the next answer in the queue, and a refused answer,
 * one for another kind of dialog or an empty queue all count as cancelling.
 */
#include "platform/ui/common_dialogs.h"

#include <QPrinter>

#include <gtest/gtest.h>

using namespace orvessa::ui;

class CommonDialogs : public ::testing::Test {
protected:
    // The queue outlives a test, so answers left over would otherwise be taken by the next one.
    void TearDown() override { clearCommonDialogAnswers(); }
};

TEST_F(CommonDialogs, QueuedAnswersAreTakenInOrder) {
    queueCommonDialogAnswer({CommonDialog::OpenFile, std::string("/tmp/a.ecl"), std::nullopt});
    queueCommonDialogAnswer({CommonDialog::ChooseColor, std::nullopt, QColor(255, 0, 0)});
    // The final false refuses the dialog, so the path given with it is not returned.
    queueCommonDialogAnswer({CommonDialog::ChooseFolder, std::string("/tmp/x"), std::nullopt, false});

    EXPECT_EQ(openFileName(nullptr, {"Open Module", "", "", "Modules (*.ecl)"}), "/tmp/a.ecl");
    EXPECT_EQ(lastCommonDialogTitle(), "Open Module");
    EXPECT_EQ(chooseColor(nullptr, "Urgent colour", Qt::black), QColor(255, 0, 0));
    EXPECT_EQ(chooseFolder(nullptr, "Archive folder", "/tmp"), std::nullopt) << "a refused answer cancels";
}

TEST_F(CommonDialogs, AnswerForAnotherKindOfDialogCancels) {
    queueCommonDialogAnswer({CommonDialog::SaveFile, std::string("/tmp/out.txt"), std::nullopt});
    EXPECT_EQ(openFileName(nullptr, {"Open", "", "", ""}), std::nullopt);
}

TEST_F(CommonDialogs, WithoutOperatorOrAnswerTheDialogIsCancelled) {
    EXPECT_EQ(saveFileName(nullptr, {"Save", "", "x.txt", ""}), std::nullopt);
    EXPECT_EQ(chooseColor(nullptr, "Colour", Qt::white), std::nullopt);
}

TEST_F(CommonDialogs, FileChoiceGivesThePathAndTheFilterChosen) {
    // The 2 is the filter offered first, counted from 1: BMP. The first answer picks 3, Other; the
    // second names none and so keeps 2.
    const FileChoiceRequest request{"Save Image", {{"TGA", "*.tga"}, {"BMP", "*.bmp"}, {"Other", "*.*"}}, 2, false, {}, {}};
    queueCommonDialogAnswer({CommonDialog::OpenFile, std::string("/tmp/pic"), std::nullopt, true, 3});
    queueCommonDialogAnswer({CommonDialog::OpenFile, std::string("/tmp/pic.bmp"), std::nullopt});
    queueCommonDialogAnswer({CommonDialog::OpenFile, std::nullopt, std::nullopt, false});
    const auto other = chooseFile(nullptr, request);
    ASSERT_TRUE(other);
    // The path comes back as answered, with no extension added for the filter.
    EXPECT_EQ(other->path, "/tmp/pic");
    EXPECT_EQ(other->filterIndex, 3);
    const auto kept = chooseFile(nullptr, request);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->filterIndex, 2) << "no filter answered: the one offered";
    EXPECT_EQ(chooseFile(nullptr, request), std::nullopt) << "cancelled";
    EXPECT_EQ(lastCommonDialogTitle(), "Save Image");
}

TEST_F(CommonDialogs, PrintSetupAnsweredWithAPathChoosesPdfOutput) {
    QPrinter printer;
    queueCommonDialogAnswer({CommonDialog::PrintSetup, std::string("/tmp/out.pdf"), std::nullopt});
    // The answered path is not returned but set on the printer, which is switched to PDF output to
    // that file.
    ASSERT_TRUE(printSetup(nullptr, printer));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), "/tmp/out.pdf");
    queueCommonDialogAnswer({CommonDialog::PrintSetup, std::nullopt, std::nullopt, false});
    EXPECT_FALSE(printSetup(nullptr, printer));
}
