// The server's window and its schedules: the holiday mode computed at start and with every
// network-schedule check, kept in [IOServer] and written only when it changes; networks
// connected and hung up by their connect schedule; the schedules the panel links ask for.
#include "ioserver/app/io_server_services.h"
#include "ioserver/schedules/time_schedules.h"
#include "platform/ini/ini.h"
#include "tests/ioserver/commands/queue_fixture.h"

#include <sys/stat.h>

namespace orvessa::test {
namespace {

using ServerSchedules = QueueSite;

// Lets a test tell whether a file was replaced: the same inode before and after stands for no
// write. This works only as long as a write puts a new file in place instead of changing the old
// one. A file that cannot be read gives 0.
ino_t inodeOf(const std::filesystem::path &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Keeps at most one row, "Today", which covers the whole current day. The old row goes first, so
// repeated calls replace it, and with both flags false no holiday remains.
void setHoliday(bool list1, bool list2) {
    pxHoliday table;
    pxHolidayRecord row;
    row.SetText("Name", "Today");
    table.Delete(row);
    if (!list1 && !list2)
        return;
    const timedate today;
    // timedate counts months from 0 but days from 1, so only the month needs the added one: 4
    // March gives "03/04".
    char date[32];
    std::snprintf(date, sizeof date, "%02d/%02d", today.Month() + 1, today.Day());
    row.SetText("Start Date", date);
    row.SetText("Start Time", "00:00");
    row.SetText("Stop Date", date);
    row.SetText("Stop Time", "23:59");
    row.SetText("List 1", list1 ? "Y" : "N");
    row.SetText("List 2", list2 ? "Y" : "N");
    ASSERT_TRUE(table.Insert(row));
}

void setConnectSchedule(const std::string &network, const std::string &schedule) {
    ASSERT_TRUE(ChangeNetworkField(network, "Connect Schedule", schedule));
}

// Walks the mode through 2, 2, 1 and 0 by changing the holiday row between checks. Changed rows
// take effect only with the next CheckNetworkSchedules call, and list 1 wins when the day is on
// both lists.
TEST_F(ServerSchedules, TheHolidayModeIsComputedAtStartAndWithEveryNetworkCheckAndWrittenOnlyWhenItChanges) {
    setHoliday(false, true);
    start();
    EXPECT_EQ(ini::profileString("IOServer", "Holiday Active", "<none>"), "2") << "at start";
    EXPECT_EQ(w->Schedules().HolidayMode(), 2);

    const ino_t before = inodeOf(rig->site.ini());
    w->CheckNetworkSchedules();
    EXPECT_EQ(inodeOf(rig->site.ini()), before) << "the same mode is not written again";

    setHoliday(true, true);
    w->CheckNetworkSchedules();
    EXPECT_EQ(ini::profileString("IOServer", "Holiday Active", "<none>"), "1");
    EXPECT_EQ(ini::profileString("Commander", "Holiday Active", "<none>"), "<none>") << "one section only";
    EXPECT_EQ(w->Schedules().HolidayMode(), 1);

    setHoliday(false, false);
    w->CheckNetworkSchedules();
    EXPECT_EQ(ini::profileString("IOServer", "Holiday Active", "<none>"), "0");
}

class ShortCheckInterval : public QueueSite {
protected:
    // Sets a check interval in the site's ini so that the few steps of the test are enough to
    // reach a check.
    ShortCheckInterval() : QueueSite("COM1=Plant\nCheck Interval=2000") {}
};

TEST_F(ShortCheckInterval, TheNetworkCheckRunsEveryCheckInterval) {
    setHoliday(false, true);
    start();
    // start() has already stored mode 2. The test never calls CheckNetworkSchedules itself, so a
    // stored mode of 1 can come only from the server's own timed check.
    setHoliday(true, false);
    for (int tick = 0; tick < 8; ++tick)
        step();
    EXPECT_EQ(ini::profileString("IOServer", "Holiday Active", "<none>"), "1");
}

TEST_F(ServerSchedules, AnActiveScheduleConnectsANetworkAndAnEndedOneHangsItUpUnlessItsRowsRan) {
    setConnectSchedule("Dial", "<Always>");
    start();
    ASSERT_TRUE(stepUntil([&] { return plantUp(); }));
    // Drops whatever start-up dispatched, so that the count of one below belongs to this check
    // alone.
    w->dispatched.clear();
    w->CheckNetworkSchedules();
    ASSERT_EQ(w->dispatched.size(), 1u) << "Plant has no connect schedule; Dial has no window";
    EXPECT_EQ(w->dispatched[0].target, "Dial");
    EXPECT_EQ(w->dispatched[0].message.code, 20);
    EXPECT_EQ(w->dispatched[0].message.priority, 2);
    EXPECT_EQ(port("COM3")->networkName(), "Dial") << "connecting";

    // With its schedule cleared, Dial takes no part in the next checks, and Plant, which is up,
    // now has a schedule that is never active.
    setConnectSchedule("Dial", "");
    setConnectSchedule("Plant", "<Never>");
    // The row was due five seconds ago, so the next check runs it. ReloadQueue makes the server
    // take up the new row first.
    putRow("Plant@Gate", 23, now() - 5, 1);
    w->ReloadQueue({});
    w->dispatched.clear();
    w->CheckNetworkSchedules();
    EXPECT_EQ(w->dispatchedTargets(), std::vector<std::string>{"Plant@Gate"})
        << "the network's own row ran, so it stays up this time";

    // Nothing is left in the queue for Plant now, so the same check that spared it before sends
    // code 21 to hang it up.
    w->dispatched.clear();
    w->CheckNetworkSchedules();
    ASSERT_EQ(w->dispatched.size(), 1u);
    EXPECT_EQ(w->dispatched[0].target, "Plant");
    EXPECT_EQ(w->dispatched[0].message.code, 21);
    EXPECT_EQ(w->dispatched[0].message.priority, 2);
}

TEST_F(ServerSchedules, ThePanelLinksAskTheWindowsCache) {
    pxTimeScheduleRecord schedule;
    schedule.SetText("Name", "Always Open");
    // Both rows are inserted before start(), so the server has them from the beginning.
    ASSERT_TRUE(pxTimeSchedule().Insert(schedule));
    static constexpr pxTimeIntervalRecord::FieldName kStarts[] = {"Start Time", "H1 Start Time", "H2 Start Time"};
    static constexpr pxTimeIntervalRecord::FieldName kStops[] = {"Stop Time", "H1 Stop Time", "H2 Stop Time"};
    static constexpr pxTimeIntervalRecord::FieldName kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                                "Friday", "Saturday", "Sunday"};
    // Every weekday is marked and the ordinary, H1 and H2 times all span the day, so the answer
    // depends neither on when the test runs nor on the holiday mode.
    pxTimeIntervalRecord interval;
    interval.SetText("Name", "All day");
    interval.SetText("Time Schedule Name", "Always Open");
    for (const auto field : kStarts)
        interval.SetText(field, "00:00");
    for (const auto field : kStops)
        interval.SetText(field, "23:59");
    for (const auto field : kDays)
        interval.SetText(field, "Y");
    ASSERT_TRUE(pxTimeInterval().Insert(interval));
    start();
    EXPECT_TRUE(ServerServices().IsTimeScheduleActive("Always Open", now()));
    // A name that is in no table is simply inactive, the same answer as for "<Never>".
    EXPECT_FALSE(ServerServices().IsTimeScheduleActive("Nowhere", now()));
    EXPECT_FALSE(ServerServices().IsTimeScheduleActive("<Never>", now()));
}

} // namespace
} // namespace orvessa::test
