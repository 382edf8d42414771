/*
 * Checks the logon box against an in-memory operator table. A test fills the table, a queued
 * driver types the texts and presses the buttons, and the outcome is read from the dialog's
 * result, the recorded message boxes, the caller's row and the current operator in the program
 * options. A refused logon leaves the dialog open, so the driver's press of Exit is what ends it
 * with the cancel result.
 */
#include "common/pxtables/operator_password.h"
#include "custlib/general_options.h"
#include "custlib/logon_dialog.h"
#include "platform/ui/test_hooks.h"
#include "tests/custlib/kit_fixture.h"
#include "tests/custlib/logon_driver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>

using namespace orvessa;

namespace {

// The operator table's rows as the logon box reads them.
class Accounts : public OperatorAccounts {
public:
    // Counting the calls lets a test prove that the table was never consulted.
    long CountRows() override {
        ++counts;
        return static_cast<long>(rows.size());
    }
    std::string DataFilePath() const override { return "/site/c/Data/operator.db"; }
    // The row is written only when the id is found, so a miss leaves the caller's row as it was.
    bool Find(const std::string &userId, OperatorAccount &row) override {
        auto it = rows.find(userId);
        if (it == rows.end())
            return false;
        row = it->second;
        return true;
    }
    // The password is stored hashed, as the logon box expects to compare it, so tests can pass
    // plain text on both sides.
    void add(const std::string &id, const std::string &name, const std::string &password, double mask) {
        rows[id] = {id, name, HashOperatorPassword(password), mask};
    }
    std::map<std::string, OperatorAccount> rows;
    int counts = 0;
};

const char *const Invalid = "A valid Operator Account must be provided to logon.";

} // namespace

class Logon : public test::KitTest {
protected:
    void SetUp() override {
        test::KitTest::SetUp();
        SetProgramOptions(&options);
    }
    // The options pointer is cleared while the options member still exists, and drivers that no
    // dialog used are dropped so that they cannot run in a later test's dialog.
    void TearDown() override {
        SetProgramOptions(nullptr);
        ui::clearDialogDrivers();
        test::KitTest::TearDown();
    }
    // Types the texts, presses Logon, and Exit when the dialog is still open afterwards.
    int run(const QString &userId, const QString &password) { return test::RunLogon({accounts, row}, userId, password); }

    TGeneralOptions options{"Commander"};
    Accounts accounts;
    OperatorAccount row;
    ui::BoxRecorder boxes;
};

TEST_F(Logon, TheStoredPasswordLogsOnAndTheOperatorBecomesCurrent) {
    accounts.add("ADMIN", "Site Administrator", "Secret7", 257);
    EXPECT_EQ(run("ADMIN", "Secret7"), ui::IdOk);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(row.name, "Site Administrator");
    EXPECT_EQ(row.privilegeMask, 257);
    // The options receive the user id, not the display name that the row carries.
    EXPECT_EQ(options.OperatorName(), "ADMIN");
}

TEST_F(Logon, WrongPasswordWrongCaseOrUnknownUserGetTheSameMessage) {
    accounts.add("ADMIN", "Site Administrator", "Secret7", 257);
    accounts.add("ADMIN12345678901", "", "x", 0); // never reachable: longer than the field
    struct Case {
        const char *name, *userId, *password;
    } cases[] = {
        {"wrong password", "ADMIN", "Secret8"},
        {"password in another case", "ADMIN", "SECRET7"},
        {"unknown user", "GUEST", "Secret7"},
        {"user id longer than the field", "ADMIN12345678901", "x"},
        {"empty texts", "", ""},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the count of one below belongs to this attempt alone.
        boxes.boxes.clear();
        EXPECT_EQ(run(c.userId, c.password), ui::IdCancel) << c.name;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes.boxes[0].text, Invalid) << c.name;
        EXPECT_EQ(boxes.boxes[0].caption, "Brisane Logon") << c.name;
        EXPECT_EQ(boxes.boxes[0].style, ui::BoxOk) << c.name;
    }
    // After five refusals the operator name still has its initial value.
    EXPECT_EQ(options.OperatorName(), "Default");
    EXPECT_TRUE(row.userId.empty()) << "a refused logon hands the caller no row";
}

TEST_F(Logon, AnEmptyOperatorTableIsNamedInTheMessage) {
    EXPECT_EQ(run("ADMIN", "Secret7"), ui::IdCancel);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The Operator Table :\n\n    /site/c/Data/operator.db\n\nhas no operator records.");
    EXPECT_EQ(boxes.boxes[0].caption, "Velcor Access Logon");
}

TEST_F(Logon, ExitClosesWithTwoWithoutReadingTheTable) {
    LogonDialog d(nullptr, {accounts, row});
    // The driver is queued before execute because execute returns only once the dialog has closed.
    ui::queueDialogDriver([](ui::Dialog &dlg) { QTest::mouseClick(dlg.control<QPushButton>(ui::IdCancel), Qt::LeftButton); });
    EXPECT_EQ(d.execute(), ui::IdCancel);
    EXPECT_EQ(accounts.counts, 0);
}

TEST_F(Logon, EditsTakeThirtyCharactersAndLongPasswordsNeverMatch) {
    const QString password16 = "abcdefghijklmnop";
    accounts.add("LONG", "", password16.toStdString(), 0);
    LogonDialog d(nullptr, {accounts, row});
    // Creating the dialog without executing it makes its edits available for typing directly.
    d.create();
    auto *user = d.control<QLineEdit>(LogonUserIdEdit);
    // One character more than the limit is typed, so the last is dropped.
    QTest::keyClicks(user, QString(31, 'u'));
    EXPECT_EQ(user->text().size(), LogonDialog::EditLimit);
    EXPECT_EQ(d.control<QLineEdit>(LogonPasswordEdit)->echoMode(), QLineEdit::Password);
    d.closeWindow(ui::IdCancel);

    // The stored hash was made from these same 16 characters, and the logon is refused all the
    // same: the length decides here, not a mismatch in the text.
    EXPECT_EQ(run("LONG", password16), ui::IdCancel);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, Invalid);
}
