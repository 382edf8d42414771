// Logon and logoff at the station: the automatic first logon, the operator's rights, what the
// DDE service tells linked programs, and the operator passed to a running report manager.
#include "common/dde/dde_conversation.h"
#include "common/names.h"
#include "platform/ipc/shared_mapping.h"
#include "tests/client/link/report_partner.h"
#include "tests/client/shell/station_fixture.h"


using namespace orvessa;
using test::ReportPartner;
using test::StationTest;

namespace {

// A client of the station's "Operator" topic that keeps every advise it gets.
class OperatorWatcher : public DDEConversation {
public:
    void OnAdviseData(DDETransaction &t) override {
        // Each advise is kept as "item=text", and one without data as "item=", the same as an
        // empty text.
        got.push_back(t.name2.text() + "=" +
                      (t.data ? nstring(t.data->bytes.data(), t.data->bytes.size()).Text() : std::string()));
        t.result = dde::kAck;
    }
    // Compares whole lines, so "UserId=" matches only an empty user id and not the start of
    // "UserId=NIGHT".
    bool saw(const std::string &line) const { return std::find(got.begin(), got.end(), line) != got.end(); }
    std::vector<std::string> got;
};

} // namespace

TEST_F(StationTest, TheFirstLogonTakesTheAccountsOperatorAndChangeOperatorAsks) {
    // The operator bears the name of the account the test runs under, which is what the first
    // logon looks for. The password is never typed, so start is used here and no logon box is
    // driven.
    site.addOperators({{test::AccountName(), "unused", 0x100}});
    ZandrelWindow &w = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsLoggedOn(); }, 5000)) << "no logon box: none was driven";
    EXPECT_EQ(w.CurrentOperator().userId, test::AccountName());
    EXPECT_EQ(w.PrivilegeMask(), 0x100);

    changeOperator("ADMIN", "pw");
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the logon box was shown";
    EXPECT_EQ(w.CurrentOperator().userId, "ADMIN");
    EXPECT_EQ(caption(), "Commander Client - USER: ADMIN");
}

TEST_F(StationTest, TheMaskGivesTheEventRights) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    // 0x1000 alone gives 0x9C; 0x100 adds 1 to that and 0x200 adds 2, so 0x300 gives 0x9F. A mask
    // of 0 gives no rights at all. The order matters at the end: -1 leaves the mask as it was, so
    // its 0x9F comes from the 0x1FFFF just before.
    const std::pair<std::int32_t, int> cases[] = {{0x100, 0x9D}, {0x300, 0x9F}, {0, 0},          {0x200, 0x9E},
                                                  {0x1000, 0x9C}, {0x1FFFF, 0x9F}, {-1, 0x9F}};
    for (const auto &[mask, rights] : cases) {
        w.SetOperator(mask, nullptr);
        EXPECT_EQ(w.EventRights(), rights) << "mask " << std::hex << mask << " (-1 keeps what was)";
    }
    EXPECT_EQ(w.RememberedUserId(), "ADMIN") << "no user id given: kept";
}

TEST_F(StationTest, LinkedProgramsLearnOfEachLogonAndLogoff) {
    site.addOperators({{"NIGHT", "pw2", 0x300}});
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    auto *watcher = new OperatorWatcher; // the application owns it
    ASSERT_TRUE(watcher->Connect("Commander", "Operator"));
    // The links are made before the operator changes, so that the watcher is told of the change to
    // NIGHT and of the logoff after it.
    ASSERT_TRUE(watcher->Advise("UserId", true, false));
    ASSERT_TRUE(watcher->Advise("Privilege Mask", true, false));

    nstring name;
    ASSERT_TRUE(watcher->Request("Name", name)) << "links are made asynchronously: a request waits for them";
    EXPECT_STREQ(name.Text(), "ADMIN the operator");

    changeOperator("NIGHT", "pw2");
    // The mask is sent as decimal text: 0x300 arrives as 768.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher->saw("UserId=NIGHT") && watcher->saw("Privilege Mask=768"); }))
        << ::testing::PrintToString(watcher->got);
    // A logoff is told as an empty user id and a mask of 0, not by ending the link, so the watcher
    // can still request the name afterwards.
    w.CmLogoff();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher->saw("UserId=") && watcher->saw("Privilege Mask=0"); }))
        << ::testing::PrintToString(watcher->got);
    name = "";
    ASSERT_TRUE(watcher->Request("Name", name));
    EXPECT_STREQ(name.Text(), "");
}

TEST_F(StationTest, EachLogonTellsTheRunningReportManagerTheWholeUserId) {
    site.addOperators({{"AB", "pw", 0x1FFFF}, {"SUPERVISOR12345", "pw", 0x1FFFF}});
    // The report manager has to be running before the logon, as only a running one is told.
    ReportPartner partner(site.site.root() / "partner.log");
    startLoggedOn("AB", "pw");
    EXPECT_TRUE(partner.said("operator AB")) << partner.log();
    // The first mapping, kept open, would have held the name at three bytes.
    changeOperator("SUPERVISOR12345", "pw");
    EXPECT_TRUE(partner.said("operator SUPERVISOR12345")) << partner.log();
    EXPECT_EQ(partner.log().find("Unable"), std::string::npos);
}

TEST_F(StationTest, AReportManagerThatCannotBeToldIsClosed) {
    site.addOperators({{"SUPERVISOR12345", "pw", 0x1FFFF}});
    ReportPartner partner(site.site.root() / "partner.log");
    startLoggedOn("ADMIN", "pw");
    // Waiting for this line makes sure that the mapping exists before the test opens it.
    ASSERT_TRUE(partner.said("operator ADMIN"));
    // Someone holds the old mapping: the name stays six bytes long, too short to tell.
    ipc::SharedMapping held;
    // A named mapping lives on, at its first size, while anyone has it open. ADMIN with its end
    // byte takes 6 bytes, while SUPERVISOR12345 needs 16.
    ASSERT_TRUE(held.open(IniVocabulary[IV_FileMappingReports]));
    // Set up before the change of operator, so that it is there when the box comes up.
    ui::BoxRecorder boxes;
    changeOperator("SUPERVISOR12345", "pw");
    ASSERT_NO_FATAL_FAILURE(partner.expectClosedAfterTheBox(boxes));
    // The old name must still be whole: a name that does not fit is not written in part, since a
    // reader would take the piece for another user id.
    EXPECT_EQ(std::string(held.data()), "ADMIN") << "nothing cut short was written";
}

TEST_F(StationTest, WithoutAReportManagerLogonTellsNobody) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    // With no report manager running the call still returns true, so having nobody to tell does
    // not count as a failure.
    EXPECT_TRUE(w.NotifyReportManagerLogon());
    ipc::SharedMapping probe;
    EXPECT_FALSE(probe.open(IniVocabulary[IV_FileMappingReports])) << "no mapping is made for nobody";
}
