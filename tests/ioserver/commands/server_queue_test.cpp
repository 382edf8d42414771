// The queue of deferred commands in the server's window, against networks on the simulated
// panels: what a queued row holds, commands for disabled APMs and points, expired rows, a row
// that keeps failing, the queue check for one network, the purge at a connect, rows another
// program removed, a restart, and a row added to an empty queue.
#include "tests/ioserver/commands/queue_fixture.h"

namespace orvessa::test {
namespace {

constexpr timedate::Seconds kHour = 3600;

using ServerQueue = QueueSite;

// Works on its own copy, for comparisons where the set of rows matters and not their order.
std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST_F(ServerQueue, ACommandWithPriorityForADisconnectedNetworkIsQueuedWholeAndDialsItsNetwork) {
    start();
    // The clock is moved by the test, so the times in the row can be compared exactly with t.
    const timedate::Seconds t = now();
    // The fields after the target are priority 1, time 0, latency 300, long parameter 7 and the
    // string parameter. Time 0 is stored as t, and the latency as the moment it ends, t + 300.
    execute("[open(Dial@A@P`1`0`300`7`OP`)]");
    IONetwork *com3 = port("COM3");
    EXPECT_EQ(com3->networkName(), "Dial");
    EXPECT_TRUE(com3->isStarting() && com3->isDialup()) << "the dial-up network is being connected";

    const std::vector<pxSchedulerRecord> rows = tableRows();
    ASSERT_EQ(rows.size(), 1u);
    const pxSchedulerRecord &row = rows[0];
    const std::pair<const char *, std::string> expected[] = {
        {"Execute Time", std::to_string(t)}, {"Priority", "1"},        {"Network", "Dial"},
        {"Command Code", "2"},               {"Address", "Dial@A@P"},  {"Long Param", "7"},
        {"String Param", "OP"},              {"Latency", std::to_string(t + 300)}, {"Time In Queue", std::to_string(t)},
        {"Retry Count", ""},
    };
    // Fields are looked up by name, so the check does not depend on the order of the columns.
    for (const auto &[field, text] : expected)
        EXPECT_EQ(pxText(row, schema::fieldIndex(pxSchedulerRecord::Layout.fields, field)), text) << field;
    EXPECT_EQ(queueAddresses(), std::vector<std::string>{"Dial@A@P"}) << "the copy in memory";
    EXPECT_EQ(w->NextExecuteTime(), t);
}

TEST_F(ServerQueue, CommandsForADisabledApmOrPointAreNotQueued) {
    // The last argument says whether the row is enabled: APM "Off" and point "Shut" are not.
    addApm("Off", "Yard", "7", "N");
    addApm("Y", "Yard", "8", "Y");
    addPoint("Shut", "Y", "Yard", "101", "N");
    addPoint("Live", "Y", "Yard", "102", "Y");
    start();
    testing::internal::CaptureStderr();
    // "Yard@Off@Any" has no point row and is refused through its APM; "Yard@Y@Shut" is refused
    // through its point although its APM is enabled. "Yard@Missing@P" passes, because a target not
    // found in the tables does not count as disabled.
    for (const char *target : {"Yard@Off", "Yard@Off@Any", "Yard@Y@Shut", "Yard@Y@Live", "Yard@Missing@P", "Yard@Y"})
        execute(std::string("[open(") + target + "`0`0`0`0`OP`)]");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sorted(tableAddresses()), (std::vector<std::string>{"Yard@Missing@P", "Yard@Y", "Yard@Y@Live"}))
        << "only the enabled (or unknown) targets";
    EXPECT_EQ(sorted(queueAddresses()), sorted(tableAddresses()));
    EXPECT_NE(log.find("command 2 for \"Yard@Y@Shut\" not queued: its APM or point is disabled"), std::string::npos)
        << log;
}

TEST_F(ServerQueue, AFieldTooLongForItsColumnIsNotQueuedRatherThanCut) {
    start();
    testing::internal::CaptureStderr();
    // The column holds 30 characters, so 31 are refused and 30 are queued. The single row below
    // proves that the longer text was not stored in a cut form.
    execute("[open(Yard@Y@P`0`0`0`0`" + std::string(31, 'x') + "`)]");
    execute("[open(Yard@Y@P`0`0`0`0`" + std::string(30, 'x') + "`)]");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(tableRows().size(), 1u);
    EXPECT_EQ(std::string(tableRows()[0].Text("String Param")), std::string(30, 'x'));
    EXPECT_NE(log.find("its \"String Param\""), std::string::npos) << log;
}

TEST_F(ServerQueue, AnExpiredRowGoesUnrunAndARowWithoutPriorityWaitsForItsNetwork) {
    const timedate::Seconds t = now();
    // The first row is due but its latency ended 10 seconds ago. The second is due with priority
    // 0, and the third lies an hour ahead.
    putRow("Plant@Gate", 23, t - 100, 1, t - 10);
    putRow("Yard@Y@P", 2, t - 100, 0);
    putRow("Dial@A@P", 2, t + kHour, 1, t + 2 * kHour);
    start();
    EXPECT_EQ(w->Queue().Size(), 3u) << "loaded at start";
    // Called with 0 and no name, the check covers the whole queue; the result 0 says that nothing
    // ran.
    EXPECT_EQ(w->CheckQueue(0, {}), 0);
    EXPECT_TRUE(w->dispatched.empty()) << "the expired row is not run, the others wait";
    EXPECT_EQ(tableAddresses(), (std::vector<std::string>{"Yard@Y@P", "Dial@A@P"}));
    EXPECT_EQ(queueAddresses(), (std::vector<std::string>{"Yard@Y@P", "Dial@A@P"}));
    // Two rows remain, so the timer must go on; it stops when a check finds the queue empty.
    EXPECT_TRUE(w->SchedulerTimer().running());
}

// The row's own network is not starting: COM2 is busy starting "Yard" (its device is missing),
// so every try for "Shed" on the same port fails.
TEST_F(ServerQueue, ARowThatFailsFiveTimesReadsFourRetriesBeforeItIsDropped) {
    ServerRig::addNetwork("Shed", "COM2");
    putRow("Shed@Y@P", 2, now() - 10, 1);
    start();
    // "Yard" takes COM2 first. "Shed" is on the same port and cannot get it while that start goes
    // on.
    ASSERT_TRUE(port("COM2")->SelectNetwork("Yard", 1, ""));
    std::vector<std::string> retries;
    testing::internal::CaptureStderr();
    // The checks write 1, 2, 3 and 4; the fifth failure removes the row, so a count of 5 is never
    // stored.
    for (int check = 0; check < 5; ++check) {
        w->CheckQueue(0, {});
        const std::vector<pxSchedulerRecord> rows = tableRows();
        retries.push_back(rows.empty() ? "<gone>" : rows[0].Text("Retry Count"));
        if (!rows.empty()) {
            EXPECT_EQ(std::string(w->Queue().Rows().at(0).Text("Retry Count")), retries.back()) << "memory and table agree";
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(retries, (std::vector<std::string>{"1", "2", "3", "4", "<gone>"}));
    // One dispatch for each check: the fifth failure is also a real try, not a drop in advance.
    EXPECT_EQ(w->dispatched.size(), 5u);
    EXPECT_TRUE(w->Queue().Empty());
    EXPECT_NE(log.find("command 2 for \"Shed@Y@P\" due at"), std::string::npos) << log;
    EXPECT_NE(log.find("dropped after its fifth failure"), std::string::npos) << log;
}

// A network still coming up has not failed its commands: a row for it outlasts five checks
// uncounted, and runs once the network is up.
TEST_F(ServerQueue, ARowWhoseNetworkIsStillStartingIsNotCountedAsFailing) {
    putRow("Plant@Gate@P", 2, now() - 10, 1);
    start();
    ASSERT_TRUE(port("COM1")->isStarting());
    // Seven checks are more than the five failures that would drop a row.
    for (int check = 0; check < 7; ++check)
        w->CheckQueue(0, {});
    // Each check did dispatch the row, so it was tried seven times without being counted.
    EXPECT_EQ(w->dispatched.size(), 7u);
    ASSERT_EQ(tableRows().size(), 1u) << "not dropped while its network starts";
    EXPECT_STREQ(tableRows()[0].Text("Retry Count"), "");
    EXPECT_TRUE(stepUntil([&] { return plantUp(); }));
    EXPECT_TRUE(stepUntil([] { return tableRows().empty(); }, 40)) << "run once the network is up";
}

TEST_F(ServerQueue, AFailureEndsTheCheckAndTheRowsBehindItWait) {
    const timedate::Seconds t = now();
    // Both rows are due on the same network and the one ten seconds older goes first. Its failure
    // ends the check, so the second is neither dispatched nor counted.
    putRow("Yard@Y@P", 2, t - 20, 1);
    putRow("Yard@Y@Q", 2, t - 10, 1);
    start();
    w->CheckQueue(0, {});
    EXPECT_EQ(w->dispatchedTargets(), std::vector<std::string>{"Yard@Y@P"});
    const std::vector<pxSchedulerRecord> rows = tableRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].Text("Retry Count"), "1");
    EXPECT_STREQ(rows[1].Text("Retry Count"), "");
    EXPECT_EQ(w->Queue().Size(), 2u);
}

TEST_F(ServerQueue, ACheckForOneNetworkRunsOnlyItsRowsAndLeavesTheOthers) {
    start();
    ASSERT_TRUE(stepUntil([&] { return plantUp(); }));
    // The flag makes the effect visible: it turns to "N" when the APM takes command 23.
    ASSERT_TRUE(ChangeApmField("Gate", "Plant", "Modified", "Y"));
    const timedate::Seconds t = now();
    putRow("Plant@Gate", 23, t - 5, 1);
    putRow("Yard@Y@P", 2, t - 5, 1);
    // The rows were put straight into the table after the start, so the copy in memory has to be
    // read again before a check can see them.
    w->ReloadQueue({});
    w->dispatched.clear();
    // With 1 and a name the check is limited to that network. Both rows are due, yet neither
    // belongs to "Dial".
    EXPECT_EQ(w->CheckQueue(1, "Dial"), 0) << "Dial has no row";
    EXPECT_TRUE(w->dispatched.empty());
    EXPECT_EQ(w->CheckQueue(1, "Plant"), 1);
    EXPECT_EQ(w->dispatchedTargets(), std::vector<std::string>{"Plant@Gate"});
    EXPECT_EQ(tableAddresses(), std::vector<std::string>{"Yard@Y@P"}) << "the row that ran is gone";
    EXPECT_EQ(queueAddresses(), std::vector<std::string>{"Yard@Y@P"});
    EXPECT_STREQ(tableRows()[0].Text("Retry Count"), "") << "untouched";
    pxAPMRecord apm;
    ASSERT_TRUE(FindApmRow("Gate", "Plant", apm));
    EXPECT_STREQ(apm.Text("Modified"), "N") << "the APM took the command";
}

TEST_F(ServerQueue, AConnectPurgesItsConfigurationAndOldDoorRowsAndKeepsRecentAndFutureOnes) {
    const timedate::Seconds t = now();
    // This row is only a minute old and still goes, because configuration is purged whatever its
    // age; for the unlock rows the age decides, 13 hours against 1.
    putRow("Dial@A", 23, t - 60);           // modified: configuration
    putRow("Dial@A@Old", 17, t - 13 * kHour); // unlock, older than 12 hours
    putRow("Dial@A@Recent", 17, t - kHour);
    putRow("Dial@A@Later", 72, t + kHour);    // disable, still ahead
    putRow("Dial@A@Shunt", 75, t + 2 * kHour); // shunt on, still ahead
    // The same command code as the purged configuration row, so it is kept for its network alone.
    putRow("Yard@Y@P", 23, t - 60, 0);       // another network's
    start();
    ASSERT_EQ(w->Queue().Size(), 6u);
    testing::internal::CaptureStderr();
    execute("[connect(Dial`1`0`0`0``)]");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(port("COM3")->networkName(), "Dial");
    // The order is by execute time, not by insertion: an hour ago, a minute ago, then one and two
    // hours ahead.
    const std::vector<std::string> kept{"Dial@A@Recent", "Yard@Y@P", "Dial@A@Later", "Dial@A@Shunt"};
    EXPECT_EQ(tableAddresses(), kept);
    EXPECT_EQ(queueAddresses(), kept);
    EXPECT_NE(log.find("2 queued commands of network \"Dial\" purged at its connect"), std::string::npos) << log;
}

TEST_F(ServerQueue, ARowAnotherProgramRemovedDoesNotRun) {
    putRow("Plant@Gate", 23, now() - 5, 1);
    start();
    pxSchedulerRecord row = tableRows().at(0);
    // The row leaves the table but stays in the window's memory, so the check has to look in the
    // table before it dispatches.
    ASSERT_TRUE(pxScheduler().Delete(row)) << "as the stations' preview removes it";
    w->dispatched.clear();
    testing::internal::CaptureStderr();
    w->CheckQueue(0, {});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(w->dispatched.empty());
    EXPECT_TRUE(w->Queue().Empty());
    EXPECT_NE(log.find("not run: it is no longer in the queue table"), std::string::npos) << log;
}

TEST_F(ServerQueue, TheQueueOutlivesTheWindow) {
    start();
    execute("[open(Yard@Y@P`0`0`0`0`OP`)]");
    execute("[open(Yard@Y@Q`0`0`0`0`OP`)]");
    ASSERT_EQ(w->Queue().Size(), 2u);
    // The copy in memory goes with the window; the second start can fill its queue only from the
    // table.
    rig->stop();
    start();
    EXPECT_EQ(queueAddresses(), (std::vector<std::string>{"Yard@Y@P", "Yard@Y@Q"}));
}

TEST_F(ServerQueue, ARowAddedToAnEmptyQueueRunsWhenItIsDue) {
    start();
    ASSERT_TRUE(stepUntil([&] { return plantUp(); }));
    // The timer must have stopped first, or its running later would not show that the added row
    // started it.
    ASSERT_TRUE(stepUntil([&] { return !w->SchedulerTimer().running(); }, 20)) << "a check of the empty queue stops it";
    ASSERT_TRUE(ChangeApmField("Gate", "Plant", "Modified", "Y"));
    // The network is up, so the time ahead is the reason the row waits.
    const timedate::Seconds due = now() + 200;
    execute("[modified(Plant@Gate`1`" + std::to_string(due) + "`0`0`OP`)]");
    ASSERT_EQ(tableAddresses(), std::vector<std::string>{"Plant@Gate"}) << "200 s ahead waits";
    EXPECT_TRUE(w->SchedulerTimer().running()) << "the timer runs again";
    EXPECT_EQ(w->NextExecuteTime(), due);
    for (int tick = 0; tick < 12; ++tick)
        step();
    EXPECT_EQ(tableRows().size(), 1u) << "not before its time";
    // Brings the clock to the due time. The test calls no CheckQueue(), so the server's own timer
    // has to find the row.
    clock.advance(200);
    EXPECT_TRUE(stepUntil([] { return tableRows().empty(); }, 12)) << "run within a few ticks once due";
    pxAPMRecord apm;
    ASSERT_TRUE(FindApmRow("Gate", "Plant", apm));
    EXPECT_STREQ(apm.Text("Modified"), "N");
    // With its last row run, the queue is empty and the timer stops once more.
    EXPECT_TRUE(stepUntil([&] { return !w->SchedulerTimer().running(); }, 20));
}

} // namespace
} // namespace orvessa::test
