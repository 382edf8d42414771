// Panel lines and commands on a running network: lines from unknown or disabled APMs, the
// clock broadcast for a settime command, the connect and disconnect rules, commands for APMs
// and points, APMs made and removed by command, and a window closed while the network is up.
#include "tests/ioserver/networks/network_fixture.h"
#include "platform/ini/ini.h"

namespace orvessa::test {
namespace {

// Connected at a priority above 0, a network stays up while its connect schedule is active.
struct RunningNetwork {
    // Returns with the network fully started. It uses EXPECT throughout since the ASSERT macros
    // return from the function and can't be used in a constructor; a failed start is therefore
    // recorded, but the test goes on.
    explicit RunningNetwork(int priority = 1, NetworkRowValues values = {.schedule = "<Always>"}) {
        rig.addNetwork(values);
        rig.addApm({.name = "Lobby", .address = 5});
        // Disabled in its row, yet given a panel below, so its lines do reach the network and have
        // to be dropped there.
        rig.addApm({.name = "Dock", .address = 8, .enabled = "N"});
        rig.addPoint("Front Door", "Lobby", "20", "Access");
        rig.panels->addPanel(5);
        rig.panels->addPanel(8);
        rig.makeNetwork();
        EXPECT_TRUE(rig.net->SelectNetwork("North", priority, "up"));
        EXPECT_TRUE(rig.runUntil([&] { return rig.net->isRunning() && !rig.net->isStarting(); }));
    }
    NetworkRig rig;
};

// Three kinds of sender are mixed: 7 has a panel line but no APM, 8 has a disabled APM and 5 a
// working one. Only the first may be reported.
TEST(NetworkRouting, ALineFromAnAddressWithoutAnApmIsReportedAndADisabledApmsLineIsDropped) {
    RunningNetwork n;
    n.rig.panels->queueEvent(7, "DOOR FORCED", "06/15 SA 10:30");
    n.rig.panels->queueEvent(8, "DOOR AJAR");
    n.rig.panels->queueEvent(5, "DOOR AJAR");
    ASSERT_TRUE(n.rig.runUntil([&] { return n.rig.publisher.count(IONetwork::kUnrecognizedApm) == 1; }));
    // The lines from 8 and 5 may still be under way when the first report appears; these ticks let
    // them arrive, so that a single report afterwards means something.
    for (int i = 0; i < 10; ++i)
        n.rig.tick();
    const auto unknown = n.rig.publisher.withCode(IONetwork::kUnrecognizedApm);
    ASSERT_EQ(unknown.size(), 1u) << "the disabled APM's line goes without a word";
    EXPECT_EQ(unknown[0].number, 7);
    EXPECT_TRUE(unknown[0].text.starts_with("DOOR FORCED"));
    EXPECT_EQ(unknown[0].response, "<System>");
    EXPECT_EQ(unknown[0].path, "North");
    // The hour and minute are those stamped on the panel's line, 10:30, and not the time at which
    // it was received.
    EXPECT_EQ(timedate(unknown[0].time).Hour(), 10);
    EXPECT_EQ(timedate(unknown[0].time).Minute(), 30);
    EXPECT_FALSE(n.rig.net->ApmAt(8)->IsOnline());
}

TEST(NetworkRouting, SettimeBroadcastsTheMessageTimePlusTheTimeArea) {
    RunningNetwork n(1, {.timeArea = "+1", .schedule = "<Always>"});
    // The month counts from 0, so 11 is December, and the expected date line adds 1 to it again.
    const timedate at(23, 30, 11, 31, 2024); // 31 December 2024, 23:30
    // The start-up has already sent one clock broadcast; searching from this position keeps it
    // from being taken for the new one.
    const int before = static_cast<int>(n.rig.commands().size());
    EXPECT_TRUE(n.rig.net->DispatchCommand("North", NMessage(IONetwork::CMD_SETTIME, "North", 0, at.GetSeconds(), 0)));
    // The year line is the last of the three, so once it is there the time and date lines are too.
    ASSERT_TRUE(n.rig.runUntil([&] { return n.rig.indexOf("Y 00-", before) >= 0; }));
    // An area of "+1" is one hour, 3600 seconds, which moves 23:30 on 31 December 2024 to 00:30 on
    // 1 January 2025 and so changes day, month, year and weekday at once.
    const timedate sent(at.GetSeconds() + 3600);
    char time[32], date[32], year[32];
    std::snprintf(time, sizeof time, "T 00-%02d:%02d:%02d", sent.Hour(), sent.Minute(), sent.Second());
    // Weekdays go out as 1 to 7: Wednesday is 3, and Sunday, which the class counts as 0, is sent
    // as 7.
    std::snprintf(date, sizeof date, "D 00-%02d/%02d;%d", sent.Month() + 1, sent.Day(), sent.WeekDay() ? sent.WeekDay() : 7);
    std::snprintf(year, sizeof year, "Y 00-%02d,D", sent.Year() % 100);
    const auto commands = n.rig.commands();
    const std::vector<std::string> broadcast(commands.begin() + n.rig.indexOf("T 00-", before), commands.end());
    ASSERT_GE(broadcast.size(), 3u);
    EXPECT_EQ(broadcast[0], time);
    EXPECT_EQ(broadcast[1], date);
    EXPECT_EQ(broadcast[2], year);
    // Fixed text beside the computed one: the expected lines above use the same date class as the
    // network, and an error in it would otherwise cancel out.
    EXPECT_EQ(broadcast[1], "D 00-01/01;3") << "into the new year: a Wednesday";
    EXPECT_EQ(broadcast[2], "Y 00-25,D");
    EXPECT_EQ(n.rig.panels->weekdayMismatches(), 0);
}

// Each case builds its own network and changes one condition from the plain one, except the third,
// which shows that a closing server overrides running downloads.
TEST(NetworkRouting, ADisconnectIsRefusedWhileDownloadsRunOnAScheduleOrAtPriorityZero) {
    const struct {
        const char *name;
        int priority;
        bool downloads, closing, scheduleActive, accepted;
    } cases[] = {
        {"plain", 1, false, false, false, true},
        {"downloads running", 1, true, false, false, false},
        {"downloads running while closing", 1, true, true, false, true},
        {"connected at priority 0", 0, false, false, false, false},
        {"connect schedule active", 1, false, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's usual schedule is active at all times and would by itself refuse the
        // disconnect; this one is inactive until a case switches it on.
        RunningNetwork n(c.priority, {.schedule = "Day Shift"});
        if (c.downloads)
            n.rig.net->BeginDownload();
        n.rig.services.closing = c.closing;
        if (c.scheduleActive)
            n.rig.services.activeSchedules.insert("Day Shift");
        // True in every case, refused ones included: it says the command was meant for this
        // network, not that it was carried out. Whether it was shows in the stopping state.
        EXPECT_TRUE(n.rig.net->DispatchCommand("North", NMessage(IONetwork::CMD_DISCONNECT, "North", 0, 0, 0)));
        EXPECT_EQ(n.rig.net->isStopping(), c.accepted);
        if (!c.accepted)
            continue;
        // Stopping takes several ticks, and the row and the disconnect report are checked only
        // once it is over.
        ASSERT_TRUE(n.rig.runUntil([&] { return !n.rig.net->isStopping(); }));
        EXPECT_EQ(n.rig.publisher.count(IONetwork::kDisconnected), 1);
        EXPECT_EQ(n.rig.networkField("North", "In Use"), "N");
        EXPECT_FALSE(n.rig.net->networkEnabled());
    }
}

// Lower numbers rank higher. Connected at 2, requests at 2 and 3 are turned down without loading
// anything, while 1 is taken over as the new priority and reloads schedules and queue with the
// line left up.
TEST(NetworkRouting, ASecondConnectAtTheSamePriorityIsRefusedAndALowerNumberOnlyReloads) {
    RunningNetwork n(2);
    const int loads = n.rig.services.scheduleLoads, reloads = n.rig.services.queueReloads;
    EXPECT_FALSE(n.rig.net->SelectNetwork("North", 2, "again")) << "same priority";
    EXPECT_FALSE(n.rig.net->SelectNetwork("North", 3, "again")) << "higher number";
    EXPECT_EQ(n.rig.services.scheduleLoads, loads);
    EXPECT_TRUE(n.rig.net->SelectNetwork("North", 1, "sooner"));
    EXPECT_EQ(n.rig.services.scheduleLoads, loads + 1);
    EXPECT_EQ(n.rig.services.queueReloads, reloads + 1);
    EXPECT_EQ(n.rig.net->connectPriority(), 1);
    EXPECT_TRUE(n.rig.net->isRunning()) << "nothing else happens";
    EXPECT_FALSE(n.rig.net->isStopping());

    // Priority 0 would outrank the present 1, so only the closing server can be the cause of this
    // refusal.
    n.rig.services.closing = true;
    EXPECT_FALSE(n.rig.net->SelectNetwork("North", 0, "")) << "not while the server closes";
    n.rig.services.closing = false;
    // False here doesn't mean without effect: the request is refused, yet it starts the shutdown
    // of the network that holds the port. No row for "South" is needed for that.
    EXPECT_FALSE(n.rig.net->SelectNetwork("South", 0, ""));
    EXPECT_TRUE(n.rig.net->isStopping()) << "another network asks the port: this one shuts down";
}

TEST(NetworkRouting, CommandsReachTheApmTheyNameAndUnknownTargetsAreReported) {
    RunningNetwork n;
    EXPECT_FALSE(n.rig.net->DispatchCommand("South@Lobby", NMessage(22, "South@Lobby", 0, 0, 0))) << "not this port";
    // The network part matches, so the command counts as handled although no such APM exists; the
    // report carries the target, the message number 22 and its time 1234 unchanged.
    EXPECT_TRUE(n.rig.net->DispatchCommand("North@Nobody", NMessage(22, "North@Nobody", 0, 1234, 0)));
    auto invalid = n.rig.publisher.withCode(IONetwork::kInvalidCommand);
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_EQ(invalid[0].text, "North@Nobody");
    EXPECT_EQ(invalid[0].number, 22);
    EXPECT_EQ(invalid[0].time, 1234);
    EXPECT_FALSE(n.rig.net->DispatchCommand("North@Dock", NMessage(71, "North@Dock", 0, 0, 0)))
        << "a disabled APM is not active";

    // The APM exists but this point does not, so the report comes from the APM and bears its path.
    EXPECT_TRUE(n.rig.net->DispatchCommand("North@Lobby@Back Door", NMessage(1, "", 0, 0, 0)));
    invalid = n.rig.publisher.withCode(IOApm::kInvalidCommand);
    // Two, because the network's report from above is found again: both classes use the same code
    // for an invalid command. It also shows that the command for the disabled APM added no report.
    ASSERT_EQ(invalid.size(), 2u);
    EXPECT_EQ(invalid[1].text, "North@Lobby@Back Door");
    EXPECT_EQ(invalid[1].path, "North@Lobby");
    EXPECT_EQ(invalid[1].response, "<Default>");

    EXPECT_TRUE(n.rig.net->DispatchCommand("North@Lobby", NMessage(IOApm::CMD_DISABLE, "", 0, 0, 0)));
    EXPECT_EQ(n.rig.net->ApmAt(5)->status(), "OFFLINE");
    // Looked up by the APM's own row number, as the list position is not tied to its address.
    EXPECT_EQ(n.rig.net->apmList().at(n.rig.net->ApmAt(5)->listRow()).columns[4], "N");
}

TEST(NetworkRouting, ApmsAreMadeAndRemovedByCommand) {
    RunningNetwork n;
    n.rig.addApm({.name = "Annex", .address = 12});
    n.rig.panels->addPanel(12);
    // Made while a check waits for its answer: the new APM's first poll is put off, not lost.
    n.rig.net->CheckLoop();
    // Makes sure that the check really is outstanding; otherwise the poll would not be put off and
    // the next lines would prove nothing.
    ASSERT_TRUE(n.rig.net->commandPending());
    EXPECT_TRUE(n.rig.net->DispatchCommand("North", NMessage(IONetwork::CMD_CREATEAPM, "North", 0, 0, 0)));
    EXPECT_FALSE(n.rig.sent("Y 12"));
    ASSERT_NE(n.rig.net->ApmAt(12), nullptr);
    // Fetches the APM anew each time and tests it for null, so a lookup that fails during the wait
    // can't crash the test.
    ASSERT_TRUE(n.rig.runUntil([&] { return n.rig.net->ApmAt(12) && n.rig.net->ApmAt(12)->status() == "Running"; }));
    // Lobby, Dock and Annex: the disabled APM has its row in the list too.
    EXPECT_EQ(n.rig.net->apmList().size(), 3);

    pxAPM table;
    pxAPMRecord row;
    // The row has to go first. The command names only the network, so it is the missing row that
    // tells which APM to remove, just as the added row told which one to make.
    ASSERT_TRUE(FindApmRow("Lobby", "North", row));
    ASSERT_TRUE(table.Delete(row));
    EXPECT_TRUE(n.rig.net->DispatchCommand("North", NMessage(IONetwork::CMD_DESTROYAPM, "North", 0, 0, 0)));
    EXPECT_EQ(n.rig.net->ApmAt(5), nullptr);
    // The address and door lookups are separate, and a removed APM must be gone from both or one
    // would still lead to it.
    EXPECT_EQ(n.rig.net->ApmAtDoor(5), nullptr);
    ASSERT_EQ(n.rig.net->apmList().size(), 2);
    // Lobby held a row ahead of others, so the remaining APMs move up; each must know its new row,
    // since status changes are written to the list through it.
    for (int i = 0; i < n.rig.net->apmList().size(); ++i)
        EXPECT_EQ(n.rig.net->apmList().at(i).apm->listRow(), i);
}

TEST(NetworkRouting, ClosingAnEnabledNetworkIsRefusedUntilItHasShutDown) {
    RunningNetwork n;
    n.rig.net->apmList().setColumn0Width(210);
    // Refusing is not all this call does: it also starts the shutdown, so that a later attempt can
    // succeed.
    EXPECT_FALSE(n.rig.net->CanClose());
    EXPECT_TRUE(n.rig.net->isStopping());
    EXPECT_FALSE(n.rig.net->CanClose()) << "still shutting down";
    ASSERT_TRUE(n.rig.runUntil([&] { return !n.rig.net->isStopping(); }));
    // The second attempt during the shutdown must not have begun another one, which would show as
    // a second disconnect.
    EXPECT_EQ(n.rig.publisher.count(IONetwork::kDisconnected), 1);
    EXPECT_TRUE(n.rig.net->CanClose());
    // The width set at the beginning is stored under the port's name and not the network's.
    EXPECT_EQ(ini::profileString("IOServer", "COM3Column0", ""), "210");
}

} // namespace
} // namespace orvessa::test
