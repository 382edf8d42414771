// The station as a real process: one per computer, and its link to the report manager (a
// recording program registered under the report manager's window class).
#include "client/shell/client_ids.h"
#include "common/names.h"
#include "platform/ipc/window_messages.h"
#include "tests/client/shell/station_site.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvessa;
namespace fs = std::filesystem;

namespace {

// The partner logs message numbers in decimal, so these three appear in its log as 1129, 1130 and
// 1131.
constexpr std::uint32_t ReportOpen = 0x0400 + 105, ReportOperator = 0x0400 + 106, ReportClose = 0x0400 + 107;

// Runs one station from constructor to destructor, so a test that stops at a failed assertion
// leaves no station behind to disturb the next one.
class StationProcess {
public:
    explicit StationProcess(const fs::path &program) {
        process_.setProgram(QString::fromStdString(program.string()));
        process_.start();
    }
    ~StationProcess() { kill(); }
    // SIGKILL gives the station no chance to tidy up, which is the state the lock test needs. The
    // wait afterwards makes sure that the process is gone before another is started.
    void kill() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
            process_.waitForFinished(5000);
        }
    }
    bool waitForExit(int ms = 15000) {
        return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, ms);
    }
    int exitCode() const { return process_.exitCode(); }
    // Reading drains the process's buffer, so the text is gathered in errors_; a second call, as
    // in a failure message, still returns the whole output.
    std::string errors() { return errors_ += process_.readAllStandardError().toStdString(); }

private:
    QProcess process_;
    std::string errors_;
};

class StationProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin);
        test::PlaceProgram(OSKELN_PROGRAM, bin / "oskeln");
        site.addOperators({{user, "secret", 0x1014}});
        // Set before a station starts, because a child process receives its copy of the
        // environment at that moment.
        setenv("ORVESSA_TEST_PARTNER_LOG", partnerLog.c_str(), 1);
    }
    void TearDown() override { unsetenv("ORVESSA_TEST_PARTNER_LOG"); }

    // The station is up once its frame shows the operator logged on automatically.
    bool stationLoggedOn(int ms = 15000) {
        return QTest::qWaitFor(
            [&] {
                // Class and title are both compared, so a station whose frame exists but shows no
                // operator yet does not count as up.
                for (const auto &w : ipc::registeredWindows())
                    if (w.className == ProgramTable[PT_ClassClient] &&
                        w.title.find("USER: " + user) != std::string::npos)
                        return true;
                return false;
            },
            ms);
    }
    void command(int id) {
        const auto station = ipc::findWindow(ProgramTable[PT_ClassClient], "");
        ASSERT_TRUE(station);
        ASSERT_TRUE(ipc::postWindowMessage(*station, {ui::MsgCommand, static_cast<std::uint64_t>(id), 0}));
    }
    bool partnerSaid(const std::string &line, int ms = 10000) {
        // The newline is part of the search, so a half-written line or a longer one with the same
        // beginning is not taken for a match.
        return QTest::qWaitFor([&] { return test::readFile(partnerLog).find(line + "\n") != std::string::npos; }, ms);
    }

    // Must stay ahead of bin and partnerLog: members are initialised in the order of declaration,
    // and both paths are built from its root.
    test::StationSite site;
    std::string user = test::AccountName();
    fs::path bin = site.site.root() / "bin";
    fs::path partnerLog = site.site.root() / "partner.log";
};

} // namespace

TEST_F(StationProcessTest, ASecondStationIsRefusedAndAKilledOneLeavesNoLock) {
    StationProcess first(bin / "oskeln");
    // The first station has to be up before the second starts, otherwise it would be open which of
    // the two is refused.
    ASSERT_TRUE(stationLoggedOn());

    StationProcess second(bin / "oskeln");
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_NE(second.errors().find("[Startup Error] Commander already running or partially running.  Restart if not "
                                   "running."),
              std::string::npos)
        << second.errors();
    EXPECT_FALSE(first.waitForExit(500)) << "the first one runs on";

    first.kill();
    // The first one ended without any cleanup, so this logon shows that the mark of a running
    // station does not outlive its process.
    StationProcess third(bin / "oskeln");
    EXPECT_TRUE(stationLoggedOn()) << third.errors();
}

TEST_F(StationProcessTest, ReportsGoToTheReportManagerStartedOrRunning) {
    test::PlaceProgram(REPORT_PARTNER, bin / "kindrel32");
    StationProcess station(bin / "oskeln");
    ASSERT_TRUE(stationLoggedOn());

    // None runs: "&Cardholder" starts it with the letter and the user id as its arguments.
    command(140);
    ASSERT_TRUE(partnerSaid("args 1 " + user)) << test::readFile(partnerLog);
    // Without this wait the next command could come before the partner has registered its window,
    // and the station would not find it running.
    ASSERT_TRUE(partnerSaid("ready"));
    // It runs: "Point E&vents" asks it for report 7.
    command(145);
    // The report is passed as a character code: '7' is 55, so the expected line is "got 1129 55
    // 0".
    EXPECT_TRUE(partnerSaid("got " + std::to_string(ReportOpen) + " " + std::to_string('7') + " 0"))
        << test::readFile(partnerLog);

    // A station that logs on tells the running report manager who through "wm_kindrel".
    station.kill();
    // The report manager outlives the station that started it, so this new station meets one that
    // is already running.
    StationProcess next(bin / "oskeln");
    ASSERT_TRUE(stationLoggedOn());
    EXPECT_TRUE(partnerSaid("got " + std::to_string(ReportOperator) + " 0 0"));
    EXPECT_TRUE(partnerSaid("operator " + user)) << test::readFile(partnerLog);

    // Logoff closes it.
    command(client::CmLogoffId);
    EXPECT_TRUE(partnerSaid("got " + std::to_string(ReportClose) + " 0 0"));
}
