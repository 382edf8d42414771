// The commander station as a real process: one per computer, the I/O server it starts and
// closes, the sibling programs it closes, the report manager it starts, and the end a
// termination signal takes.
#include "client/shell/client_ids.h"
#include "common/names.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_messages.h"
#include "tests/client/shell/station_site.h"
#include "tests/programs/program_process.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"

#include <QDate>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>

using namespace orvessa;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t ReportOpen = 0x0400 + 105, ReportClose = 0x0400 + 107;
constexpr int kUpMs = 20000;

std::string readText(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processes of one program started for this test's runtime folder.
std::vector<pid_t> processesOf(const std::string &program, const fs::path &runtime) {
    std::vector<pid_t> out;
    const std::string mark = "ORVESSA_RUNTIME_DIR=" + runtime.string();
    for (const auto &entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string cmdline = readText(entry.path() / "cmdline");
        const std::string first = cmdline.substr(0, cmdline.find('\0'));
        if (fs::path(first).filename() != program)
            continue;
        std::string environ = readText(entry.path() / "environ");
        for (char &c : environ)
            if (c == '\0')
                c = '\n';
        if (("\n" + environ).find("\n" + mark + "\n") != std::string::npos)
            out.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return out;
}

// The value of one variable in a process's environment.
std::string environmentOf(pid_t pid, const std::string &variable) {
    std::string environ = readText("/proc/" + std::to_string(pid) + "/environ");
    std::istringstream lines(environ);
    for (std::string line; std::getline(lines, line, '\0');)
        if (line.starts_with(variable + "="))
            return line.substr(variable.size() + 1);
    return "<none>";
}

// A window the test registers under a sibling program's class, recording what reaches it.
class RecordingWindow {
public:
    explicit RecordingWindow(const std::string &windowClass) {
        endpoint_.setHandler([this](const ipc::WindowMessage &m) {
            got_.push_back(m);
            return std::int64_t{0};
        });
        EXPECT_TRUE(endpoint_.registerWindow(windowClass, windowClass)) << windowClass;
    }
    bool got(std::uint32_t number, std::int64_t lParam = 0, int ms = 10000) {
        return QTest::qWaitFor(
            [&] {
                for (const auto &m : got_)
                    if (m.number == number && m.lParam == lParam)
                        return true;
                return false;
            },
            ms);
    }
    std::size_t count() const { return got_.size(); }

private:
    ipc::WindowEndpoint endpoint_;
    std::vector<ipc::WindowMessage> got_;
};

class BravocProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The I/O server the station starts is no child of ours; as the subreaper of what we
        // start we still get its exit status.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        // The station logs this account's operator on by itself; without one it would end at
        // once, its logon cancelled.
        site.addOperators({{user, "secret", 0x1FFFF}});
        fs::create_directories(bin);
        test::PlaceProgram(BRAVOC_PROGRAM, bin / "bravoc");
        test::PlaceProgram(ZEMTRA_PROGRAM, bin / "zemtra");
        setenv("ORVESSA_TEST_PARTNER_LOG", partnerLog.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ORVESSA_TEST_PARTNER_LOG");
        // An I/O server a failed test left behind.
        for (pid_t pid : processesOf("zemtra", site.site.runtime()))
            ::kill(pid, SIGKILL);
    }

    void setIni(const std::string &extra) { site.writeIni(extra); }
    std::string bravoc() const { return (bin / "bravoc").string(); }

    // The commander's frame: the monitoring client's class, the commander's caption.
    std::optional<ipc::WindowHandle> station(const std::string &captionStart = "Commander - ") const {
        for (const auto &w : ipc::registeredWindows())
            if (w.className == ProgramTable[PT_ClassClient] && w.title.starts_with(captionStart))
                return w.handle;
        return std::nullopt;
    }
    bool stationUp(const std::string &captionStart = "Commander - ") const {
        return QTest::qWaitFor([&] { return station(captionStart).has_value(); }, kUpMs);
    }
    bool loggedOn() const { return stationUp("Commander - USER: " + user); }
    void command(int id) const {
        const auto window = station();
        ASSERT_TRUE(window);
        ASSERT_TRUE(ipc::postWindowMessage(*window, {ui::MsgCommand, static_cast<std::uint64_t>(id), 0}));
    }
    std::size_t serverWindows() const {
        std::size_t n = 0;
        for (const auto &w : ipc::registeredWindows())
            n += w.className == ProgramTable[PT_ClassIOServer];
        return n;
    }
    bool serverUp() const { return QTest::qWaitFor([&] { return serverWindows() == 1; }, kUpMs); }
    std::vector<pid_t> servers() const { return processesOf("zemtra", site.site.runtime()); }
    // The exit status of an I/O server started by the station, once it ended; -1 if it did
    // not end by itself in time.
    static int serverExitCode(pid_t pid) {
        int status = 0;
        const bool ended = QTest::qWaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kUpMs);
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool serversGone() const { return QTest::qWaitFor([&] { return servers().empty(); }, kUpMs); }
    std::string key(const std::string &name) const { return ini::profileString("Commander", name, "<missing>"); }

    test::StationSite site;
    std::string user = test::AccountName();
    fs::path bin = site.site.root() / "bin";
    fs::path partnerLog = site.site.root() / "partner.log";
};

} // namespace

TEST_F(BravocProcessTest, OneStationPerComputerBesideTheMonitoringClient) {
    setIni("NoLoadIOServer=0\n");
    std::optional<test::Program> first(std::in_place, bravoc().c_str());
    ASSERT_TRUE(stationUp()) << first->read();

    test::Program second(bravoc().c_str());
    EXPECT_EQ(second.exitCode(kUpMs), 1);
    EXPECT_NE(second.read().find("[Startup Error] Commander already running or partially running.  Restart if not "
                                 "running."),
              std::string::npos)
        << second.read();
    EXPECT_TRUE(first->running()) << "the first one runs on";

    // A station killed outright leaves no lock behind.
    first.reset();
    first.emplace(bravoc().c_str());
    EXPECT_TRUE(stationUp()) << first->read();

    // The monitoring client holds a lock of its own.
    test::PlaceProgram(OSKELN_PROGRAM, bin / "oskeln");
    test::Program client((bin / "oskeln").string().c_str());
    EXPECT_TRUE(stationUp("Commander Client")) << client.read();
    EXPECT_TRUE(first->running());
}

TEST_F(BravocProcessTest, AnEmptySiteGetsItsTablesTheDayAndTheBuiltInResponses) {
    fs::remove_all(site.data());
    fs::create_directories(site.data());
    setIni("NoLoadIOServer=0\n");
    // No operator yet: the start-up logon is cancelled and the station ends by itself.
    test::Program station(bravoc().c_str());
    EXPECT_EQ(station.exitCode(kUpMs), 0) << station.read();

    const timedate::Seconds today = timedate().StartOfDay();
    EXPECT_EQ(key("Today"), std::to_string(today));
    for (const int day : {-1, 0, 1}) {
        const std::string name = "hi" + QDate::currentDate().addDays(day).toString("MMddyy").toStdString() + ".db";
        EXPECT_TRUE(fs::exists(fs::path(site.data()) / name)) << name;
    }
    EXPECT_TRUE(fs::exists(fs::path(site.data()) / "alert.db"));

    pxManager manager("Commander");
    pxException responses;
    for (const char *name : {"<Logon>", "<Logoff>"}) {
        pxExceptionRecord row;
        row.SetText("Name", name);
        EXPECT_TRUE(responses.Find(row)) << name;
    }
}

TEST_F(BravocProcessTest, TheServerStartsAsTheKeySaysAndOnlyOnce) {
    struct Case {
        const char *name;
        const char *line; // the [Commander] line, none for a missing key
        const char *show; // the I/O server's show command; nullptr: not started
    };
    const Case cases[] = {
        {"missing", "", "4"},
        {"1", "NoLoadIOServer=1\n", "4"},
        {"2", "NoLoadIOServer=2\n", "7"},
        {"0", "NoLoadIOServer=0\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setIni(c.line);
        {
            test::Program station(bravoc().c_str());
            ASSERT_TRUE(stationUp()) << station.read();
            if (c.show) {
                ASSERT_TRUE(serverUp()) << station.read();
                const auto pids = servers();
                ASSERT_EQ(pids.size(), 1u);
                EXPECT_EQ(environmentOf(pids[0], "ORVESSA_SHOW_COMMAND"), c.show);
            } else {
                QTest::qWait(1500);
                EXPECT_EQ(serverWindows(), 0u);
                EXPECT_TRUE(servers().empty());
            }
        }
        for (pid_t pid : servers())
            ::kill(pid, SIGKILL);
        ASSERT_TRUE(serversGone());
    }

    // One runs already: the station brings it forward and starts none.
    setIni("");
    test::Program server((bin / "zemtra").string().c_str());
    ASSERT_TRUE(serverUp()) << server.read();
    test::Program station(bravoc().c_str());
    ASSERT_TRUE(stationUp()) << station.read();
    QTest::qWait(2000);
    EXPECT_EQ(servers().size(), 1u);
    EXPECT_EQ(station.read().find("IOServer: starting"), std::string::npos) << station.read();
}

TEST_F(BravocProcessTest, AConfirmedCloseTakesTheServerAndTheSiblingsWithIt) {
    struct Case {
        const char *name;
        const char *line;
        const char *written; // NoLoadIOServer afterwards
    };
    for (const Case &c : {Case{"shown", "NoLoadIOServer=1\n", "1"}, Case{"minimised", "NoLoadIOServer=2\n", "2"}}) {
        SCOPED_TRACE(c.name);
        setIni(std::string(c.line) + "[Report Manager]\nClassName=Report Manager\n");
        RecordingWindow cards(ProgramTable[PT_ClassCard]), hardware(ProgramTable[PT_ClassHardware]),
            reports(ProgramTable[PT_ClassReports]);
        test::Program station(bravoc().c_str());
        ASSERT_TRUE(loggedOn()) << station.read();
        ASSERT_TRUE(serverUp()) << station.read();
        QTest::qWait(500); // the server's window is shown as it was asked

        const auto pids = servers();
        ASSERT_EQ(pids.size(), 1u);
        command(client::CmStationExitId); // "Are you sure ...?" answers Yes without an operator at it
        EXPECT_EQ(station.exitCode(kUpMs), 0) << station.read();
        EXPECT_EQ(serverExitCode(pids[0]), 0) << station.read();
        EXPECT_TRUE(cards.got(ui::MsgClose));
        EXPECT_TRUE(hardware.got(ui::MsgClose));
        EXPECT_TRUE(reports.got(ReportClose));
        EXPECT_EQ(key("NoLoadIOServer"), c.written);
        for (int i = 1; i <= 6; ++i)
            EXPECT_NE(key("EvCol" + std::to_string(i)), "<missing>") << i;
    }
}

TEST_F(BravocProcessTest, ATerminationSignalEndsAsAConfirmedClose) {
    setIni("");
    test::Program station(bravoc().c_str());
    ASSERT_TRUE(stationUp()) << station.read();
    ASSERT_TRUE(serverUp()) << station.read();
    QTest::qWait(500);

    const auto pids = servers();
    ASSERT_EQ(pids.size(), 1u);
    // No question is asked: the quit question would take its default, but a signal asks none.
    ::kill(static_cast<pid_t>(station.pid()), SIGTERM);
    EXPECT_EQ(station.exitCode(kUpMs), 0) << station.read();
    EXPECT_EQ(serverExitCode(pids[0]), 0) << station.read();
    EXPECT_EQ(station.read().find("Are you sure"), std::string::npos) << station.read();
    EXPECT_EQ(key("NoLoadIOServer"), "1");
    EXPECT_NE(key("EvCol1"), "<missing>");
}

TEST_F(BravocProcessTest, ReportsGoToTheReportManagerStartedOrRunning) {
    setIni("NoLoadIOServer=0\n");
    test::PlaceProgram(REPORT_PARTNER, bin / "kindrel32");
    test::Program station(bravoc().c_str());
    ASSERT_TRUE(loggedOn()) << station.read();

    // None runs: "&Cardholder" starts it with the letter and the operator's user id.
    command(140);
    const auto said = [&](const std::string &line) {
        return QTest::qWaitFor([&] { return test::readFile(partnerLog).find(line + "\n") != std::string::npos; },
                               10000);
    };
    ASSERT_TRUE(said("args 1 " + user)) << test::readFile(partnerLog);
    ASSERT_TRUE(said("ready"));
    // It runs: asked for report 1.
    command(140);
    EXPECT_TRUE(said("got " + std::to_string(ReportOpen) + " " + std::to_string('1') + " 0"))
        << test::readFile(partnerLog);
}
