// An archiving run from the station (command 152) while the real event-manager stand-in keeps
// raising events: the day's events before the run go into its archive and out of the live
// tables; the events raised during the run wait in the stand-in's spool and reach the day's new
// table after it, none lost and none in a table that the run deleted, also when the stand-in
// is killed during the run and started again.
#include "tests/client/archiver_fixture.h"
#include "tests/e2e/archive_run.h"
#include "tests/tools/eventmgr/eventmgr_run.h"
#include "tests/tools/eventmgr/eventmgr_site.h"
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

TEST_F(ArchiveRunTest, EventsRaisedDuringTheRunReachTheNewDayAfterItAndTheEarlierOnesItsArchive) {
    archiveWhileEventsArrive(false);
}

TEST_F(ArchiveRunTest, TheStandInKilledDuringTheRunLosesNoneOfItsSpooledEvents) { archiveWhileEventsArrive(true); }

} // namespace
} // namespace orvessa::test
