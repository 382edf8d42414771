#include "platform/ui/common_dialogs.h"

#include <gtest/gtest.h>

using namespace orvessa::ui;

class CommonDialogs : public ::testing::Test {
protected:
    void TearDown() override { clearCommonDialogAnswers(); }
};

TEST_F(CommonDialogs, QueuedAnswersAreTakenInOrder) {
    queueCommonDialogAnswer({CommonDialog::OpenFile, std::string("/tmp/a.ecl"), std::nullopt});
    queueCommonDialogAnswer({CommonDialog::ChooseColor, std::nullopt, QColor(255, 0, 0)});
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
