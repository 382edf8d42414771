// The station's link to the event manager, against the real stand-in in test mode: what the
// station says at start, logon, logoff and close; the commands it receives however they are
// cut into writes; a missing event manager; a stopped one and the reconnection; the seven Send
// forms; and the datagram link of TCP/IP mode.
#include "client/link/ex_dispatch.h"
#include "common/ex_command.h"
#include "common/ioserver_link.h"
#include "tests/client/events/event_list_double.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/tools/eventmgr/eventmgr_run.h"

#include <QUdpSocket>
#include <algorithm>

using namespace orvessa;
using test::StationTest;

namespace {

using namespace std::string_literals;

// Runs the station against a separate event-manager process and checks both directions of the
// link: the text the manager logs as received, and the calls that incoming commands cause on a
// TestEventList. Time is a fixture member that starts at this value and moves only through ticks,
// so timestamps in expected texts are exact and a minute of silence takes no real minute. Tests
// start the manager before the station, except where its absence is the subject. Traffic between
// the processes still takes real time, so results are awaited with timeouts. The datagram fixture
// reuses the helpers with its own settings.
constexpr timedate::Seconds kNow = 1800000000;

class StationLinkTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        site.writeIni("[Network]\nServerName=.\n");
        // The lambda reads the member at each call, so raising clock is enough to move the
        // station's time.
        timedate::SetClock([this] { return static_cast<std::time_t>(clock); });
    }
    void TearDown() override {
        StationTest::TearDown();
        // StationDatagramTest inherits this teardown and switches the mode on; without the reset
        // the setting would carry over into the next test.
        SetTcpIpMode(false);
    }
    // The stand-in, running before the station starts.
    test::EventManagerRun &startManager() {
        // The new run is constructed before the assignment destroys the old one, so tests that
        // restart the manager terminate or kill it first.
        manager = std::make_unique<test::EventManagerRun>(EVENTMGR_PROGRAM);
        EXPECT_TRUE(manager->serving()) << manager->log();
        return *manager;
    }
    // Needs startManager first, since it uses manager. Waiting for the logged start ensures that
    // pipe0 is connected before a test sends anything to it.
    ZandrelWindow &startWithList() {
        ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
        w.SetEventList(&list);
        EXPECT_EQ(manager->waitFor("station start pipe0 "), "CLIENT");
        return w;
    }
    // Ticks of the station's timer, each a second later.
    void ticks(ZandrelWindow &w, int n) {
        // The clock moves before the tick, so the station sees a full second pass each time.
        // OnTimer is called directly and nothing here waits.
        for (int i = 0; i < n; ++i) {
            clock += 1;
            w.OnTimer();
        }
    }
    // Fields are separated by backticks: command("ack", "0000001") gives
    // [[ack(0000001`1`1800000000`0`0``)]]. The pipe tests append a NUL, which ends a command
    // there.
    std::string command(const char *verb, const std::string &handle, const std::string &text1 = "") {
        return ExCommandText(verb, handle, 1, kNow, 0, 0, text1, "");
    }

    timedate::Seconds clock = kNow;
    std::unique_ptr<test::EventManagerRun> manager;
    test::TestEventList list;
};

TEST_F(StationLinkTest, TheStationTellsTheEventManagerOfItsStartLogonLogoffAndClose) {
    startManager();
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    // No tick is made in this test, so the one timestamp holds from the start message to the stop
    // message.
    const std::string t = std::to_string(timedate().GetSeconds());
    // waitFor returns the rest of the line after the given text. The fifth field is the mask:
    // levels 1 to 4 give 2 + 4 + 8 + 16 = 30.
    EXPECT_EQ(manager->waitFor("got pipe0 [[clientstart("), "CLIENT`1`" + t + "`0`30``)]]")
        << "the default EvDisplay lists 1-4: mask 30";
    // Waits for any message, not a named verb, so this one must directly follow clientstart.
    EXPECT_EQ(manager->waitFor("got pipe0 "), "[[aa_control(CLIENT`1`" + t + "`0`0``)]]") << "the reader's first word";
    EXPECT_EQ(manager->waitFor("got pipe0 [[clientlogon("), "CLIENT`1`" + t + "`0`0`ADMIN`)]]");

    w.command(client::CmLogoffId);
    EXPECT_EQ(manager->waitFor("got pipe0 [[clientlogoff("), "CLIENT`1`" + t + "`0`0`ADMIN`)]]");
    stop();
    EXPECT_EQ(manager->waitFor("got pipe0 [[clientstop("), "CLIENT`1`" + t + "`0`0``)]]");
    EXPECT_EQ(manager->waitFor("station stop pipe0 "), "CLIENT");
}

TEST_F(StationLinkTest, CommandsReachTheListInOrderHoweverTheyAreCutIntoWrites) {
    startManager();
    ui::BoxRecorder boxes;
    ZandrelWindow &w = startWithList();
    list.rows.resize(2);
    list.rows[0].handle = "0000001";
    list.rows[1].handle = "0000002";
    const std::string ack = command("ack", "0000001"), comment = command("comment", "0000002");

    struct Case {
        std::vector<std::string> writes;
        std::vector<std::string> calls;
        const char *name;
    };
    // The second case cuts ack after 11 characters, inside the handle: "[[ack(00000" and then
    // "01`1`...". The station has to keep the first part until the rest and its NUL arrive.
    const Case cases[] = {
        {{ack + '\0' + comment + '\0'}, {"refresh 0", "refresh 1"}, "two commands in one write, in order"},
        {{ack.substr(0, 11), ack.substr(11) + '\0'}, {"refresh 0"}, "one split across writes"},
        {{"junk ]] " + command("ab_add", "0000003", "Door Forced\rPlant@Gate@D1\r2050") + '\0'},
         {"add 0000003 Door Forced\rPlant@Gate@D1\r2050"}, "junk and \"]]\" before \"[[\""},
        {{command("frobnicate", "0000001") + '\0', comment + '\0'}, {"refresh 1"}, "an unknown verb does nothing"},
        {{command("ack", "9999999") + '\0', comment + '\0'}, {"refresh 1"}, "an unknown handle does nothing"},
    };
    for (const Case &c : cases) {
        list.calls.clear();
        // An ack on a row already acknowledged would drop it, so without this reset the second
        // case would lose row 0 and comment would then find its row at index 0.
        list.rows[0].acknowledged = false;
        for (const std::string &write : c.writes) {
            manager->sendRaw("pipe0", write);
            // The pause lets each write arrive by itself; sent back to back, the two halves could
            // be read as one.
            QTest::qWait(50);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return list.calls.size() >= c.calls.size(); }, 5000)) << c.name;
        // The wait above ends as soon as enough calls are there; this one gives a surplus call
        // time to show up.
        QTest::qWait(100);
        EXPECT_EQ(list.calls, c.calls) << c.name;
    }
    // Only the first two cases acknowledge 0000001 with a known verb, hence exactly two entries,
    // both at row 0.
    EXPECT_EQ(list.rows[0].calls, (std::vector<std::string>{"ack 0", "ack 0"})) << "acknowledged at its row";
    EXPECT_EQ(w.Frame()->windowTitle().toStdString(), "Commander Client - Server Present - USER: ADMIN");

    // Boxes may have been recorded earlier, so only one beyond this count answers the bad command.
    const std::size_t before = boxes.boxes.size();
    // The s suffix keeps the NUL: the string is 13 characters long, where a plain literal
    // converted to std::string would stop at 12.
    manager->sendRaw("pipe0", "[[nonsense]]\0"s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.boxes.size() > before; }, 5000));
    EXPECT_EQ(boxes.boxes.back().text, "Cannot understand DDE Command");
    EXPECT_EQ(boxes.boxes.back().caption, "[[nonsense]]") << "captioned with the command itself";
}

TEST_F(StationLinkTest, AClearOrASecondAcknowledgementTakesTheEventOffTheList) {
    startManager();
    startWithList();
    list.rows.resize(2);
    list.rows[0].handle = "0000001";
    list.rows[1].handle = "0000002";
    manager->sendRaw("pipe0", command("ab_clear", "0000002") + '\0');
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.rows.size() == 1; }, 5000));
    // Both acknowledgements travel in one write: the first marks the row and refreshes it, the
    // second finds it marked and drops it. The row is at index 0 by then, as the clear has removed
    // the other.
    manager->sendRaw("pipe0", command("ack", "0000001") + '\0' + command("ack", "0000001") + '\0');
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.rows.empty(); }, 5000));
    EXPECT_EQ(list.calls, (std::vector<std::string>{"drop 0000002", "refresh 0", "drop 0000001"}));
}

TEST_F(StationLinkTest, OverLongCommandsAndFieldsNeverOverflow) {
    startManager();
    startWithList();
    // The handle is longer than a command keeps: of 120 characters 95 remain. The 300-character
    // text makes its whole command too long, and that one is refused rather than cut.
    const std::string handle(120, 'h');
    manager->sendRaw("pipe0", command("ab_add", "1", std::string(300, 'x')) + '\0' +
                                  command("ab_add", handle, "T(1)") + '\0');
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.calls.empty(); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(list.calls, (std::vector<std::string>{"add " + std::string(95, 'h') + " T(1)"}))
        << "the over-long command refused, the long handle cut, the \")\" kept";
}

TEST_F(StationLinkTest, WithoutAnEventManagerOneBoxNoReconnectionAndSilenceAfterAMinute) {
    ui::BoxRecorder boxes;
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    // Counts only the box in question, since others may appear during the start.
    int found = 0;
    for (const auto &box : boxes.boxes)
        found += box.text == "Cannot find Server" && box.caption == "Event Manager";
    EXPECT_EQ(found, 1);

    startManager(); // it comes later: the station does not look for it
    ui::BeepCounter beeps;
    ticks(w, 10);
    EXPECT_TRUE(manager->waitFor("got ", 500).empty()) << "no reconnection";
    EXPECT_EQ(beeps.beeps, 0);
    EXPECT_NE(w.Frame()->windowTitle().toStdString(), "Server is not responding.");
    // Together with the ten ticks above this makes 65 seconds without a word from the server, just
    // past the minute; after 10 the title had not changed.
    ticks(w, 55);
    EXPECT_EQ(w.Frame()->windowTitle().toStdString(), "Server is not responding.");
}

TEST_F(StationLinkTest, AfterServerStopItBeepsAndTalksAgainWithinFiveSecondsOfTheReturn) {
    startManager();
    ZandrelWindow &w = startWithList();
    ui::BeepCounter beeps;
    manager->terminate(); // a clean stop says "serverstop"
    ASSERT_EQ(manager->exitCode(), 0) << manager->log();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Frame()->windowTitle().toStdString() == "Server has stopped"; }, 5000));
    ticks(w, 5);
    EXPECT_GE(beeps.beeps, 4) << "a beep each second, but for the failed reconnection's";

    startManager();
    // Ends as soon as the new manager has logged the station, after at most five seconds of test
    // time. The real pause gives the connection time to be made between ticks.
    for (int i = 0; i < 5 && manager->all("station start ").empty(); ++i) {
        ticks(w, 1);
        QTest::qWait(100);
    }
    ExCommand start;
    // waitFor has cut off the prefix, so it is put back to give the parser a whole command.
    ParseExCommand("[[clientstart(" + manager->waitFor("got pipe0 [[clientstart(", 2000), start);
    EXPECT_EQ(start.handle, "CLIENT");
    EXPECT_EQ(start.number, 0) << "with number 0";
    const int beepsThen = beeps.beeps;
    ticks(w, 2);
    EXPECT_EQ(beeps.beeps, beepsThen) << "the beeping ends with the reconnection";
}

TEST_F(StationLinkTest, ACommandCutShortByAnEventManagerThatDiedSwallowsNothingOfTheNextOne) {
    startManager();
    ZandrelWindow &w = startWithList();
    // There is no closing bracket and no NUL, so the station is left holding an unfinished
    // command.
    manager->sendRaw("pipe0", "[[ab_add(0000009`1`0`0`0`cut sho");
    // The fragment must have reached the station before the manager dies, or the test would prove
    // nothing.
    QTest::qWait(200);
    manager->kill();
    w.ServerStopped(); // as its "serverstop" would have told
    startManager();
    for (int i = 0; i < 5 && manager->all("station start ").empty(); ++i) {
        ticks(w, 1);
        QTest::qWait(100);
    }
    ASSERT_FALSE(manager->waitFor("station start pipe0 ", 2000).empty());
    // If the fragment were still held, this text would be joined to it and 0000010 would not
    // arrive as an event of its own.
    manager->sendRaw("pipe0", command("ab_add", "0000010", "Whole") + '\0');
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.calls.empty(); }, 5000));
    EXPECT_EQ(list.calls, (std::vector<std::string>{"add 0000010 Whole"}));
}

TEST_F(StationLinkTest, TheSevenSendFormsAndTheVerbsThatSendNothing) {
    startManager();
    ZandrelWindow &w = startWithList();
    client::ExDispatch &ex = *w.Dispatch();
    const std::string now = std::to_string(timedate().GetSeconds());
    // Forgets the messages of the start and logon, so that the waits below see only what Send
    // produces.
    manager->forgetSoFar();
    // Argument order differs from field order: 2, 55, 9 and 3 become fields two to five, and OP1
    // and x the two texts.
    ex.Send(104, "0000007", 3, "OP1", "x", 55, 2, 9);
    ex.Send(108, "C", 4, 66, 5);
    ex.Send(111, "C", 30, 1, 77, 0);
    // A backtick inside a text would read as a field separator, so it goes out as an apostrophe.
    ex.Send(107, "0000007", "a`b", 1, 88, 0);
    ex.Send(114, "C", "OP2", 7, 99, 3, 1);
    // This form passes neither handle nor time: the handle stays empty and the current time is
    // filled in, as it is for 115.
    ex.Send(0x7000 | 112, 12);
    ex.Send(115, "C", "OP3");
    ex.Send(100, "C", "never");
    ex.Send(116, "C", "never");
    const std::vector<std::string> want = {
        "[[ackreq(0000007`2`55`9`3`OP1`x)]]",       "[[aa_control(C`4`66`5`0``)]]",
        "[[clientstart(C`1`77`0`30``)]]",           "[[commentreq(0000007`1`88`0`0`a'b`)]]",
        "[[clientlogon(C`1`99`3`7`OP2`)]]",         "[[clientstop(`1`" + now + "`0`12``)]]",
        "[[clientlogoff(C`1`" + now + "`0`0`OP3`)]]",
    };
    // The first eight characters are searched for and put back for the comparison. Four of the
    // texts share "[[client", so those four must also come in the order of the calls.
    for (const std::string &text : want)
        EXPECT_EQ(text.substr(0, 8) + manager->waitFor("got pipe0 " + text.substr(0, 8)), text);
    EXPECT_TRUE(manager->waitFor("got pipe0 ", 500).empty()) << "verbs 100 and 116 send nothing";
}

// TCP/IP mode: datagrams both ways, on ports of the test's own.
class StationDatagramTest : public StationLinkTest {
protected:
    void SetUp() override {
        // Calls the base setup directly, passing over StationLinkTest's, which would write a
        // profile without TCP/IP. The clock therefore has to be set again below.
        StationTest::SetUp();
        // Binding to port 0 makes the system choose a free port; the probe closes on return, which
        // leaves the number for the station or the manager.
        const auto port = [] {
            QUdpSocket probe;
            probe.bind(QHostAddress::LocalHost, 0);
            return probe.localPort();
        };
        managerPort = port();
        stationPort = port();
        site.writeIni("[Network]\nNetworked=Y\nTCPIP=Y\nServerAddress=127.0.0.1\n[IPC]\nEvent Manager Port=" +
                      std::to_string(managerPort) + "\nEvent Client Port=" + std::to_string(stationPort) +
                      "\nIOServer Port=" + std::to_string(port()) + "\n");
        SetTcpIpMode(true);
        timedate::SetClock([this] { return static_cast<std::time_t>(clock); });
    }
    std::string station() const { return "udp:127.0.0.1:" + std::to_string(stationPort); }
    quint16 managerPort = 0, stationPort = 0;
};

TEST_F(StationDatagramTest, CommandsAndEventsComeOnlyFromTheServersAddress) {
    startManager();
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    w.SetEventList(&list);
    EXPECT_EQ(manager->waitFor("got " + station() + " [[clientstart("),
              "CLIENT`1`" + std::to_string(timedate().GetSeconds()) + "`0`30``)]]");

    // No NUL separates these commands: in a datagram the brackets alone mark where each one ends.
    manager->sendRaw(station(), command("ab_add", "0000004", "Door Forced\rPlant") + command("ab_add", "0000005", "B"));
    QUdpSocket server;
    server.writeDatagram("Door Forced\rPlant@Gate@D1\r2050", QHostAddress::LocalHost, stationPort);
    QUdpSocket foreign;
    ASSERT_TRUE(foreign.bind(QHostAddress("127.0.0.2"), 0));
    foreign.writeDatagram(command("ab_add", "0000009", "Forged").c_str(), QHostAddress::LocalHost, stationPort);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.calls.size() >= 3; }, 5000));
    // Three calls are expected; the extra wait gives the foreign datagram time to show up as a
    // fourth.
    QTest::qWait(200);
    std::sort(list.calls.begin(), list.calls.end()); // two senders: either may come first
    EXPECT_EQ(list.calls, (std::vector<std::string>{"add 0000004 Door Forced\rPlant", "add 0000005 B",
                                                    "datagram Door Forced\rPlant@Gate@D1\r2050"}))
        << "two commands in one datagram; a bare text from the server is an event; the forged one is dropped";

    // After "serverstop" the next message of the server ends the stopped state.
    ui::BeepCounter beeps;
    manager->sendRaw(station(), command("serverstop", "GenServer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Frame()->windowTitle().toStdString() == "Server has stopped"; }, 5000));
    ticks(w, 2);
    EXPECT_GE(beeps.beeps, 2) << "it beeps, with no connection to make again";
    // The verb itself asks for nothing here; hearing from the server again is what makes the
    // station introduce itself anew.
    manager->sendRaw(station(), command("aa_control", "GenServer"));
    // Two ticks have passed, so the time is 1800000002. The fifth field is 0, where the first
    // start carried the mask 30.
    EXPECT_EQ(manager->waitFor("got " + station() + " [[clientstart("),
              "CLIENT`1`" + std::to_string(timedate().GetSeconds()) + "`0`0``)]]");
    const int beepsThen = beeps.beeps;
    ticks(w, 2);
    EXPECT_EQ(beeps.beeps, beepsThen) << "no more beeping";
}

} // namespace
