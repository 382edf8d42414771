// The event-manager stand-in as the stations meet it: registration and keep-alive, events
// kept in the tables and announced, acknowledgements, clears and comments stored before they
// are announced, the archiving lock, a stand-in killed around its commit, and what a station
// may send that is not a command.
#include "common/ex_command.h"
#include "platform/archive/archive.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ipc/instance_lock.h"
#include "tests/tools/eventmgr/eventmgr_run.h"
#include "tests/tools/eventmgr/eventmgr_site.h"
#include "tests/support/pg_shared.h"

#include <gtest/gtest.h>

namespace orvessa::test {
namespace {

using namespace std::string_literals;

// Joins the seven fields with carriage returns, with none after the last. With the defaults, "Door
// Forced", "Plant@Gate@Front" and code 2 end in the kind "0" followed by two returns, since the
// empty card and text still hold their places.
std::string eventText(const std::string &response, const std::string &path, int code, timedate::Seconds time,
                      int kind = 0, const std::string &card = "", const std::string &text = "") {
    return response + "\r" + path + "\r" + std::to_string(code) + "\r" + std::to_string(time) + "\r" +
           std::to_string(kind) + "\r" + card + "\r" + text;
}

// Parses with limits of its own, where verbOf takes the parser's defaults. The parse result is not
// examined, so a caller compares the handle with an expected one or, like raise, first checks that
// a command came at all.
std::string handleOf(const std::string &command) {
    ExCommand c;
    ParseExCommand(command, c, ExLimits{1024, 19, 95, 259, 95});
    return c.handle;
}

std::string verbOf(const std::string &command) {
    ExCommand c;
    ParseExCommand(command, c);
    return c.verb;
}

class EventManagerTest : public ::testing::Test {
protected:
    EventManagerTest() {
        // The four differ in what they leave behind. "Door Forced" keeps its alert until a second
        // acknowledgement, "Quick" until the first, "Quiet" stores neither row and "Kept" only the
        // history. They are added before start, so the process finds them from its beginning.
        EventSite::addResponse("Door Forced", "1", "2", "Y", "Y");
        EventSite::addResponse("Quick", "2", "0", "Y", "Y");
        EventSite::addResponse("Quiet", "3", "3", "N", "N");
        EventSite::addResponse("Kept", "3", "3", "Y", "N");
    }
    // The stand-in, and a registered station on pipe pair 0.
    void start(int keepAlive = 30) {
        manager = std::make_unique<EventManagerRun>(EVENTMGR_PROGRAM, keepAlive);
        ASSERT_TRUE(manager->serving()) << manager->log() << manager->error().text;
        station = std::make_unique<PipeStation>(0);
        ASSERT_TRUE(station->connected()) << station->error().text;
        station->send(ExCommandText("clientstart", "CLIENT", 1, now, 0, 30, "", ""));
        // Waits for the registration to be reported, so that an event injected right after start
        // is announced to this station too.
        ASSERT_EQ(manager->waitFor("station start pipe0 "), "CLIENT");
    }
    // An event injected as if from the I/O server; answers its handle as the station heard it.
    std::string raise(const std::string &text) {
        // The text goes over the control pipe as one line with its control characters escaped,
        // since it holds carriage returns.
        manager->inject(text);
        const std::string add = station->waitFor("[[ab_add(");
        // EXPECT and not ASSERT, because ASSERT needs a function that returns nothing.
        EXPECT_FALSE(add.empty()) << manager->log();
        return handleOf(add);
    }

    EventSite site;
    // Taken once per test. Trigger times and the daily tables looked up later then agree, even
    // when midnight passes while the test runs.
    timedate::Seconds now = timedate().GetSeconds();
    std::unique_ptr<EventManagerRun> manager;
    std::unique_ptr<PipeStation> station;
};

TEST_F(EventManagerTest, StationsRegisterAndTheKeepAliveIsAnsweredAndSentUnprompted) {
    // A keep-alive of one second, so that the waits below can stay short.
    start(1);
    PipeStation second(3);
    ASSERT_TRUE(second.connected());
    second.send(ExCommandText("aa_control", "OTHER", 1, now, 0, 0, "", ""));
    EXPECT_EQ(verbOf(second.waitFor("[[aa_control(")), "aa_control") << "answered before it registered";
    EXPECT_EQ(manager->waitFor("got pipe3 "), ExCommandText("aa_control", "OTHER", 1, now, 0, 0, "", ""));

    // Only registered stations hear the keep-alive of every second.
    EXPECT_FALSE(station->waitFor("[[aa_control(GenServer`1`", 2500).empty());
    // waitFor removes what it returns, so the answer taken above cannot match again. The 1500 ms
    // are longer than the one-second period, so a keep-alive sent to this pipe would arrive in
    // time.
    EXPECT_TRUE(second.waitFor("[[aa_control(", 1500).empty()) << "not registered";

    station->send(ExCommandText("clientstop", "CLIENT", 1, now, 0, 0, "", ""));
    EXPECT_EQ(manager->waitFor("station stop pipe0 "), "CLIENT");
    second.send(ExCommandText("clientstart", "OTHER", 1, now, 0, 30, "", ""));
    EXPECT_EQ(manager->waitFor("station start pipe3 "), "OTHER");
    second.close();
    EXPECT_EQ(manager->waitFor("station gone pipe3 "), "OTHER") << "closing its pipes ends its stay";
}

TEST_F(EventManagerTest, AnEventIsKeptAsItsResponseSaysAndEveryStationHearsOfIt) {
    start();
    PipeStation second(1);
    ASSERT_TRUE(second.connected());
    second.send(ExCommandText("clientstart", "SECOND", 1, now, 0, 30, "", ""));
    ASSERT_EQ(manager->waitFor("station start pipe1 "), "SECOND");

    struct Case {
        const char *response;
        bool history, alert;
        const char *name;
    };
    // The three configured responses cover history with alert, history alone and neither. The last
    // name is in no response row: its event stores nothing but is still announced.
    const Case cases[] = {
        {"Door Forced", true, true, "history and alert"},
        {"Quiet", false, false, "neither"},
        {"Kept", true, false, "history only"},
        {"No Such Response", false, false, "unknown: still announced, the stations report it"},
    };
    // A new site counts from 0, so the handles are "0000000", "0000001" and so on. An event that
    // stores no row uses up a number as well.
    int expected = 0;
    for (const Case &c : cases) {
        const std::string text = eventText(c.response, "Plant@Gate@Front", 2050, now, 0, "", "ajar");
        const std::string handle = raise(text);
        char want[16];
        std::snprintf(want, sizeof want, "%07d", expected++);
        EXPECT_EQ(handle, want) << c.name << ": handles count on from the settings";
        ExCommand heard;
        // The backtick closes the handle field, so only the announcement of this very event
        // matches.
        ParseExCommand(second.waitFor("[[ab_add(" + handle + "`"), heard);
        EXPECT_EQ(heard.text1, text) << c.name << ": the other station hears it too, with the event text";
        pxAlertRecord alert;
        pxEvHistoryRecord history;
        // The tables are read without waiting. That works because the rows are stored before the
        // announcement the station has just heard.
        EXPECT_EQ(EventSite::alert(handle, alert), c.alert) << c.name;
        EXPECT_EQ(EventSite::history(now, handle, history), c.history) << c.name;
        if (c.alert) {
            EXPECT_STREQ(alert.Text("EName"), c.response) << c.name;
            // The last part of the path "Plant@Gate@Front".
            EXPECT_STREQ(alert.Text("Point"), "Front") << c.name;
            EXPECT_STREQ(alert.Text("State"), "2050") << c.name;
            EXPECT_STREQ(alert.Text("Flags"), c.history ? "a0000" : "0") << c.name << ": the history flags, in lower-case hex";
        }
        if (c.history) {
            // The alert row holds the code as the number 2050, while the history row of the same
            // event holds a word for it.
            EXPECT_STREQ(history.Text("hisState"), "mask error") << c.name << ": the state word";
            EXPECT_STREQ(history.Text("hisAncData"), "ajar") << c.name;
            EXPECT_STREQ(history.Text("hisComment"), "N") << c.name;
        }
    }
}

TEST_F(EventManagerTest, AcknowledgementsAreStoredThenAnnouncedAndTheRowGoesWhenItsTimeHasCome) {
    start();
    // The three events share one trigger time, so the handle alone tells their history rows apart.
    const std::string kept = raise(eventText("Door Forced", "Plant@Gate@Front", 2, now));
    const std::string quick = raise(eventText("Quick", "Plant@Gate@Back", 2, now));
    const std::string cleared = raise(eventText("Door Forced", "Plant@Gate@Side", 2, now));

    // Acknowledged: the flag, time and operator in the alert row, the history row's fields.
    station->send(ExCommandText("ackreq", kept, 1, now, 0, 0, "OP1", ""));
    EXPECT_EQ(handleOf(station->waitFor("[[ack(")), kept);
    pxAlertRecord alert;
    ASSERT_TRUE(EventSite::alert(kept, alert)) << "persistent priority 2: it stays";
    // The flags were "a0000" when the event was stored. The acknowledgement sets the lowest bit
    // and leaves the history flags in place.
    EXPECT_STREQ(alert.Text("Flags"), "a0001");
    EXPECT_STREQ(alert.Text("OpAck"), "OP1");
    EXPECT_NE(*alert.Text("TimeStampAck"), '\0');
    pxEvHistoryRecord history;
    ASSERT_TRUE(EventSite::history(now, kept, history));
    EXPECT_STREQ(history.Text("hisOpAck"), "OP1");
    // Both rows must carry the same acknowledgement time, not two readings of the clock.
    EXPECT_STREQ(history.Text("hisTimeStampAck"), alert.Text("TimeStampAck"));
    EXPECT_NE(*history.Text("hisDateTimeAck"), '\0');
    // Acknowledged again: it goes.
    station->send(ExCommandText("ackreq", kept, 1, now, 0, 0, "OP2", ""));
    // The first "[[ack(" was removed from the station's list when it was matched, so this one
    // answers the second request.
    EXPECT_EQ(handleOf(station->waitFor("[[ack(")), kept);
    EXPECT_FALSE(EventSite::alert(kept, alert));
    ASSERT_TRUE(EventSite::history(now, kept, history));
    EXPECT_STREQ(history.Text("hisOpAck"), "OP1") << "the first acknowledgement stays in the history";

    // Without a persistent priority it goes at the first acknowledgement.
    station->send(ExCommandText("ackreq", quick, 1, now, 0, 0, "OP1", ""));
    EXPECT_EQ(handleOf(station->waitFor("[[ack(")), quick);
    EXPECT_FALSE(EventSite::alert(quick, alert));
    ASSERT_TRUE(EventSite::history(now, quick, history));
    EXPECT_STREQ(history.Text("hisOpAck"), "OP1");

    // Cleared: acknowledged and gone, announced as a clear.
    station->send(ExCommandText("ab_clrreq", cleared, 1, now, 0, 0, "OP3", ""));
    EXPECT_EQ(handleOf(station->waitFor("[[ab_clear(")), cleared);
    EXPECT_FALSE(EventSite::alert(cleared, alert));
    ASSERT_TRUE(EventSite::history(now, cleared, history));
    EXPECT_STREQ(history.Text("hisOpAck"), "OP3");

    // Unknown handles are passed over; the next request is still served.
    for (const char *verb : {"ackreq", "ab_clrreq", "commentreq"})
        station->send(ExCommandText(verb, "9999999", 1, now, 0, 0, "OP1", ""));
    // Serves as a marker: its clear request follows the three unknown ones on the same pipe, so
    // once the answer is heard they have been dealt with, and a short wait is enough to show that
    // no acknowledgement came.
    const std::string last = raise(eventText("Door Forced", "Plant@Gate@Front", 2, now));
    station->send(ExCommandText("ab_clrreq", last, 1, now, 0, 0, "OP1", ""));
    // An announced clear for "9999999" would be found first and give the wrong handle here.
    EXPECT_EQ(handleOf(station->waitFor("[[ab_clear(")), last);
    EXPECT_TRUE(station->waitFor("[[ack(", 300).empty()) << "nothing was announced for the unknown handles";
}

TEST_F(EventManagerTest, ACommentGoesToTheAlertFirstThenToTheDaysCommentTable) {
    start();
    const std::string handle = raise(eventText("Door Forced", "Plant@Gate@Front", 2, now));
    // A command ends in ")]]", so a lone ")" within the comment must not cut it short.
    station->send(ExCommandText("commentreq", handle, 1, now, 0, 0, "Guard sent (twice) - it's shut", ""));
    EXPECT_EQ(handleOf(station->waitFor("[[comment(")), handle);
    pxAlertRecord alert;
    ASSERT_TRUE(EventSite::alert(handle, alert));
    EXPECT_STREQ(alert.Text("CommentText"), "Guard sent (twice) - it's shut") << "a \")\" in a comment stays";
    pxEvHistoryRecord history;
    ASSERT_TRUE(EventSite::history(now, handle, history));
    EXPECT_STREQ(history.Text("hisComment"), "Y");
    pxEvCommentRecord comment;
    ASSERT_TRUE(EventSite::comment(now, handle, comment));
    EXPECT_STREQ(comment.Text("commCommentText"), "Guard sent (twice) - it's shut");

    // A second comment replaces the first in both places.
    station->send(ExCommandText("commentreq", handle, 1, now, 0, 0, "Fixed", ""));
    EXPECT_EQ(handleOf(station->waitFor("[[comment(")), handle);
    // Looked up by the same trigger time and handle as before, so the new text must be stored
    // under the first comment's key.
    ASSERT_TRUE(EventSite::comment(now, handle, comment));
    EXPECT_STREQ(comment.Text("commCommentText"), "Fixed");
}

TEST_F(EventManagerTest, WhileAnArchiveRunsNoDailyTableIsWrittenAndTheRowsFollowInOrder) {
    start();
    ipc::InstanceLock archiving;
    ASSERT_EQ(archiving.acquire("Archiving"), ipc::InstanceLock::Result::Acquired);
    const std::string handle = raise(eventText("Door Forced", "Plant@Gate@Front", 2, now));
    station->send(ExCommandText("ackreq", handle, 1, now, 0, 0, "OP1", ""));
    EXPECT_FALSE(station->waitFor("[[ack(").empty()) << "the acknowledgement is stored in the alert row";
    station->send(ExCommandText("commentreq", handle, 1, now, 0, 0, "noted", ""));
    EXPECT_FALSE(station->waitFor("[[comment(").empty());
    const std::string history = pxEvHistory(now).FullPath();
    QTest::qWait(2500); // a spool check passes
    // The site is new and no earlier event was stored, so the mere presence of the day's file
    // would show a write made under the lock.
    EXPECT_FALSE(std::filesystem::exists(history)) << "no daily table while the lock is held";

    archiving.release();
    pxEvHistoryRecord row;
    pxEvCommentRecord comment;
    // The comment was requested last, so its row is the one to wait for. Once it is there, the
    // history row and its acknowledgement must be there too, and they are checked without a
    // further wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return EventSite::comment(now, handle, comment); }, 10000)) << manager->log();
    ASSERT_TRUE(EventSite::history(now, handle, row));
    EXPECT_STREQ(row.Text("hisOpAck"), "OP1") << "made, then acknowledged, in that order";
    EXPECT_STREQ(row.Text("hisComment"), "Y");
}

// Killed at a point of an acknowledgement (test mode kills itself there with SIGKILL).
TEST_F(EventManagerTest, KilledBeforeItsCommitNothingIsStoredAfterItTheAcknowledgementIsWhole) {
    for (const std::string point : {"ack-before-commit", "ack-after-commit"}) {
        start();
        const std::string handle = raise(eventText("Door Forced", "Plant@Gate@Front", 2, now));
        manager->control("kill-at " + point);
        station->send(ExCommandText("ackreq", handle, 1, now, 0, 0, "OP1", ""));
        // Also requires that the process ended by a signal. A normal exit would mean that the kill
        // point was not reached.
        ASSERT_TRUE(manager->killedBySignal()) << point;
        EXPECT_TRUE(station->waitFor("[[ack(", 300).empty()) << point << ": nothing announced";
        pxAlertRecord alert;
        ASSERT_TRUE(EventSite::alert(handle, alert)) << point;
        const bool committed = point == "ack-after-commit";
        // The alert row is the part the commit covers: killed before it the flags stay "a0000",
        // killed after it they read "a0001".
        EXPECT_EQ(std::string(alert.Text("Flags")), committed ? "a0001" : "a0000") << point;
        pxEvHistoryRecord history;
        ASSERT_TRUE(EventSite::history(now, handle, history));
        EXPECT_STREQ(history.Text("hisOpAck"), "") << point << ": the history waits for the next start";

        // The next start completes what was committed, and nothing else.
        station.reset();
        // start would create the new process before the assignment lets go of the old one, so the
        // old one is dropped first.
        manager.reset();
        start();
        ASSERT_TRUE(EventSite::history(now, handle, history));
        // The history follows the alert row: "OP1" is filled in when the acknowledgement was
        // committed, and the field stays empty when it was not.
        EXPECT_STREQ(history.Text("hisOpAck"), committed ? "OP1" : "") << point;
        if (!committed) { // the station may ask again
            station->send(ExCommandText("ackreq", handle, 1, now, 0, 0, "OP1", ""));
            EXPECT_EQ(handleOf(station->waitFor("[[ack(")), handle);
        }
        station.reset();
        manager.reset();
    }
}

// The stand-in's tables on table files or on the SQL server of a private cluster.
class EventManagerOnEitherEngine : public EventManagerTest, public ::testing::WithParamInterface<bool> {
protected:
    // Runs after the constructors, so the site already stands on table files. With the parameter
    // false that is what the test wants; with true the tables are replaced by ones on the server.
    void SetUp() override {
        if (!GetParam())
            return;
        if (!sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
        emptySqlDatabase();
        site.writeIni(sqlIniSection() + "UsingSql=1\n");
        // The order matters: the tables were constructed with UsingSql false and are destroyed
        // while it still is. Only then is it switched, and a second manager and new tables follow.
        DestroyGlobalTables();
        UsingSql = true;
        sqlManager = std::make_unique<pxManager>("Commander");
        ConstructGlobalTables();
        InitializeDatabase();
        // The rows added by the base constructor went to the table files, so the emptied database
        // needs the one response this suite uses.
        EventSite::addResponse("Door Forced", "1", "2", "Y", "Y");
    }
    void TearDown() override {
        // Without an SQL manager, on table files or after a skip, there is nothing to undo; gtest
        // calls TearDown after a skipped SetUp as well. Otherwise the connections and UsingSql are
        // put back, as they outlive this test and would reach the next one.
        if (!sqlManager)
            return;
        DestroyGlobalTables();
        sqlManager.reset();
        pxSqlConnections() = pxConnections{};
        UsingSql = false;
    }
    // The history row of an event, in its trigger day's table.
    static bool history(timedate::Seconds trigger, const std::string &handle, pxEvHistoryRecord &row) {
        pxEvHistory day(trigger);
        // On the server a day's table has no file to look for, so the check for one applies to
        // table files only.
        if (!day.UsesSql() && !std::filesystem::exists(day.FullPath()))
            return false;
        row.SetText("hisTimeStampTrig", std::to_string(trigger));
        row.SetText("hisEHandle", handle);
        return day.Find(row);
    }
    std::unique_ptr<pxManager> sqlManager;
};

INSTANTIATE_TEST_SUITE_P(Engines, EventManagerOnEitherEngine, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "SqlServer" : "TableFiles"; });

// Events reach the stand-in with their panel's trigger time, which may lie on an earlier day
// than the clock's (a panel that was offline, an event just before midnight); and while it is
// down the night's run may archive that day and delete its table (table files only: the
// server's days are never archived).
TEST_P(EventManagerOnEitherEngine, KilledAfterItsCommitTheNextStartCompletesTheHistoryOfTheEventsDay) {
    const std::filesystem::path archives = site.site.root() / "archives";
    std::filesystem::create_directories(archives);
    if (!GetParam())
        site.writeIni("ArchiveDir=" + archives.string() + "\n");
    struct Case {
        const char *day;
        timedate::Seconds trigger;
        bool archivedMeanwhile;
    } cases[] = {{"today", now, false},
                 {"yesterday", now - timedate::kSecondsPerDay, false},
                 {"a week ago", now - 7 * timedate::kSecondsPerDay, false},
                 {"two days ago, archived and deleted meanwhile", now - 2 * timedate::kSecondsPerDay, true}};
    for (const Case &c : cases) {
        if (c.archivedMeanwhile && GetParam())
            continue;
        start();
        const std::string handle = raise(eventText("Door Forced", "Plant@Gate@Front", 2, c.trigger));
        pxEvHistoryRecord row;
        // Shows that the row was there before the kill, so a failure further down concerns the
        // acknowledgement alone.
        ASSERT_TRUE(history(c.trigger, handle, row)) << c.day << ": the history row of its day";
        manager->control("kill-at ack-after-commit");
        station->send(ExCommandText("ackreq", handle, 1, now, 0, 0, "OP1", ""));
        ASSERT_TRUE(manager->killedBySignal()) << c.day;
        station.reset();
        manager.reset();
        if (c.archivedMeanwhile) {
            const std::string table = pxEvHistory(c.trigger).FullPath();
            const std::string name = std::filesystem::path(table).filename().string();
            const std::string zip = (archives / std::filesystem::path(name).replace_extension(".zip")).string();
            // This process has read the table through its own engine, so the engine is shut down
            // before the file is packed and removed.
            dbengine::shutdown();
            ASSERT_TRUE(archive::createArchive(zip, {{table, name}}, std::nullopt).ok());
            // Removed only after the archive is known to be good, since from here on it holds the
            // only copy of the day.
            std::filesystem::remove(table);
        }
        start();
        // Finding the row is not enough, as it existed before the kill; the operator must be
        // filled in as well. In the archived case history answers false until the day's table file
        // is back.
        EXPECT_TRUE(QTest::qWaitFor([&] { return history(c.trigger, handle, row) && *row.Text("hisOpAck"); }, 5000))
            << c.day;
        EXPECT_STREQ(row.Text("hisOpAck"), "OP1") << c.day << ": completed at the next start\n" << manager->log();
        station.reset();
        manager.reset();
    }
}

TEST_F(EventManagerTest, WhatAStationSendsThatIsNoCommandIsPassedOverAndACleanStopSaysSo) {
    start();
    const std::string handle = raise(eventText("Door Forced", "Plant@Gate@Front", 2, now));
    // The literals carry the s suffix to keep their zero bytes, which end a command. The first
    // piece is junk, the second has an operator of 2000 characters, and the third stops in the
    // middle of a verb and is completed by the next write.
    station->sendRaw("junk ]] [[nonsense]]\0"s + "[[ackreq(" + handle + "`1`0`0`0`" + std::string(2000, 'x') + "`)]]\0"s +
                     "[[ackr");
    station->sendRaw("eq(" + handle + "`1`0`0`0`OP9`)]]\0"s);
    EXPECT_EQ(handleOf(station->waitFor("[[ack(")), handle) << "the command split across writes, after the rest";
    pxAlertRecord alert;
    // That the row still exists is evidence in itself: "Door Forced" goes at its second
    // acknowledgement, so had the over-long request counted too, there would be no row here.
    ASSERT_TRUE(EventSite::alert(handle, alert));
    EXPECT_STREQ(alert.Text("OpAck"), "OP9") << "the over-long request was refused";

    manager->terminate();
    EXPECT_FALSE(station->waitFor("[[serverstop(GenServer`").empty());
    const int code = manager->exitCode();
    // exitCode answers -1 for a process that was killed or is still running, so 0 means that
    // SIGTERM led to an orderly end.
    EXPECT_EQ(code, 0) << manager->status() << "\n" << manager->log();
}

} // namespace
} // namespace orvessa::test
