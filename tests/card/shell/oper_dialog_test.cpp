// The Operators list as an operator uses it: the accounts by user id, view mode without privilege
// bit 2, new and edited accounts in the list, and the deletes it allows and refuses.
#include "tests/card/shell/operators_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

TEST_F(OperatorsTest, TheListShowsTheAccountsByUserId) {
    OperDialog &d = openList();
    EXPECT_EQ(d.windowTitle(), "Operators");
    EXPECT_EQ(d.control<QLabel>(ExamDialog::TitleId)->text(), "Operators");
    EXPECT_EQ(rows(), QStringList({"ADMIN", "CLERK", "LIMITED"}));
    EXPECT_EQ(d.control<QAbstractButton>(ExamDialog::EditId)->text(), "&Edit...");
    EXPECT_TRUE(buttonOn(ExamDialog::NewId));
    EXPECT_TRUE(buttonOn(ExamDialog::DeleteId));
}

// CLERK's rights let the list open but not change anything: the edit button becomes a view button,
// and New and Delete are disabled.
TEST_F(OperatorsTest, WithoutBitTwoTheAccountsOpenForViewingOnly) {
    OperDialog &d = openList("CLERK");
    EXPECT_EQ(d.control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(buttonOn(ExamDialog::NewId));
    EXPECT_FALSE(buttonOn(ExamDialog::DeleteId));
    runEditor(EditDialog::ModeView, "LIMITED", [](OperEdit &e) {
        EXPECT_EQ(e.windowTitle(), "View Operator Account");
        EXPECT_EQ(text(e, OperEdit::UserIdEdit), "LIMITED");
        EXPECT_EQ(text(e, OperEdit::PasswordEdit), "");
        EXPECT_TRUE(e.control<QCheckBox>(201)->isChecked());
        // The text fields are checked along with two of the privilege boxes, 201 and the Master
        // box 216, so neither kind of control can be changed in view mode.
        for (int id : {int(OperEdit::UserIdEdit), int(OperEdit::PasswordEdit), int(OperEdit::NameEdit), 201, 216})
            EXPECT_FALSE(e.control(id)->isEnabled()) << id;
        EXPECT_TRUE(e.control(ui::IdOk)->isHidden());
        EXPECT_EQ(e.control<QAbstractButton>(ui::IdCancel)->text(), "&Done");
        e.closeWindow(ui::IdCancel);
    });
    // The recorder takes the place of the message boxes, so a question asked by mistake would show
    // up in its list.
    ui::BoxRecorder boxes;
    press(ExamDialog::DeleteId); // disabled: nothing asked, nothing gone
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(OperatorsTest, ANewAccountAndARenamedOneAreListedUnderTheirUserIds) {
    openList();
    // A new account has no row to select first, hence the null user id.
    runEditor(EditDialog::ModeNew, nullptr, [](OperEdit &e) {
        EXPECT_EQ(e.windowTitle(), " New Operator Account");
        fill(e, "DORA", "Door5", "Door5", "Dora Lind");
        // Box 204 stands for bit value 16, the mask expected in the stored row below.
        click(e, 204);
        EXPECT_TRUE(pressOk(e));
    });
    // The new entry goes to the end and is selected; the list is not sorted again, or DORA would
    // stand before LIMITED.
    EXPECT_EQ(rows(), QStringList({"ADMIN", "CLERK", "LIMITED", "DORA"}));
    EXPECT_EQ(selectedRow(), "DORA");
    ASSERT_TRUE(account("DORA").has_value());
    EXPECT_STREQ(account("DORA")->Text("Name"), "Dora Lind");
    EXPECT_EQ(account("DORA")->Number("Privilege Mask"), 16);
    EXPECT_TRUE(list_->Buffer().password.empty() && list_->Buffer().confirmation.empty())
        << "no typed password stays with the list";

    // Only the user id is typed here. The password fields are left empty, which means "keep the
    // stored one", so "Door5" must still match under the new id.
    runEditor(EditDialog::ModeEdit, "DORA", [](OperEdit &e) {
        EXPECT_EQ(e.windowTitle(), "Edit Operator Account");
        EXPECT_EQ(text(e, OperEdit::PasswordEdit), "") << "the stored password is never shown";
        EXPECT_EQ(text(e, OperEdit::ConfirmEdit), "");
        EXPECT_TRUE(e.control<QCheckBox>(204)->isChecked());
        type(e, OperEdit::UserIdEdit, "DORIS");
        EXPECT_TRUE(pressOk(e));
    });
    // The renamed entry keeps its place in the list, and the row under the old id is gone rather
    // than left beside the new one.
    EXPECT_EQ(rows(), QStringList({"ADMIN", "CLERK", "LIMITED", "DORIS"}));
    EXPECT_FALSE(account("DORA").has_value());
    EXPECT_TRUE(pxOperatorPasswordMatches(*account("DORIS"), "Door5"));

    runEditor(EditDialog::ModeNew, nullptr, [](OperEdit &e) {
        fill(e, "NEVER", "", "");
        e.closeWindow(ui::IdCancel);
    });
    EXPECT_EQ(rows().size(), 4) << "cancelled: nothing made";
    EXPECT_FALSE(account("NEVER").has_value());

    // An account gone meanwhile: the missing-row message, no editor.
    pxOperatorRecord doris = *account("DORIS");
    // The row is deleted through the table, behind the list's back, so the list still shows DORIS
    // and the edit button meets an entry without a row.
    ASSERT_TRUE(pxOperator().Delete(doris));
    select("DORIS");
    ui::BoxRecorder boxes;
    press(ExamDialog::EditId);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxText(boxes.boxes[0]), "Missing Data: operator record not found.");
}

// ADMIN is both the last account and the one logged on, so either refusal would fit. The message
// that comes shows which check runs first.
TEST_F(OperatorsTest, TheLastAccountIsRefusedAfterTheQuestionAndBeforeTheLoggedOnCheck) {
    removeAccounts({"CLERK", "LIMITED"});
    openList();
    ui::BoxRecorder boxes;
    // The recorder gives these answers in place of the operator. With No, the question must be the
    // only box.
    boxes.answers = {ui::AnswerNo};
    press(ExamDialog::DeleteId);
    ASSERT_EQ(boxes.boxes.size(), 1u) << "No ends it";
    EXPECT_EQ(boxText(boxes.boxes[0]), "Delete: Do you wish to delete this Item?");
    EXPECT_EQ(boxes.boxes[0].style, ui::BoxYesNo | ui::BoxIconQuestion);

    // The recorder goes on collecting, so it is emptied to make the count of two cover this press
    // alone: the question, then the refusal.
    boxes.boxes.clear();
    boxes.answers = {ui::AnswerYes};
    press(ExamDialog::DeleteId);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxText(boxes.boxes[1]), "Operator: You cannot delete the last operator.");
    EXPECT_EQ(boxes.boxes[1].style, ui::BoxOk);
    EXPECT_TRUE(account("ADMIN").has_value());
}

TEST_F(OperatorsTest, TheLoggedOnAccountStaysAndAnotherGoes) {
    openList();
    ui::BoxRecorder boxes;
    // Gives back the refusal's text, or an empty string if no second box followed the question.
    // The recorder is cleared on each call, so earlier boxes do not count.
    const auto deleteRow = [&](const char *userId) {
        select(userId);
        boxes.boxes.clear();
        boxes.answers = {ui::AnswerYes};
        press(ExamDialog::DeleteId);
        return boxes.boxes.size() < 2 ? std::string() : boxText(boxes.boxes.back());
    };
    EXPECT_EQ(deleteRow("ADMIN"), "Operator: You cannot delete the currently logged on operator.");
    EXPECT_TRUE(account("ADMIN").has_value());
    EXPECT_EQ(deleteRow("CLERK"), "") << "asked once, then deleted";
    EXPECT_FALSE(account("CLERK").has_value());
    EXPECT_EQ(rows(), QStringList({"ADMIN", "LIMITED"}));
    // CLERK stood second, so the selection moves up to ADMIN. Deleting LIMITED next, again the
    // second entry, does the same.
    EXPECT_EQ(selectedRow(), "ADMIN") << "the entry before";
    EXPECT_EQ(deleteRow("LIMITED"), "");
    EXPECT_EQ(rows(), QStringList({"ADMIN"}));
    EXPECT_EQ(selectedRow(), "ADMIN");
}

// Menu command 104 of the main window runs the list over a table object of its own.
TEST_F(OperatorsTest, TheOperatorsCommandOpensTheList) {
    CardDataWindow &w = startLoggedOn("ADMIN");
    // The command runs the list as a modal dialog and returns only when it closes, so the steps
    // that check and close it are queued beforehand.
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto *list = dynamic_cast<OperDialog *>(&d);
        ASSERT_NE(list, nullptr) << "the Operators list";
        EXPECT_EQ(list->List()->GetCount(), 3);
        list->closeWindow(ui::IdOk);
    });
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(w.command(card::CmOperators));
    // The capture has to be ended here whatever happened, and the text is used twice: to look for
    // the message of an unfinished command and to explain a failure.
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_EQ(log.find("not built yet"), std::string::npos) << log;
}
