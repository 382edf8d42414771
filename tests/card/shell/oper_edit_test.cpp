// The operator editor: its checks before a save, the privilege boxes clicked as the operator
// clicks them, the rights of the operator at the keyboard, and a user id taken before or while
// the account is saved, and a save over another station's change since the editor opened.
#include "platform/dbengine/dbengine.h"
#include "tests/card/shell/operators_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

// The enabled privilege boxes, as box ids.
std::vector<int> enabledBoxes(OperEdit &e) {
    std::vector<int> on;
    // Both ends are included: the Master box is the last of the row and counts like the others.
    for (int box = card::FirstPrivilegeBox; box <= card::MasterBox; ++box)
        if (e.control(box)->isEnabled())
            on.push_back(box);
    return on;
}

} // namespace

// Every case opens an editor, fills it, presses OK and expects one message, the focus on the field
// to correct and an editor that is still open.
TEST_F(OperatorsTest, EachCheckRefusesWithItsMessageAndFocus) {
    struct Case {
        const char *name;
        int mode;
        const char *userId, *password, *confirmation;
        const char *message;
        int focus;
    };
    // Each row is built to trip one check alone. The password with a last blank is confirmed
    // correctly, so only the blank can be refused; the rows with a taken id leave both password
    // fields empty, so only the id can be.
    const Case cases[] = {
        {"no user id", EditDialog::ModeNew, "", "", "", "Operator: An Operator Must Have a User ID.",
         OperEdit::UserIdEdit},
        {"a last blank, confirmed", EditDialog::ModeNew, "NEW", "abc ", "abc ",
         "Operator: The last letter of a Password cannot be a space.", OperEdit::PasswordEdit},
        {"not confirmed", EditDialog::ModeNew, "NEW", "abc", "abd",
         "Operator: Password and Confirmed Password are not Identical", OperEdit::PasswordEdit},
        {"another letter case", EditDialog::ModeNew, "NEW", "abc", "ABC",
         "Operator: Password and Confirmed Password are not Identical", OperEdit::PasswordEdit},
        {"confirmation alone", EditDialog::ModeEdit, "CLERK", "", "abc",
         "Operator: Password and Confirmed Password are not Identical", OperEdit::PasswordEdit},
        {"a new account under a taken id", EditDialog::ModeNew, "CLERK", "", "",
         "Operator: This User ID is already being used.", OperEdit::UserIdEdit},
        {"renamed to a taken id", EditDialog::ModeEdit, "ADMIN", "", "",
         "Operator: This User ID is already being used.", OperEdit::UserIdEdit},
    };
    openList();
    // A copy from before the refusals, to show afterwards that none of them touched the stored
    // password.
    const pxOperatorRecord clerkBefore = *account("CLERK");
    for (const Case &c : cases) {
        runEditor(c.mode, "CLERK", [&](OperEdit &e) {
            fill(e, c.userId, c.password, c.confirmation);
            ui::BoxRecorder boxes;
            EXPECT_FALSE(pressOk(e)) << c.name << ": the editor stays open";
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxText(boxes.boxes[0]), c.message) << c.name;
            EXPECT_EQ(boxes.boxes[0].style, ui::BoxOk) << c.name << ": no icon";
            EXPECT_EQ(e.focusWidget(), e.control(c.focus)) << c.name;
            // A refused editor does not close itself, so it is cancelled before the next case
            // opens its own.
            e.closeWindow(ui::IdCancel);
        });
    }
    EXPECT_EQ(rows().size(), 3) << "nothing written";
    EXPECT_EQ(std::string(account("CLERK")->Text("Password")), clerkBefore.Text("Password"));
    EXPECT_EQ(account("ADMIN")->Number("Privilege Mask"), kMaster);

    // The own id kept, or an empty password for a new account: accepted.
    runEditor(EditDialog::ModeEdit, "CLERK", [](OperEdit &e) { EXPECT_TRUE(pressOk(e)); });
    // An empty password is allowed for a new account, and is then stored as a password that
    // matches the empty string.
    runEditor(EditDialog::ModeNew, nullptr, [](OperEdit &e) {
        fill(e, "EMPTY", "", "");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_TRUE(pxOperatorPasswordMatches(*account("EMPTY"), ""));
}

// Clicking one box can move others, so each case starts from an empty editor, clicks, saves and
// compares the mask that reached the table.
TEST_F(OperatorsTest, ClicksOnTheBoxesOfAnEmptyEditorAndTheMaskStored) {
    struct Case {
        const char *userId;
        std::vector<int> clicks;
        double mask;
    };
    // A box's number less 200 is its bit: 204 gives 16. Checking 207 brings 204 to 206 along,
    // 16+32+64+128 = 240; checking 203 brings 202, 4+8 = 12. Master sets all 17 bits, 131071.
    // Unchecking 204 after Master takes 205 to 207 and Master with it, leaving 65295. Two clicks
    // on 214 cancel out.
    const Case cases[] = {
        {"MASTER", {216}, 131071},
        {"MISCEDIT", {207}, 240},
        {"POINTCMD", {203}, 12},
        {"MASTERCV", {216, 204}, 131071 - 16 - 32 - 64 - 128 - 65536},
        {"NETTWICE", {214, 214}, 0},
    };
    openList();
    for (const Case &c : cases) {
        runEditor(EditDialog::ModeNew, nullptr, [&](OperEdit &e) {
            fill(e, c.userId, "pw", "pw");
            for (int box : c.clicks)
                click(e, box);
            EXPECT_TRUE(pressOk(e)) << c.userId;
        });
        ASSERT_TRUE(account(c.userId).has_value()) << c.userId;
        EXPECT_EQ(account(c.userId)->Number("Privilege Mask"), c.mask) << c.userId;
    }
    // Any box unchecked after Master unchecks Master.
    runEditor(EditDialog::ModeEdit, "MASTER", [](OperEdit &e) {
        EXPECT_TRUE(e.control<QCheckBox>(card::MasterBox)->isChecked());
        click(e, 213);
        EXPECT_FALSE(e.control<QCheckBox>(213)->isChecked());
        EXPECT_FALSE(e.control<QCheckBox>(card::MasterBox)->isChecked());
        EXPECT_TRUE(e.control<QCheckBox>(212)->isChecked());
        e.closeWindow(ui::IdCancel);
    });
}

// Granting more than one holds is refused box by box: the boxes of bits the operator lacks are
// disabled and keep their value, in the editor and again when the account is stored.
TEST_F(OperatorsTest, AnOperatorGivesOnlyTheRightsTheyHold) {
    // 0x100 is box 208, a right LIMITED lacks, and 16 is box 204, one LIMITED holds. The edit
    // below may therefore take away the second but not the first.
    addOperators({{"EVENTS", 0x100 | 16}});
    openList("LIMITED");
    runEditor(EditDialog::ModeNew, nullptr, [](OperEdit &e) {
        // Master can be clicked although LIMITED lacks most rights; a click on it then checks only
        // what LIMITED may give, as the box states below show.
        EXPECT_EQ(enabledBoxes(e), std::vector<int>({201, 204, 205, 216}));
        fill(e, "FRESH", "pw", "pw");
        click(e, card::MasterBox);
        EXPECT_EQ(e.BoxStates(), kLimited);
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(account("FRESH")->Number("Privilege Mask"), kLimited);
    runEditor(EditDialog::ModeEdit, "EVENTS", [](OperEdit &e) {
        EXPECT_TRUE(e.control<QCheckBox>(208)->isChecked());
        EXPECT_FALSE(e.control(208)->isEnabled());
        // The mask goes from 0x110 to 0x100: the operator's own bit is cleared and the bit out of
        // reach is carried over from the stored row.
        click(e, 204); // Cards View off: its own box and Master's only
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(account("EVENTS")->Number("Privilege Mask"), 0x100) << "Events Acknowledge kept";
    runEditor(EditDialog::ModeEdit, "LIMITED", [](OperEdit &e) {
        // Setting the box in code gets past its disabled state, so only the second check, made
        // when the account is stored, can keep the bit out.
        e.control<QCheckBox>(208)->setChecked(true); // however a box came to be checked
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(account("LIMITED")->Number("Privilege Mask"), kLimited) << "not even their own account rises";
}

TEST_F(OperatorsTest, MasterGrantsEveryRight) {
    openList("ADMIN");
    runEditor(EditDialog::ModeNew, nullptr, [](OperEdit &e) {
        // Boxes 200 to 216, one for each of the 17 bits in the full mask.
        EXPECT_EQ(enabledBoxes(e).size(), 17u);
        fill(e, "EVERYTHING", "pw", "pw");
        click(e, card::MasterBox);
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(account("EVERYTHING")->Number("Privilege Mask"), kMaster);
}

namespace {

// Another station takes the new user id between the editor's checks and its write.
class RacedEdit : public OperEdit {
public:
    using OperEdit::OperEdit;
    // The base class checks run first and find the id free. Only then is the other station's row
    // inserted, so the save that follows a true result runs into a duplicate that Validate could
    // not have seen.
    bool Validate() override {
        if (!OperEdit::Validate())
            return false;
        pxOperatorRecord other;
        other.SetText("UserId", Text(UserIdEdit));
        other.SetText("Name", "the other station's");
        pxSetOperatorPassword(other, "theirs");
        EXPECT_TRUE(pxOperator().Insert(other));
        return true;
    }

private:
    std::string Text(int id) const { return control<QLineEdit>(id)->text().toStdString(); }
};

} // namespace

// The save fails in the database rather than in the checks, so the message is the database one,
// and neither the old CLERK row nor the other station's TAKEN row may change.
TEST_F(OperatorsTest, AUserIdTakenWhileSavingKeepsTheLoadedRowAndTheEditorOpen) {
    openList();
    const pxOperatorRecord clerk = *account("CLERK");
    // The editor gets a copy of its own, so that clerk still holds the original values for the
    // comparison at the end.
    pxOperatorRecord loaded = clerk;
    // The editor is built here directly, not by the list, because it has to be a RacedEdit. The
    // test therefore fills the buffer itself.
    OperatorTransfer buffer;
    buffer.userId = "CLERK";
    buffer.privilegeMask = kClerk;
    RacedEdit editor(list_.get(), EditDialog::ModeEdit, *table_, loaded, buffer);
    editor.create();
    type(editor, OperEdit::UserIdEdit, "TAKEN");
    type(editor, OperEdit::PasswordEdit, "New1");
    type(editor, OperEdit::ConfirmEdit, "New1");
    ui::BoxRecorder boxes;
    EXPECT_FALSE(pressOk(editor));
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Edit Operator Account");
    // Only the start of the text is compared, since the number after it is the engine's own.
    EXPECT_EQ(boxes.boxes[0].text.rfind("Database error #: ", 0), 0u) << boxes.boxes[0].text;
    ASSERT_TRUE(account("CLERK").has_value()) << "the loaded row stays";
    EXPECT_STREQ(account("CLERK")->Text("Password"), clerk.Text("Password"));
    EXPECT_STREQ(account("TAKEN")->Text("Name"), "the other station's");
    editor.closeWindow(ui::IdCancel);
}

namespace {

// Runs its tests once for each kind of database; the parameter is true for the SQL server and
// false for table files.
class OperatorEnginesTest : public OperatorsTest, public ::testing::WithParamInterface<bool> {
protected:
    bool onSqlServer() const override { return GetParam(); }
};

} // namespace

// Two editors opened on one account: the later save would undo the earlier one (a new password),
// so it is refused and told, and its editor stays open with what was typed.
TEST_P(OperatorEnginesTest, ASaveOverAnAccountChangedSinceTheEditorOpenedIsRefused) {
    openList();
    const pxOperatorRecord clerk = *account("CLERK");
    OperatorTransfer firstBuffer, secondBuffer;
    // Both buffers are filled from the same reading of the row, as if two stations had opened the
    // account at the same moment.
    for (OperatorTransfer *buffer : {&firstBuffer, &secondBuffer}) {
        buffer->userId = "CLERK";
        buffer->name = clerk.Text("Name");
        buffer->privilegeMask = kClerk;
    }
    // Both editors have to exist before either saves. One opened after the first save would start
    // from the new row and find no conflict.
    OperEdit first(list_.get(), EditDialog::ModeEdit, *table_, clerk, firstBuffer);
    OperEdit second(list_.get(), EditDialog::ModeEdit, *table_, clerk, secondBuffer);
    first.create();
    second.create();
    type(first, OperEdit::PasswordEdit, "First1");
    type(first, OperEdit::ConfirmEdit, "First1");
    EXPECT_TRUE(pressOk(first));
    ASSERT_TRUE(pxOperatorPasswordMatches(*account("CLERK"), "First1"));

    // The second editor changes other fields than the first did. The save is still refused,
    // because the row as a whole has changed since it was read.
    type(second, OperEdit::NameEdit, "Second Clerk");
    click(second, 204);
    {
        // The recorder lives only in this block, so it is gone before the editors below are run.
        ui::BoxRecorder boxes;
        EXPECT_FALSE(pressOk(second));
        EXPECT_TRUE(second.isVisible());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Edit Operator Account");
        EXPECT_EQ(boxes.boxes[0].text,
                  "Database error #: " + std::to_string(dbengine::kRecordChanged) + " has occurred");
    }
    EXPECT_EQ(text(second, OperEdit::NameEdit), "Second Clerk") << "the typed change stays in the editor";
    EXPECT_TRUE(second.control<QCheckBox>(204)->isChecked());
    // All three fields are checked, so a save that was refused but partly written would be
    // noticed.
    EXPECT_TRUE(pxOperatorPasswordMatches(*account("CLERK"), "First1")) << "the first save stays";
    EXPECT_STREQ(account("CLERK")->Text("Name"), clerk.Text("Name"));
    EXPECT_EQ(account("CLERK")->Number("Privilege Mask"), kClerk);
    second.closeWindow(ui::IdCancel);

    // Opened afresh, the same change is written over the first save, and a rename still is.
    runEditor(EditDialog::ModeEdit, "CLERK", [](OperEdit &e) {
        type(e, OperEdit::NameEdit, "Second Clerk");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_STREQ(account("CLERK")->Text("Name"), "Second Clerk");
    EXPECT_TRUE(pxOperatorPasswordMatches(*account("CLERK"), "First1"));
    runEditor(EditDialog::ModeEdit, "CLERK", [](OperEdit &e) {
        type(e, OperEdit::UserIdEdit, "CLERK2");
        EXPECT_TRUE(pressOk(e));
    });
    // A rename must move the row, not copy it: the old id is gone, and the new one has the same
    // password.
    EXPECT_FALSE(account("CLERK").has_value());
    ASSERT_TRUE(account("CLERK2").has_value());
    EXPECT_TRUE(pxOperatorPasswordMatches(*account("CLERK2"), "First1"));
    EXPECT_TRUE(rows().contains("CLERK2"));
}

// The last argument names the two runs, so a failure reads TableFiles or SqlServer instead of a
// bare index.
INSTANTIATE_TEST_SUITE_P(Engines, OperatorEnginesTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "SqlServer" : "TableFiles"; });
