/*
 * Runs the logon box over an operator table stored in a temporary site folder, so hashing, storage
 * and lookup work together. Each test starts with a newly created table, adds operators where
 * needed and logs on through the shared driver. The result is read from the dialog, the message
 * boxes and the row handed back.
 */
#include "common/pxmanager.h"
#include "common/pxtables/operator_password.h"
#include "common/pxtables/pxtables.h"
#include "custlib/general_options.h"
#include "custlib/operator_accounts.h"
#include "platform/ui/test_hooks.h"
#include "tests/custlib/kit_fixture.h"
#include "tests/custlib/logon_driver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvessa;

// The logon box over a real operator table file.
class OperatorTableLogon : public test::KitTest {
protected:
    void SetUp() override {
        test::KitTest::SetUp();
        SetProgramOptions(&options);
        ASSERT_TRUE(table.Create());
    }
    void TearDown() override {
        SetProgramOptions(nullptr);
        ui::clearDialogDrivers();
        test::KitTest::TearDown();
    }
    // The assertions leave only this helper when they fail; the calling test carries on, and its
    // logon then fails too.
    void addOperator(const char *id, const char *password, double mask) {
        pxOperatorRecord row;
        row.SetText("UserId", id);
        row.SetText("Name", "Site Administrator");
        ASSERT_TRUE(pxSetOperatorPassword(row, password));
        row.SetNumber("Privilege Mask", mask);
        ASSERT_TRUE(table.Insert(row));
    }
    int run(const QString &userId, const QString &password) { return test::RunLogon({accounts, current}, userId, password); }

    pxManager manager{"Commander"};
    TGeneralOptions options{"Commander"};
    // Declared before the accounts, which are built from it, and after the base class has provided
    // the site folder.
    pxOperator table{site.root().c_str()};
    OperatorTableAccounts accounts{table};
    OperatorAccount current;
    ui::BoxRecorder boxes;
};

TEST_F(OperatorTableLogon, EmptyTableNamesItsFile) {
    EXPECT_EQ(run("ADMIN", "Secret7"), ui::IdCancel);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find((site.root() / "operator.db").string()), std::string::npos)
        << boxes.boxes[0].text;
}

TEST_F(OperatorTableLogon, StoredHashDecidesAndTheRowBecomesCurrent) {
    addOperator("ADMIN", "Secret7", 257);
    // The refused attempt comes first, which also shows that it does not stand in the way of the
    // correct one.
    EXPECT_EQ(run("ADMIN", "secret7"), ui::IdCancel) << "another letter case is another password";
    EXPECT_EQ(run("ADMIN", "Secret7"), ui::IdOk);
    EXPECT_EQ(current.userId, "ADMIN");
    EXPECT_EQ(current.privilegeMask, 257);
}
