// The report manager as a real process: started with a report code and a user id, found by
// its window class, closed by the stations' message; and end to end with the monitoring
// client as the station that starts it, asks it for a report and changes the operator.
#include "client/shell/client_ids.h"
#include "common/names.h"
#include "platform/ini/ini.h"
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

constexpr std::uint32_t CloseReportManager = 0x0400 + 107;
constexpr int kOperatorReportCommand = 148; // the station's "&Operator" report ('9')

// A program placed in the test's own folder: the station looks for its partners beside itself.
void PlaceProgram(const fs::path &from, const fs::path &to) {
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec)
        fs::copy_file(from, to, ec);
    ASSERT_FALSE(ec) << to << ": " << ec.message();
}

// A process whose standard error goes to a file, which outlives it: a program it starts
// writes there too.
class Process {
public:
    Process(const fs::path &program, const QStringList &args, const fs::path &log, const fs::path &output = {}) {
        process_.setStandardOutputFile(output.empty() ? QProcess::nullDevice() : QString::fromStdString(output.string()));
        process_.setStandardErrorFile(QString::fromStdString(log.string()), QIODevice::Append);
        process_.start(QString::fromStdString(program.string()), args);
    }
    ~Process() { Kill(); }
    void Kill() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
            process_.waitForFinished(5000);
        }
    }
    bool WaitForExit(int ms = 15000) {
        return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, ms);
    }
    int ExitCode() const { return process_.exitCode(); }

private:
    QProcess process_;
};

class KindrelProcess : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin);
        PlaceProgram(KINDREL_PROGRAM, bin / "kindrel32");
        site.writeIni("[Report Manager]\nPrintDevice=,," + (site.site.root() / "printed.pdf").string() + "\n");
    }
    void TearDown() override {
        // A report manager that a failed case left running goes with the case.
        if (const auto window = ipc::findWindow(ProgramTable[PT_ClassReports], ""))
            ipc::postWindowMessage(*window, {CloseReportManager, 0, 0});
        EXPECT_TRUE(Gone());
    }

    std::string Log() const { return orvessa::test::readFile(log); }
    bool Logged(const std::string &line, int ms = 15000) const {
        return QTest::qWaitFor([&] { return Log().find(line) != std::string::npos; }, ms);
    }
    // The report manager's window with that title.
    bool Running(const std::string &title, int ms = 15000) const {
        return QTest::qWaitFor(
            [&] {
                for (const auto &w : ipc::registeredWindows())
                    if (w.className == ProgramTable[PT_ClassReports] && w.title == title)
                        return true;
                return false;
            },
            ms);
    }
    bool Gone(int ms = 15000) const {
        return QTest::qWaitFor([] { return !ipc::findWindow(ProgramTable[PT_ClassReports], ""); }, ms);
    }
    std::string ClassName() const { return ini::profileString("Report Manager", "ClassName", "<missing>"); }

    orvessa::test::StationSite site;
    fs::path bin = site.site.root() / "bin";
    fs::path log = site.site.root() / "programs.log";
};

} // namespace

TEST_F(KindrelProcess, VouchedIdOnTheCommandLineRunsUntilTheCloseMessage) {
    site.addOperators({{"op1", "secret", 0x1FFFF}});
    const fs::path said = site.site.root() / "station.out";
    Process station(OPERATOR_STATION, {"op1", "131071"}, log, said);
    ASSERT_TRUE(QTest::qWaitFor([&] { return orvessa::test::readFile(said).find("ready") != std::string::npos; }, 10000));
    Process kindrel(bin / "kindrel32", {"9", "op1"}, log);
    ASSERT_TRUE(Running("Report Manager [Current] - USER: op1")) << Log();
    EXPECT_TRUE(Logged("kindrel: Operator Report opened")) << Log();
    EXPECT_EQ(ClassName(), "Report Manager");

    const auto window = ipc::findWindow(ProgramTable[PT_ClassReports], "");
    ASSERT_TRUE(window);
    ASSERT_TRUE(ipc::postWindowMessage(*window, {CloseReportManager, 0, 0}));
    ASSERT_TRUE(kindrel.WaitForExit()) << Log();
    EXPECT_EQ(kindrel.ExitCode(), 0);
    EXPECT_EQ(ClassName(), "");
    EXPECT_EQ(ini::profileString("Report Manager", "W", "<missing>"), "600") << "the placement is kept";
}

// Without a station that vouches, the id needs its password; nobody is there to type it.
TEST_F(KindrelProcess, IdNobodyVouchesForEndsWithoutAnOperatorToTypeThePassword) {
    site.addOperators({{"op1", "secret", 0x1FFFF}});
    Process kindrel(bin / "kindrel32", {"9", "op1"}, log);
    ASSERT_TRUE(kindrel.WaitForExit()) << Log();
    EXPECT_EQ(kindrel.ExitCode(), 1);
    EXPECT_NE(Log().find("no operator station vouches for \"op1\""), std::string::npos) << Log();
    EXPECT_NE(Log().find("dialog \"Logon\" cancelled (no operator)"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("op1 logged on"), std::string::npos);
    EXPECT_NE(ClassName(), "Report Manager") << "nothing left behind for the stations";
}

// The monitoring client starts the report manager for the Operator report, asks for it again,
// then a new station logs on with fewer rights: the report closes; logoff ends the program.
TEST_F(KindrelProcess, MonitoringClientOpensAReportAndChangesTheOperator) {
    const std::string user = orvessa::test::AccountName();
    ASSERT_FALSE(user.empty());
    site.addOperators({{user, "secret", 0x1FFFF}});
    PlaceProgram(OSKELN_PROGRAM, bin / "oskeln");
    auto stationCommand = [](int id) {
        const auto station = ipc::findWindow(ProgramTable[PT_ClassClient], "");
        ASSERT_TRUE(station);
        ASSERT_TRUE(ipc::postWindowMessage(*station, {ui::MsgCommand, static_cast<std::uint64_t>(id), 0}));
    };
    auto stationLoggedOn = [&] {
        return QTest::qWaitFor(
            [&] {
                for (const auto &w : ipc::registeredWindows())
                    if (w.className == ProgramTable[PT_ClassClient] && w.title.find("USER: " + user) != std::string::npos)
                        return true;
                return false;
            },
            15000);
    };

    auto station = std::make_unique<Process>(bin / "oskeln", QStringList{}, log);
    ASSERT_TRUE(stationLoggedOn()) << Log();
    stationCommand(kOperatorReportCommand);
    ASSERT_TRUE(Running("Report Manager [Current] - USER: " + user)) << Log();
    ASSERT_TRUE(Logged("kindrel: Operator Report opened")) << Log();
    stationCommand(kOperatorReportCommand);
    EXPECT_TRUE(Logged("kindrel: Operator Report brought forward")) << Log();

    // The operator's rights change; the next station to log on tells the report manager.
    {
        pxManager manager("Commander");
        pxOperator table;
        pxOperatorRecord row;
        row.SetText("UserId", user);
        ASSERT_TRUE(table.Modify(row, [](pxRecord &r) {
            static_cast<pxOperatorRecord &>(r).SetNumber("Privilege Mask", 0x1010);
            return true;
        }));
    }
    station->Kill();
    station = std::make_unique<Process>(bin / "oskeln", QStringList{}, log);
    ASSERT_TRUE(stationLoggedOn()) << Log();
    EXPECT_TRUE(Logged("kindrel: Operator Report closed for the new operator")) << Log();
    EXPECT_TRUE(Running("Report Manager [Current] - USER: " + user));
    // The log line comes as the window goes; its placement is written just after.
    EXPECT_TRUE(QTest::qWaitFor([] { return ini::profileString("Operator Report", "Show", "<missing>") == "9"; }, 5000))
        << "the report's window went: " << ini::profileString("Operator Report", "Show", "<missing>");

    stationCommand(client::CmLogoffId);
    EXPECT_TRUE(Gone()) << Log();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ClassName() == ""; }, 5000));
}
