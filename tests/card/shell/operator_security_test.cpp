// What the operator editor leaves in the operator table file, read with SQLite itself: never a
// typed password, a salt of its own per account, the stored value untouched by edits that type
// none; a changed password takes effect for a logon in another process; and no password or hash
// reaches the log or a message box.
#include "platform/paths/paths.h"
#include "tests/card/shell/operators_fixture.h"

#include <QProcess>
#include <sqlite3.h>

#include <map>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Drives the Operators list and its editor through their widgets, then checks the result from
// outside the program's own table classes. Accounts go in through addAccount or runEditor, which
// press buttons on the open list, so openList has to come first. storedPasswords then opens the
// table file on a separate read-only SQLite connection, and logOnElsewhere hands a password to the
// probe program, which reads the table in its own process. Comparing values from before and after
// an edit shows what the editor wrote.
class OperatorSecurityTest : public OperatorsTest {
protected:
    // UserId -> Password of every row of the table file.
    static std::map<std::string, std::string> storedPasswords() {
        std::map<std::string, std::string> out;
        const std::string file = paths::hostPath(pxOperator().FullPath());
        sqlite3 *db = nullptr;
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT; a
        // failure is recorded and the code goes on.
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << file;
        sqlite3_stmt *rows = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, R"(SELECT "UserId", "Password" FROM "operator")", -1, &rows, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        // A failed prepare leaves rows null, which skips the loop and returns an empty map. The
        // password is copied by byte count, so comparisons cover its full length.
        while (rows && sqlite3_step(rows) == SQLITE_ROW)
            out[reinterpret_cast<const char *>(sqlite3_column_text(rows, 0))] =
                std::string(static_cast<const char *>(sqlite3_column_blob(rows, 1)), sqlite3_column_bytes(rows, 1));
        sqlite3_finalize(rows);
        sqlite3_close(db);
        return out;
    }

    // The logon box of another process: 0 logged on, 1 refused.
    static int logOnElsewhere(const std::string &userId, const std::string &password) {
        QProcess probe;
        probe.start(LOGON_PROBE, {QString::fromStdString(userId)});
        EXPECT_TRUE(probe.waitForStarted(5000));
        // The newline ends the line the probe reads as the password; closing the channel then
        // gives it end of input.
        probe.write((password + "\n").c_str());
        probe.closeWriteChannel();
        EXPECT_TRUE(probe.waitForFinished(30000)) << userId;
        // A crashed probe has no meaningful exit code; -1 keeps it apart from 0, 1 and 2.
        return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    }

    void addAccount(const std::string &userId, const std::string &password) {
        runEditor(EditDialog::ModeNew, nullptr, [&](OperEdit &e) {
            fill(e, userId, password, password, userId + " the operator");
            click(e, 204);
            EXPECT_TRUE(pressOk(e)) << userId;
        });
    }
};

} // namespace

TEST_F(OperatorSecurityTest, TheFileHoldsNoTypedPasswordAndASaltPerAccount) {
    openList();
    addAccount("ANNA", "Same4pass");
    addAccount("BERT", "Same4pass");
    const auto stored = storedPasswords();
    // ANNA and BERT, the fixture's CLERK and LIMITED, and ADMIN, who is logged on.
    ASSERT_EQ(stored.size(), 5u);
    for (const auto &[userId, password] : stored) {
        EXPECT_EQ(password.find("Same4pass"), std::string::npos) << userId;
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(password.rfind("$argon2id$", 0), 0u) << userId << ": " << password;
    }
    EXPECT_NE(stored.at("ANNA"), stored.at("BERT"));
}

TEST_F(OperatorSecurityTest, EditsWithoutAPasswordLeaveTheStoredValueByteForByte) {
    openList();
    const std::string before = storedPasswords().at("CLERK");
    runEditor(EditDialog::ModeEdit, "CLERK", [](OperEdit &e) {
        type(e, OperEdit::NameEdit, "Clara Clerk");
        // Box 212 is bit 0x1000, so CLERK's mask goes from 0x10000 to 0x11000 while both password
        // fields stay untouched.
        click(e, 212);
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(storedPasswords().at("CLERK"), before);
    EXPECT_EQ(account("CLERK")->Number("Privilege Mask"), kClerk | 0x1000);
    runEditor(EditDialog::ModeEdit, "CLERK", [](OperEdit &e) {
        type(e, OperEdit::UserIdEdit, "CLARA");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(storedPasswords().at("CLARA"), before) << "renamed";
}

TEST_F(OperatorSecurityTest, AChangedPasswordLogsOnInAnotherProgramAndTheOldOneNoLonger) {
    openList();
    // Shows that the old password works first, so the later refusal comes from the change.
    EXPECT_EQ(logOnElsewhere("CLERK", "pw"), 0);
    runEditor(EditDialog::ModeEdit, "CLERK", [](OperEdit &e) {
        type(e, OperEdit::PasswordEdit, "Fresh8");
        type(e, OperEdit::ConfirmEdit, "Fresh8");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(logOnElsewhere("CLERK", "pw"), 1);
    EXPECT_EQ(logOnElsewhere("CLERK", "Fresh8"), 0);
    EXPECT_EQ(logOnElsewhere("CLERK", "fresh8"), 1);
}

TEST_F(OperatorSecurityTest, NoPasswordOrHashReachesTheLogOrAMessage) {
    const std::string typed = "Hidden42";
    ui::BoxRecorder boxes;
    ::testing::internal::CaptureStderr();
    openList();
    addAccount("ANNA", typed);
    // One editor session: three refused OKs, each for a different reason, then an accepted one.
    runEditor(EditDialog::ModeEdit, "ANNA", [&](OperEdit &e) {
        type(e, OperEdit::PasswordEdit, typed + " ");
        type(e, OperEdit::ConfirmEdit, typed + " ");
        EXPECT_FALSE(pressOk(e)) << "a last blank";
        type(e, OperEdit::PasswordEdit, typed);
        type(e, OperEdit::ConfirmEdit, typed + "x");
        EXPECT_FALSE(pressOk(e)) << "not confirmed";
        type(e, OperEdit::UserIdEdit, "CLERK");
        // The confirmation matches again, which leaves the taken id as the reason for the refusal.
        type(e, OperEdit::ConfirmEdit, typed);
        EXPECT_FALSE(pressOk(e)) << "a taken id";
        type(e, OperEdit::UserIdEdit, "ANNA");
        EXPECT_TRUE(pressOk(e));
    });
    std::vector<std::string> secrets{typed, "$argon2"};
    // Collected before the deletion, while ANNA's hash is still in the file.
    for (const auto &[userId, password] : storedPasswords())
        secrets.push_back(password);
    boxes.answers = {ui::AnswerYes};
    select("ANNA");
    press(ExamDialog::DeleteId);
    // Ends the capture after the deletion, so that its log lines are searched too.
    const std::string log = ::testing::internal::GetCapturedStderr();

    // Three refusals and the delete question; without this minimum the search below could pass on
    // an empty list.
    EXPECT_GE(boxes.boxes.size(), 4u);
    for (const std::string &secret : secrets) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log:\n" << log;
        for (const ui::BoxRequest &box : boxes.boxes)
            EXPECT_EQ((box.caption + box.text).find(secret), std::string::npos) << secret << " in " << boxText(box);
    }
}
