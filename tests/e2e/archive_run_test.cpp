// An archiving run from the station (command 152) while the real event-manager stand-in keeps
// raising events: the day's events before the run go into its archive and out of the live
// tables; the events raised during the run wait in the stand-in's spool and reach the day's new
// table after it, none lost and none in a table that the run deleted, also when the stand-in
// is killed during the run and started again.
#include "tests/client/archive/archiver_fixture.h"
#include "tests/e2e/archive_run.h"
#include "tests/tools/eventmgr/eventmgr_run.h"
#include "tests/tools/eventmgr/eventmgr_site.h"
#include "client/events/ev_list_box.h"
#include "common/pxtables/spool_table.h"

#include <csignal>
#include <set>

namespace orvessa::test {
namespace {

using Handles = std::set<std::string>;

class ArchiveRunTest : public ArchiveRunSite {
protected:
    void SetUp() override {
        ArchiveRunSite::SetUp();
        pxManager tables("Commander");
        EventSite::addResponse("Door Forced", "1", "2", "Y", "N"); // history rows only: no alert to rebuild them
    }

    void startManager() {
        manager = std::make_unique<EventManagerRun>(EVENTMGR_PROGRAM, 30);
        ASSERT_TRUE(manager->serving()) << manager->log();
    }
    std::string raise() {
        manager->inject("Door Forced\rPlant@Gate@Front\r2\r" + std::to_string(now) + "\r0\r\r");
        const std::string heard = manager->waitFor("event ");
        return heard.substr(0, heard.find(' '));
    }
    static Handles handlesIn(const fs::path &day) {
        Handles found;
        for (const auto &[key, state] : ArchiverSite::historyRows(day))
            found.insert(key.substr(key.find('/') + 1));
        return found;
    }
    static long spooled() { return SpoolTable().RecordCount(); }

    // Raises three events before the run and three during it (killing the stand-in there when
    // asked, and starting it again after the run); checks where each went.
    void archiveWhileEventsArrive(bool killed) {
        startManager();
        ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
        const fs::path day = pxEvHistory(now).FullPath();
        const fs::path zip = archives / (day.stem().string() + ".zip");
        Handles before, during;
        for (int i = 0; i < 3; ++i)
            before.insert(raise());
        ASSERT_TRUE(QTest::qWaitFor([&] { return handlesIn(day) == before; }, 10000)) << manager->log();

        client::TArchiveDialog::StepHook = [&](const char *step) {
            if (std::string(step) != "told")
                return;
            for (int i = 0; i < 3; ++i)
                during.insert(raise());
            EXPECT_TRUE(QTest::qWaitFor([&] { return spooled() == 3; }, 10000)) << "kept in the spool";
            EXPECT_EQ(handlesIn(day), before) << "no row while the run holds the lock";
            if (killed)
                manager.reset();
        };
        archiveFromTheStation(w);
        client::TArchiveDialog::StepHook = {};
        ASSERT_EQ(during.size(), 3u) << "raised during the run";
        if (killed)
            startManager();

        EXPECT_TRUE(QTest::qWaitFor([&] { return handlesIn(day) == during; }, 15000))
            << "the day made afresh holds what was raised during the run\n" << manager->log();
        EXPECT_TRUE(QTest::qWaitFor([&] { return spooled() == 0; }, 5000));
        ArchiverSite::expectZipToolsRead(zip);
        const fs::path unpacked = site.site.root() / "unpacked";
        fs::create_directories(unpacked);
        ASSERT_TRUE(
            archive::extractMembers(zip.string(), {{day.filename().string(), (unpacked / day.filename()).string()}})
                .ok());
        EXPECT_EQ(handlesIn(unpacked / day.filename()), before) << "the archive holds what came before";
    }

    const timedate::Seconds now = timedate().GetSeconds();
    std::unique_ptr<EventManagerRun> manager;
};

// The history row of a handle in a daily table file; false when the file does not hold it.
bool rowIn(const fs::path &file, const std::string &handle, pxEvHistoryRecord &row) {
    for (const auto &[key, state] : ArchiverSite::historyRows(file))
        if (key.substr(key.find('/') + 1) == handle) {
            pxEvHistory day(file.filename().string(), file.parent_path().string().c_str());
            row.SetText("hisTimeStampTrig", key.substr(0, key.find('/')));
            row.SetText("hisEHandle", handle);
            return day.Find(row);
        }
    return false;
}

// The operator acknowledges at the station an event whose day the run has just archived and
// deleted; the acknowledgement clears it, so no alert is left to make its history again. An
// event acknowledged before the run keeps its alert, and the run makes its history from it.
// Both acknowledgements are in the day's rows after the run, and in its archive after the next.
TEST_F(ArchiveRunTest, AnAcknowledgementOfAnEventJustArchivedReachesItsDayAndItsArchive) {
    {
        pxManager tables("Commander");
        EventSite::addResponse("Door Alarm", "1", "0", "Y", "Y");
        EventSite::addResponse("Door Held", "2", "3", "Y", "Y");
    }
    startManager();
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    EXPECT_EQ(manager->waitFor("station start pipe0 "), "CLIENT");
    auto &events = *dynamic_cast<client::EvClientListBox *>(w.EventList());
    auto acknowledge = [&](const std::string &handle) {
        int row = -1;
        ASSERT_NE(events.FindByHandle(handle, row), nullptr) << handle;
        events.SelectRow(row);
        w.command(client::CmAcknowledgeId);
        manager->waitFor("got pipe0 [[ackreq(");
    };
    auto raiseListed = [&](const char *response) {
        const int before = events.Count();
        manager->inject(std::string(response) + "\rPlant@Gate@Front\r2\r" + std::to_string(now) + "\r0\r\r");
        const std::string heard = manager->waitFor("event ");
        EXPECT_TRUE(QTest::qWaitFor([&] { return events.Count() == before + 1; }, 10000)) << heard;
        return heard.substr(0, heard.find(' '));
    };
    const std::string held = raiseListed("Door Held"), alarm = raiseListed("Door Alarm");
    const fs::path day = pxEvHistory(now).FullPath();
    const fs::path zip = archives / (day.stem().string() + ".zip");
    acknowledge(held);
    pxEvHistoryRecord row;
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIn(day, held, row) && *row.Text("hisOpAck"); }, 10000))
        << manager->log();

    bool done = false;
    client::TArchiveDialog::StepHook = [&](const char *step) {
        if (done || std::string(step) != "day archived" || fs::exists(day))
            return;
        done = true;
        acknowledge(alarm);
        EXPECT_TRUE(QTest::qWaitFor([&] { return events.Count() == 1; }, 10000)) << "acknowledged and cleared";
        EXPECT_TRUE(QTest::qWaitFor([&] { return spooled() == 1; }, 10000)) << "kept in the spool";
    };
    archiveFromTheStation(w);
    client::TArchiveDialog::StepHook = {};
    ASSERT_TRUE(done) << "the day was archived";
    EXPECT_TRUE(QTest::qWaitFor([&] { return spooled() == 0; }, 10000)) << manager->log();

    for (const std::string &handle : {held, alarm}) {
        SCOPED_TRACE(handle == held ? "acknowledged before the run" : "acknowledged during it");
        ASSERT_TRUE(rowIn(day, handle, row)) << "in the day after the run";
        EXPECT_STREQ(row.Text("hisOpAck"), "ADMIN");
        EXPECT_STRNE(row.Text("hisDateTimeAck"), "");
        EXPECT_STREQ(row.Text("hisPoint"), "Front");
    }
    archiveFromTheStation(w);
    const fs::path unpacked = site.site.root() / "unpacked";
    fs::create_directories(unpacked);
    ASSERT_TRUE(
        archive::extractMembers(zip.string(), {{day.filename().string(), (unpacked / day.filename()).string()}}).ok());
    for (const std::string &handle : {held, alarm}) {
        ASSERT_TRUE(rowIn(unpacked / day.filename(), handle, row)) << handle << " in the archive";
        EXPECT_STREQ(row.Text("hisOpAck"), "ADMIN") << handle << " in the archive";
    }
}

TEST_F(ArchiveRunTest, EventsRaisedDuringTheRunReachTheNewDayAfterItAndTheEarlierOnesItsArchive) {
    archiveWhileEventsArrive(false);
}

TEST_F(ArchiveRunTest, TheStandInKilledDuringTheRunLosesNoneOfItsSpooledEvents) { archiveWhileEventsArrive(true); }

} // namespace
} // namespace orvessa::test
