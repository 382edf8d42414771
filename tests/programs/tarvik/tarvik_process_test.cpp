// The hardware-setup program as the program it is, in a site and runtime folder of its own:
// who logs on at its start (the commander station's operator, served by a program of its own,
// or its own logon box, which nobody answers here), how it sends its commands, and one instance
// at a time.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/operator_password.h"
#include "platform/ipc/window_registry.h"
#include "tests/programs/program_process.h"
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
        pxManager manager("Hardware Setup");
        ConstructGlobalTables();
        InitializeDatabase();
        pxOperatorRecord row;
        row.SetText("UserId", "bob");
        row.SetNumber("Privilege Mask", 0x400);
        pxSetOperatorPassword(row, "pw");
        GlobalTables.Operator->Insert(row);
        DestroyGlobalTables();
    }
    TempSite site;
};

// The frame's caption as the other programs find it.
std::string hardwareSetupCaption() {
    for (const auto &w : ipc::registeredWindows())
        if (w.className == "Hardware Class")
            return w.title;
    return "";
}

bool captionIs(const std::string &caption) {
    return QTest::qWaitFor([&] { return hardwareSetupCaption() == caption; }, 10000);
}

class Station : public Program {
public:
    Station(const std::string &user, long mask)
        : Program(OPERATOR_STATION, {QString::fromStdString(user), QString::number(mask)}) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return out().find("ready") != std::string::npos; }, 10000));
    }
};

TEST(TarvikProcess, TheCommandersOperatorOrNobodyWithoutALogon) {
    struct Case {
        const char *network;
        const char *user;
        const char *caption;
        const char *route;
    };
    const Case cases[] = {
        {"Networked=Y\nTCPIP=N\n", "bob", "Hardware Setup - USER: bob",
         "sends its commands to \\\\.\\mailslot\\messages"},
        {"Networked=Y\nTCPIP=1\nServerAddress=127.0.0.1\n", "", "Hardware Setup",
         "sends its commands by datagram to 127.0.0.1, port 124"},
    };
    for (const Case &c : cases) {
        Site site(c.network);
        Station station(c.user, 0x400);
        Program tarvik(TARVIK_PROGRAM);
        EXPECT_TRUE(captionIs(c.caption)) << c.network << "caption \"" << hardwareSetupCaption() << "\"\n"
                                          << tarvik.read();
        EXPECT_TRUE(tarvik.says(c.route)) << tarvik.read();
        EXPECT_EQ(tarvik.read().find("Please Logon"), std::string::npos) << "no logon box";
        EXPECT_TRUE(tarvik.running());
    }
}

// Nobody answers a logon box here: it is cancelled, and the cancel ends the program.
TEST(TarvikProcess, ALogonWithoutAnAnswerEndsTheProgram) {
    struct Case {
        const char *name;
        const char *network;
        bool station;
        const char *route; // "1" is the numeric networked flag: the server's mailslot
    };
    const Case cases[] = {
        {"no commander station", "Networked=Y\n", false, "sends its commands to \\\\.\\mailslot\\messages"},
        {"a networked site whose station has nobody", "Networked=1\nServerName=SRV\n", true,
         "sends its commands to \\\\SRV\\mailslot\\messages"},
    };
    for (const Case &c : cases) {
        Site site(c.network);
        std::unique_ptr<Station> station;
        if (c.station)
            station = std::make_unique<Station>("", 0);
        Program tarvik(TARVIK_PROGRAM);
        EXPECT_EQ(tarvik.exitCode(), 0) << c.name << "\n" << tarvik.read();
        EXPECT_NE(tarvik.read().find("dialog \"Please Logon\" cancelled"), std::string::npos)
            << c.name << "\n" << tarvik.read();
        EXPECT_NE(tarvik.read().find(c.route), std::string::npos) << c.name << "\n" << tarvik.read();
    }
}

TEST(TarvikProcess, ASecondStartEndsAtOnceAndSilently) {
    Site site("Networked=Y\n");
    Station station("bob", 0x400);
    Program first(TARVIK_PROGRAM);
    ASSERT_TRUE(captionIs("Hardware Setup - USER: bob")) << first.read();
    Program second(TARVIK_PROGRAM);
    EXPECT_EQ(second.exitCode(), 0);
    // Qt may say something of the environment; the program itself says nothing and shows no box.
    EXPECT_EQ(second.read().find("orvessa"), std::string::npos) << second.read();
    EXPECT_EQ(second.read().find('['), std::string::npos) << second.read();
    EXPECT_TRUE(first.running());
}

} // namespace
} // namespace orvessa::test
