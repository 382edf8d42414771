// Logging on to the report manager: the operator table's answers in the Logon dialog, a user
// id on the command line that a station must vouch for, and what ends the program.
#include "tests/reports/app/app_fixture.h"

#include <filesystem>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace {

constexpr const char *kBadAccount = "A valid Operator Account must be provided to Logon.";
constexpr const char *kNoViewRight = "To run Report Manager, the Operator must have the View Reports privilege.";

class Logon : public ReportAppTest {
protected:
    Logon() {
        site.addOperators({{"op1", "secret", 0x1FFFF}, {"op2", "other", 0x1010}, {"noview", "nv", 0x0FFF}});
    }
};

struct Attempt {
    const char *name;
    std::string userId, password;
    std::string box; // empty: logged on
};

} // namespace

// Each failure shows its reason, empties both edits and keeps the dialog open; a good one
// closes it and titles the main window.
TEST_F(Logon, DialogShowsEachReasonAndStaysOpenUntilALogonSucceeds) {
    const Attempt attempts[] = {
        {"unknown id", "nobody", "secret", kBadAccount},
        {"id over 15 characters", "op1op1op1op1op1x", "secret", kBadAccount},
        {"wrong password", "op1", "SECRET", kBadAccount},
        {"id differs in case", "OP1", "secret", kBadAccount},
        {"without View Reports", "noview", "nv", kNoViewRight},
        {"good", "op1", "secret", ""},
    };
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Logon");
        for (const Attempt &a : attempts) {
            boxes.boxes.clear();
            TypeLogon(dialog, a.userId, a.password);
            if (a.box.empty()) {
                EXPECT_TRUE(boxes.boxes.empty()) << a.name;
                EXPECT_FALSE(dialog.isRunning()) << a.name;
                continue;
            }
            ASSERT_EQ(boxes.boxes.size(), 1u) << a.name;
            EXPECT_EQ(boxes.boxes[0].text, a.box) << a.name;
            EXPECT_EQ(boxes.boxes[0].caption, "Report Manager") << a.name;
            EXPECT_EQ(EditText(dialog, IDC_LOGON_USERID), "") << a.name;
            EXPECT_EQ(EditText(dialog, IDC_LOGON_PASSWORD), "") << a.name;
            EXPECT_TRUE(dialog.isRunning()) << a.name;
        }
    });
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(Title(), "Report Manager [Current] - USER: op1");
    EXPECT_EQ(app->m_nPrivilegeMask, 0x1FFFF);
}

TEST_F(Logon, OperatorTableThatIsEmptyOrMissing) {
    const auto table = std::filesystem::path(site.data()) / "operator.db";
    auto attempt = [&](const char *name) {
        boxes.boxes.clear();
        ui::queueDialogDriver([&](ui::Dialog &dialog) {
            TypeLogon(dialog, "op1", "secret");
            EXPECT_TRUE(dialog.isRunning()) << name;
            dialog.notify(ui::IdCancel, ui::Notify::Clicked);
        });
        EXPECT_FALSE(Start({})) << name << ": Cancel at start ends the program";
        app.reset();
        // The empty command line's Cancel shows nothing more.
        return BoxTexts();
    };
    std::filesystem::remove(table);
    {
        pxManager manager("Commander");
        pxOperator empty;
        ASSERT_TRUE(empty.Create());
    }
    EXPECT_EQ(attempt("no rows"), std::vector<std::string>{"The Operator Table has no operator records."});
    std::filesystem::remove(table);
    EXPECT_EQ(attempt("no table"), std::vector<std::string>{"The Operator Table does not exist."});
}

// "9 op1": no password asked when a station vouches for op1. Two stations answer op1 and op2:
// either id is taken; op3, for which none vouches, gets the Logon dialog with its id filled in.
TEST_F(Logon, CommandLineIdIsTakenOnlyWhenAStationVouchesForIt) {
    VouchingStation first("op1"), second("op2", 0x1010);
    ASSERT_TRUE(first.ready() && second.ready());

    ASSERT_TRUE(Start({"9", "op1"}));
    EXPECT_EQ(Title(), "Report Manager [Current] - USER: op1");
    EXPECT_NE(app->OpenDocument(RptOperator), nullptr) << "the Operator report is open";
    app.reset();

    ASSERT_TRUE(Start({"9", "op2"})) << "the second station vouches for op2";
    EXPECT_EQ(Title(), "Report Manager [Current] - USER: op2");
    EXPECT_EQ(app->OpenDocument(RptOperator), nullptr) << "op2 lacks the full mask";
    app.reset();

    site.addOperators({{"op3", "three", 0x1FFFF}});
    std::string shownId;
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        shownId = EditText(dialog, IDC_LOGON_USERID);
        dialog.notify(ui::IdCancel, ui::Notify::Clicked);
    });
    EXPECT_FALSE(Start({"9", "op3"}));
    EXPECT_EQ(shownId, "op3");
    EXPECT_TRUE(boxes.boxes.empty()) << BoxTexts().front();
    app.reset();

    // The dialog logs op3 on with its password.
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        dialog.control<QLineEdit>(IDC_LOGON_PASSWORD)->setText("three");
        dialog.notify(ui::IdOk, ui::Notify::Clicked);
    });
    ASSERT_TRUE(Start({"9", "op3"}));
    EXPECT_EQ(Title(), "Report Manager [Current] - USER: op3");
    EXPECT_NE(app->OpenDocument(RptOperator), nullptr);
}

TEST_F(Logon, VouchedIdWithoutViewReportsEndsTheProgramWithItsReason) {
    VouchingStation station("noview", 0x0FFF);
    ASSERT_TRUE(station.ready());
    EXPECT_FALSE(Start({"9", "noview"}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNoViewRight});
}

// The code alone: the Logon dialog, then the report.
TEST_F(Logon, CodeAloneAsksInTheDialogThenOpensTheReport) {
    ui::queueDialogDriver([&](ui::Dialog &dialog) { TypeLogon(dialog, "op1", "secret"); });
    ASSERT_TRUE(Start({"9"}));
    EXPECT_NE(app->OpenDocument(RptOperator), nullptr);

    app.reset();
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        TypeLogon(dialog, "op1", "wrong");
        dialog.notify(ui::IdCancel, ui::Notify::Clicked);
    });
    boxes.boxes.clear();
    EXPECT_FALSE(Start({"9"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kBadAccount, kBadAccount}))
        << "the failure in the dialog, then once more as the program ends";
}
