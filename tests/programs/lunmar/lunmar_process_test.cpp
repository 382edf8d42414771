// The card program as the program it is, in a site and runtime folder of its own: who logs on
// at its start (the commander station's operator, served by a program of its own, or its own
// logon box, which nobody answers here), the window class others find it by, and one instance
// at a time.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/operator_password.h"
#include "platform/ipc/window_messages.h"
#include "platform/ipc/window_registry.h"
#include "tests/support/commander_station.h"
#include "tests/support/temp_site.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvessa::test {
namespace {

class Site {
public:
    explicit Site(const std::string &network) {
        std::filesystem::create_directories(site.root() / "data");
        site.writeIni("[Commander]\nDataBaseDir=" + (site.root() / "data").string() + "\n[Network]\n" + network);
        UsingSql = false;
        pxManager manager("Access Control");
        ConstructGlobalTables();
        InitializeDatabase();
        pxOperatorRecord row;
        row.SetText("UserId", "ALICE");
        row.SetNumber("Privilege Mask", 0x11);
        pxSetOperatorPassword(row, "pw");
        GlobalTables.Operator->Insert(row);
        DestroyGlobalTables();
    }
    TempSite site;
};

class Program {
public:
    explicit Program(const char *path) {
        process_.setProgram(path);
        process_.start();
        EXPECT_TRUE(process_.waitForStarted(5000));
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // The exit code once it ended by itself within the time, else -1.
    int exitCode(int ms = 10000) {
        if (!process_.waitForFinished(ms) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        read();
        return process_.exitCode();
    }
    bool running() const { return process_.state() == QProcess::Running; }
    const std::string &read() {
        log_ += process_.readAllStandardError().toStdString();
        return log_;
    }
    bool says(const std::string &text, int ms = 10000) {
        return QTest::qWaitFor([&] { return read().find(text) != std::string::npos; }, ms);
    }

private:
    QProcess process_;
    std::string log_;
};

// The frame's caption as the other programs find it, by the window class "Mervane Class".
std::string cardProgramCaption() {
    for (const auto &w : ipc::registeredWindows())
        if (w.className == "Mervane Class")
            return w.title;
    return "";
}

bool captionIs(const std::string &caption) {
    return QTest::qWaitFor([&] { return cardProgramCaption() == caption; }, 10000);
}

TEST(LunmarProcess, TheCommandersOperatorOrNobodyWithoutALogon) {
    struct Case {
        const char *name;
        const char *network;
        const char *user;
        const char *caption;
        const char *route;
    };
    const Case cases[] = {
        {"ALICE at the commander", "Networked=N\n", "ALICE", "Access Control - USER: ALICE",
         "sends its commands to \\\\.\\mailslot\\messages"},
        {"nobody at the commander of a lone computer", "Networked=N\n", "", "Access Control",
         "sends its commands to \\\\.\\mailslot\\messages"},
        {"an operator the table does not know", "Networked=N\n", "ghost", "Access Control - USER: ghost",
         "sends its commands to \\\\.\\mailslot\\messages"},
        // "Y" opens TCP/IP mode, but reads 0 as the networked number: nobody is fine.
        {"TCP/IP mode", "Networked=Y\nTCPIP=1\nServerAddress=127.0.0.1\n", "", "Access Control",
         "sends its commands by datagram to 127.0.0.1, port 124"},
    };
    for (const Case &c : cases) {
        Site site(c.network);
        CommanderStation station(c.user, 0x11);
        Program lunmar(LUNMAR_PROGRAM);
        EXPECT_TRUE(captionIs(c.caption)) << c.name << ": caption \"" << cardProgramCaption() << "\"\n"
                                          << lunmar.read();
        EXPECT_TRUE(lunmar.says(c.route)) << c.name << "\n" << lunmar.read();
        EXPECT_EQ(lunmar.read().find("Please Logon"), std::string::npos) << c.name << ": no logon box";
        EXPECT_TRUE(lunmar.running()) << c.name;
    }
}

// Nobody answers a logon box here: it is cancelled, and the cancel ends the program.
TEST(LunmarProcess, ALogonWithoutAnAnswerEndsTheProgram) {
    struct Case {
        const char *name;
        const char *network;
        bool station;
    };
    const Case cases[] = {
        {"no commander station", "Networked=N\n", false},
        {"a networked computer whose station has nobody", "Networked=1\nServerName=SRV\n", true},
    };
    for (const Case &c : cases) {
        Site site(c.network);
        std::unique_ptr<CommanderStation> station;
        if (c.station)
            station = std::make_unique<CommanderStation>("", 0);
        Program lunmar(LUNMAR_PROGRAM);
        EXPECT_EQ(lunmar.exitCode(), 0) << c.name << "\n" << lunmar.read();
        EXPECT_NE(lunmar.read().find("dialog \"Please Logon\" cancelled"), std::string::npos)
            << c.name << "\n" << lunmar.read();
    }
}

TEST(LunmarProcess, ASecondStartEndsAtOnceAndSilently) {
    Site site("Networked=N\n");
    CommanderStation station("ALICE", 0x11);
    Program first(LUNMAR_PROGRAM);
    ASSERT_TRUE(captionIs("Access Control - USER: ALICE")) << first.read();
    Program second(LUNMAR_PROGRAM);
    EXPECT_EQ(second.exitCode(), 0);
    // Qt may say something of the environment; the program itself says nothing and shows no box.
    EXPECT_EQ(second.read().find("orvessa"), std::string::npos) << second.read();
    EXPECT_EQ(second.read().find('['), std::string::npos) << second.read();
    EXPECT_TRUE(first.running());
}

TEST(LunmarProcess, ClosedThroughItsWindowItEndsWithZero) {
    Site site("Networked=N\n");
    CommanderStation station("ALICE", 0x11);
    Program lunmar(LUNMAR_PROGRAM);
    ASSERT_TRUE(captionIs("Access Control - USER: ALICE")) << lunmar.read();
    const auto frame = ipc::findWindow("Mervane Class", "");
    ASSERT_TRUE(frame.has_value());
    ASSERT_TRUE(ipc::postWindowMessage(*frame, {0x0010, 0, 0}));
    EXPECT_EQ(lunmar.exitCode(), 0) << lunmar.read();
}

} // namespace
} // namespace orvessa::test
