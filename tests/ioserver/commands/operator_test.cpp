// The operator link: the server's window in this process, the commander station's service
// "Commander" (topic "Operator") in a program of its own. The privilege mask enables the
// diagnostics, the user id switches the per-operator options and geometry, and a station
// started after the server is found when its service appears.
#include "custlib/general_options.h"
#include "tests/ioserver/app/server_fixture.h"
#include "tests/support/helper_process.h"

#include <QProcess>

#include <deque>

namespace orvessa::test {
namespace {

class StationProcess {
public:
    explicit StationProcess(const QStringList &arguments = {}) {
        EXPECT_TRUE(StartHelper(process_, OPERATOR_STATION, arguments));
        EXPECT_TRUE(waitForLine("ready")) << "the station offers its service";
    }
    ~StationProcess() { StopHelper(process_); }
    // The station's operator changes; the server hears of it through its advise links.
    void logOn(const std::string &userId, long mask) {
        send("op " + userId + " " + std::to_string(mask));
        EXPECT_TRUE(waitForLine("changed"));
    }

private:
    void send(const std::string &line) { SendLine(process_, line); }
    // Keeps the test's event loop going meanwhile: the server answers the station from it.
    bool waitForLine(const std::string &wanted) {
        return QTest::qWaitFor(
            [&] {
                while (process_.canReadLine())
                    if (process_.readLine().trimmed().toStdString() == wanted)
                        return true;
                return false;
            },
            10000);
    }
    QProcess process_;
};

bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 10000); }

// The link's advise requests go out without waiting for their answers; a logon at the station
// before they arrived there would reach no link.
void letTheAdvisesArrive(ServerRig &rig) { rig.settle(300); }

TEST(ServerOperatorLink, ThePrivilegeMaskEnablesTheDiagnosticsAndTheUserIdSwitchesTheOptions) {
    ServerRig rig;
    // Bob's own place for the window.
    rig.options->SetOperator("bob");
    rig.options->SetDWord("X", 300);
    rig.options->SetDWord("Y", 200);
    rig.options->SetDWord("W", 420);
    rig.options->SetDWord("H", 310);
    rig.options->SetOperator(nullptr);

    StationProcess station;
    IOServerWindow &w = rig.start();
    ASSERT_TRUE(waitFor([&] { return w.OperatorLinkUp(); }));
    EXPECT_EQ(w.PrivilegeMask(), 0);
    letTheAdvisesArrive(rig);
    EXPECT_FALSE(w.CommandEnabled(IOServerWindow::CM_DIAGNOSTICS)) << "nobody logged on";

    station.logOn("bob", 1024);
    ASSERT_TRUE(waitFor([&] { return w.PrivilegeMask() == 1024 && w.OperatorName() == "bob"; }))
        << "mask " << w.PrivilegeMask() << ", operator \"" << w.OperatorName() << "\"";
    EXPECT_TRUE(w.CommandEnabled(IOServerWindow::CM_DIAGNOSTICS)) << "bit 0x0400";
    EXPECT_EQ(rig.options->OperatorName(), "bob");
    EXPECT_EQ(w.geometry(), QRect(300, 200, 420, 310)) << "bob's geometry";

    station.logOn("carl", 4);
    ASSERT_TRUE(waitFor([&] { return w.PrivilegeMask() == 4 && w.OperatorName() == "carl"; }));
    EXPECT_FALSE(w.CommandEnabled(IOServerWindow::CM_DIAGNOSTICS));
    EXPECT_EQ(ProgramOptions()->GetDWord("X"), -1) << "carl has no place of his own yet";
    {
        TGeneralOptions bob(IOServerWindow::kTitle);
        bob.SetOperator("bob");
        EXPECT_EQ(bob.GetDWord("W"), 420) << "bob's place kept as he left it";
    }

    station.logOn("dora", 1);
    ASSERT_TRUE(waitFor([&] { return w.PrivilegeMask() == 1; }));
    EXPECT_TRUE(w.CommandEnabled(IOServerWindow::CM_DIAGNOSTICS)) << "bit 0x0001";
}

TEST(ServerOperatorLink, AStationStartedAfterTheServerIsLinkedWhenItsServiceAppears) {
    ServerRig rig;
    IOServerWindow &w = rig.start();
    rig.settle(200); // the link's first attempt finds no station
    EXPECT_FALSE(w.OperatorLinkUp());

    StationProcess station({"erin", "1025"});
    ASSERT_TRUE(waitFor([&] { return w.PrivilegeMask() == 1025; })) << "asked for the mask once linked";
    EXPECT_TRUE(w.OperatorLinkUp());
    letTheAdvisesArrive(rig);
    station.logOn("fred", 8);
    ASSERT_TRUE(waitFor([&] { return w.PrivilegeMask() == 8 && w.OperatorName() == "fred"; }))
        << "and following the station's changes";
}

} // namespace
} // namespace orvessa::test
