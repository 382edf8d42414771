// Every program of the suite and the tools a site runs as real processes, each in a site and runtime folder of its own,
// ended by SIGTERM and then, started again, by SIGINT: it ends promptly with exit code 0, as
// after its own close, and lets go of what it held (its single-instance lock: the second start
// comes up; its marks in the INI file; what its close writes). Under a private X server a
// program waits at a box or dialog nobody answers; the signal still ends it.
#include "common/names.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/window_registry.h"
#include "tests/client/shell/station_site.h"
#include "tests/programs/program_process.h"
#include "tests/support/commander_station.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

namespace fs = std::filesystem;

constexpr int kUpMs = 20000;
constexpr int kPromptMs = 10000;

// Whether the process has a handler for the signal (its caught-signals mask).
bool catches(qint64 pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

std::optional<std::string> captionOf(const std::string &windowClass) {
    for (const auto &w : ipc::registeredWindows())
        if (w.className == windowClass)
            return w.title;
    return std::nullopt;
}

std::string commanderKey(const std::string &key) { return ini::profileString("Commander", key, "<missing>"); }

// A site of its own for one program: the database, the operators, the INI file's lines.
struct Site {
    explicit Site(const std::string &ini) {
        site.addOperators({{AccountName(), "secret", 0x1FFFF}, {"bob", "pw", 0x1FFFF}});
        site.writeIni(ini);
        fs::create_directories(bin());
    }
    fs::path root() const { return site.site.root(); }
    fs::path bin() const { return root() / "bin"; }
    StationSite site;
};

struct Case {
    const char *name;
    const char *program;
    QStringList arguments;
    std::function<std::string(const Site &)> ini; // the lines after the folders
    std::function<std::shared_ptr<void>()> beside; // a partner it needs, running meanwhile
    std::function<bool(Program &)> up;            // the program runs (none: it listens for the signal)
    std::vector<const char *> locks;              // single-instance locks it holds while it runs
    std::function<void(const std::string &log)> closed; // what its close leaves behind
};

std::function<std::string(const Site &)> lines(const std::string &text) {
    return [text](const Site &) { return text; };
}

std::function<bool(Program &)> captioned(const std::string &windowClass, const std::string &part) {
    return [windowClass, part](Program &) {
        const auto caption = captionOf(windowClass);
        return caption && caption->find(part) != std::string::npos;
    };
}

// The commander station's operator, served by a program of its own.
std::shared_ptr<void> stationOperator() { return std::make_shared<CommanderStation>("bob", 0x1FFFF); }

// The I/O server, whose events the watcher follows.
std::shared_ptr<void> ioServer() {
    auto server = std::make_shared<Program>(ZEMTRA_PROGRAM, QStringList{"--headless"});
    EXPECT_TRUE(QTest::qWaitFor([] { return captionOf(ProgramTable[PT_ClassIOServer]).has_value(); }, kUpMs))
        << server->read();
    return server;
}

std::function<bool(Program &)> printed(const std::string &text) {
    return [text](Program &p) { return p.out().find(text) != std::string::npos; };
}
std::function<bool(Program &)> logged(const std::string &text) {
    return [text](Program &p) { return p.read().find(text) != std::string::npos; };
}

std::vector<Case> cases() {
    const std::string user = AccountName();
    return {
        {"oskeln, the monitoring client", OSKELN_PROGRAM, {}, lines(""), {},
         captioned(ProgramTable[PT_ClassClient], "USER: " + user), {"clientsem"},
         [](const std::string &log) {
             EXPECT_NE(commanderKey("EventHandle"), "<missing>") << "the handle counter kept\n" << log;
             EXPECT_NE(commanderKey("EvCol1"), "<missing>") << "the column widths kept\n" << log;
             EXPECT_EQ(log.find("Are you sure"), std::string::npos) << log;
             // Where the archiving run reads the day.
             EXPECT_EQ(commanderKey("Today"), std::to_string(timedate().StartOfDay()));
         }},
        {"bravoc, the commander station", BRAVOC_PROGRAM, {}, lines("NoLoadIOServer=0\n"), {},
         captioned(ProgramTable[PT_ClassClient], "USER: " + user), {"commandsem"},
         [](const std::string &log) {
             EXPECT_NE(commanderKey("EvCol1"), "<missing>") << log;
             EXPECT_EQ(log.find("Are you sure"), std::string::npos) << log;
         }},
        {"zemtra, the I/O server", ZEMTRA_PROGRAM, {"--headless"}, lines(""), {},
         captioned(ProgramTable[PT_ClassIOServer], ""), {"iosem"}, {}},
        {"tarvik, the hardware setup", TARVIK_PROGRAM, {}, lines("[Network]\nNetworked=Y\n"), stationOperator,
         captioned("Hardware Class", "Hardware Setup - USER: bob"), {"Hardsem"}, {}},
        {"lunmar, the card program", LUNMAR_PROGRAM, {}, lines("[Network]\nNetworked=N\n"), stationOperator,
         captioned("Mervane Class", "Access Control - USER: bob"), {"Cardsem"}, {}},
        {"kindrel32, the report manager", KINDREL_PROGRAM, {"9", "bob"},
         [](const Site &site) { return "[Report Manager]\nPrintDevice=,," + (site.root() / "printed.pdf").string() + "\n"; },
         stationOperator, captioned(ProgramTable[PT_ClassReports], "Report Manager [Current] - USER: bob"), {},
         [](const std::string &log) {
             EXPECT_EQ(ini::profileString("Report Manager", "ClassName", "<missing>"), "")
                 << "the stations no longer find it\n" << log;
             EXPECT_EQ(ini::profileString("Report Manager", "W", "<missing>"), "600") << "the placement kept";
         }},
        {"pellor, the restore program", PELLOR_PROGRAM, {}, lines(""), {},
         logged("pellor: archives in"), {}, {}},
        {"vosker, the table utility", VOSKER_PROGRAM, {}, lines(""), {},
         [](Program &) { return ipc::isInstanceLockHeld("voskerysem"); }, {"voskerysem", "commandsem", "convertsem"},
         {}},
        {"ZOG, the grab application", ZOG_PROGRAM, {},
         [](const Site &site) {
             writeFile(site.root() / "ZOVSIM.INI", "[Display]\nWidth=1024\nHeight=768\nDepth=32\n");
             return std::string();
         },
         {}, {}, {}, {}},
        // The tools a site runs.
        {"panelsim, the panel simulator", PANELSIM_PROGRAM, {"--tcp", "0", "--panel"}, lines(""), {}, printed("tcp "),
         {}, {}},
        {"eventmgr, the event manager", EVENTMGR_PROGRAM, {}, lines(""), {}, printed("eventmgr: serving"), {},
         [](const std::string &log) { EXPECT_NE(log.find("eventmgr: stopped"), std::string::npos) << log; }},
        {"orvessa-watch, the event watcher", ORVESSA_WATCH_PROGRAM, {}, lines(""), ioServer,
         logged("orvessa-watch: following"), {}, {}},
        {"badgedesigner, the badge designer", BADGEDESIGNER_PROGRAM, {},
         [](const Site &site) {
             return "[Badge]\nExists=Y\nEnabled=Y\nVideo=2\nBadgePath=" + (site.root() / "velcor.idc").string() + "\n";
         },
         {}, logged("badgedesigner: started: "), {},
         [](const std::string &log) { EXPECT_NE(log.find("badgedesigner: closed"), std::string::npos) << log; }},
    };
}

// Started, up, ended by the signal.
void endBySignal(const Case &c, const fs::path &path, int signal) {
    SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(signal));
    Program program(path.c_str(), c.arguments);
    if (c.up) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.up(program); }, kUpMs)) << program.read();
    }
    // Up is not always listening yet: the handler may come a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return catches(program.pid(), signal); }, 5000))
        << "no handler for the signal\n" << program.read();
    for (const char *lock : c.locks)
        EXPECT_TRUE(ipc::isInstanceLockHeld(lock)) << lock;
    ASSERT_TRUE(program.running()) << program.read();

    ::kill(static_cast<pid_t>(program.pid()), signal);
    EXPECT_EQ(program.exitCode(kPromptMs), 0) << program.read();
    for (const char *lock : c.locks)
        EXPECT_FALSE(ipc::isInstanceLockHeld(lock)) << lock;
    if (c.closed)
        c.closed(program.read());
}

TEST(TerminationSignal, EachProgramEndsAsByItsOwnCloseAndStartsAgain) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        Site site("");
        site.site.writeIni(c.ini(site));
        const fs::path path = site.bin() / fs::path(c.program).filename();
        PlaceProgram(c.program, path);
        const std::shared_ptr<void> partner = c.beside ? c.beside() : nullptr;
        endBySignal(c, path, SIGTERM);
        // What it held is free: a second start comes up, and ends as well by the other signal.
        endBySignal(c, path, SIGINT);
    }
}

// A private X server for what the test starts meanwhile: there the programs have an operator,
// so their boxes and dialogs wait for an answer.
class PrivateDisplay {
public:
    PrivateDisplay() {
        for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM"})
            saved_.emplace_back(name, qgetenv(name));
        server_.setProgram("Xvfb");
        server_.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start();
        if (!server_.waitForStarted(5000) || !QTest::qWaitFor([&] { return server_.canReadLine(); }, 10000))
            return;
        display_ = ":" + server_.readLine().trimmed();
        qputenv("DISPLAY", display_);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    ~PrivateDisplay() {
        for (const auto &[name, value] : saved_)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        server_.terminate();
        server_.waitForFinished(5000);
    }
    bool up() const { return !display_.isEmpty(); }
    // A window of that title is on the screen.
    bool shows(const std::string &title) const {
        QProcess list;
        list.start("xwininfo", {"-display", QString::fromLatin1(display_), "-root", "-tree"});
        if (!list.waitForFinished(5000))
            return false;
        return list.readAllStandardOutput().toStdString().find("\"" + title + "\"") != std::string::npos;
    }

private:
    QProcess server_;
    QByteArray display_;
    std::vector<std::pair<const char *, QByteArray>> saved_;
};

// Nobody answers: the box or dialog is up when the signal comes; it ends unanswered.
TEST(TerminationSignal, ABoxOrDialogNobodyAnswersDoesNotHoldTheEnd) {
    PrivateDisplay display;
    if (!display.up())
        GTEST_SKIP() << "no X server (Xvfb) to show boxes on";
    struct Waiting {
        const char *name;
        const char *program;
        const char *window; // the box or dialog it waits at
        std::function<void(const std::string &log)> closed;
    };
    const Waiting cases[] = {
        {"saltrin's report box", SALTRIN_PROGRAM, "saltrin", {}},
        // Without a commander station's operator it asks for a logon.
        {"tarvik's logon dialog", TARVIK_PROGRAM, "Please Logon", {}},
        // No event manager runs: it says so before the logon.
        {"oskeln's box about the event manager", OSKELN_PROGRAM, "Event Manager",
         [](const std::string &log) { EXPECT_NE(commanderKey("EventHandle"), "<missing>") << log; }},
    };
    for (const Waiting &c : cases) {
        SCOPED_TRACE(c.name);
        StationSite site("[Network]\nNetworked=Y\n");
        writeFile(site.site.root() / "ZOVSIM.INI", "[Display]\nWidth=1024\nHeight=768\nDepth=32\n");
        fs::create_directories(site.site.root() / "bin");
        const fs::path path = site.site.root() / "bin" / fs::path(c.program).filename();
        PlaceProgram(c.program, path);
        Program program(path.c_str());
        ASSERT_TRUE(QTest::qWaitFor([&] { return display.shows(c.window); }, kUpMs)) << program.read();
        EXPECT_TRUE(catches(program.pid(), SIGTERM)) << "no handler for the signal\n" << program.read();
        ASSERT_TRUE(program.running()) << program.read();
        ::kill(static_cast<pid_t>(program.pid()), SIGTERM);
        EXPECT_EQ(program.exitCode(kPromptMs), 0) << program.read();
        if (c.closed)
            c.closed(program.read());
    }
}

} // namespace
} // namespace orvessa::test
