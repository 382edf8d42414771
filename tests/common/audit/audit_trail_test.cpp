/*
 * Writes rows through AuditTrail into daily tables of a temporary site and reads them back with
 * pxEvAudit. The fixture puts the history directory and the Audit setting in place, then stops the
 * clock at noon on 5 March 2024, so that table names such as au030524 and default row times are
 * fixed. Each test constructs its trail after that and moves the clock or restarts the trail to
 * see which table a row lands in and which handle it gets. The last test needs no site: it checks
 * only which fields the texts of a code go to.
 */
#include "common/audit/audit_rules.h"
#include "common/audit/audit_trail.h"
#include "common/pxmanager.h"
#include "tests/support/file_access.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <filesystem>
#include <vector>

using namespace orvessa;

namespace {

// Local time as the system clock would give it.
std::time_t LocalClock(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 makes mktime work out whether summer time applies; a fixed 0 would put summer dates an
    // hour off.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Goes through time_t and back so that timedate gets a complete tm, with weekday and summer-time
// flag filled in, just as from a running clock.
timedate::Seconds Seconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    const std::time_t t = LocalClock(year, month, day, hour, minute, second);
    localtime_r(&t, &local);
    return timedate(local).GetSeconds();
}

class AuditTrailTest : public ::testing::Test {
protected:
    AuditTrailTest() {
        // The directory and the ini entry exist before the manager is constructed, so that a
        // history path read from then on lies in the temporary site.
        std::filesystem::create_directories(history);
        setAudit("Y");
        manager = std::make_unique<pxManager>("IOServer");
        setClock(2024, 3, 5, 12, 0, 0);
    }
    // The clock is shared by the whole program; an empty function takes the stopped one out again,
    // or later tests would still see March 2024.
    ~AuditTrailTest() override { timedate::SetClock({}); }

    void setAudit(const std::string &value) {
        // HistoryDir is given with each Audit value, so that switching the trail on or off does
        // not move the tables.
        site.writeIni("[Commander]\nAudit=" + value + "\nHistoryDir=" + history.string() + "\n");
    }
    void setClock(int year, int month, int day, int hour, int minute, int second) {
        const std::time_t now = LocalClock(year, month, day, hour, minute, second);
        // The time is captured by value: the clock stands still, and the function outlives this
        // call.
        timedate::SetClock([now] { return now; });
    }
    bool fileExists(const char *name) const { return std::filesystem::exists(history / (std::string(name) + ".db")); }

    // Every row of one day's audit table, in key order.
    static std::vector<pxAuditRecord> rowsOf(int year, int month, int day) {
        // The table is chosen by date alone, so noon stands for the whole day.
        pxEvAudit table(Seconds(year, month, day, 12, 0, 0));
        std::vector<pxAuditRecord> rows;
        pxAuditRecord row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            rows.push_back(row);
        // Ends the selection also when SelectWhere found nothing.
        table.SelectEnd();
        return rows;
    }

    // The order of these members matters: history is built from site.root(), and destruction in
    // reverse lets the manager go before its site.
    test::TempSite site;
    std::filesystem::path history = site.root() / "history";
    std::unique_ptr<pxManager> manager;
};

} // namespace

TEST_F(AuditTrailTest, SwitchedOnByTheAuditSetting) {
    struct Case {
        const char *value;
        bool on;
    };
    for (const Case c : {Case{"y", true}, Case{"1", true}, Case{"Yes", true}, Case{"N", false}, Case{"no", false},
                         Case{"", false}, Case{"0", false}}) {
        setAudit(c.value);
        AuditTrail trail;
        EXPECT_EQ(trail.Enabled(), c.on) << '"' << c.value << '"';
        // Also called while the trail is off, where it has to do no harm.
        trail.Write(48, "APM 1", "Loop A", nullptr);
    }
    setAudit("N");
    // The trails that were on have left tables behind. They are cleared away, so that an empty
    // directory speaks for the trail that is off alone.
    std::filesystem::remove_all(history);
    std::filesystem::create_directories(history);
    AuditTrail off;
    off.Write(48, "APM 1", "Loop A", nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(history)) << "a trail that is off opens no table";
}

TEST_F(AuditTrailTest, RowsCarryCodeTextsAndCountedHandles) {
    {
        // The scope ends the first run; the trail constructed after it counts from 0 again.
        AuditTrail trail;
        // Constructing a trail is enough to create the tables of yesterday, today and tomorrow,
        // named month, day, year: au030424 is 4 March 2024.
        EXPECT_TRUE(fileExists("au030424") && fileExists("au030524") && fileExists("au030624"));
        trail.Write(48, "APM 1", "Loop A", nullptr);
        // Code 1035 has places for operator and executable only, so the third text is dropped.
        trail.Write(1035, "operator7", "tarvik.EXE", "ignored", Seconds(2024, 3, 5, 12, 0, 1));
    }
    AuditTrail restarted;
    restarted.Write(1025, "a text longer than the thirty characters of the field", "op", "exe",
                    Seconds(2024, 3, 5, 12, 0, 2));

    // The rows are stamped 12:00:00, 12:00:01 and 12:00:02, so key order is also the order of
    // writing.
    const auto rows = rowsOf(2024, 3, 5);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_STREQ(rows[0].Text("auditState"), "48");
    EXPECT_STREQ(rows[0].Text("auditEHandle"), "0");
    EXPECT_STREQ(rows[0].Text("auditAncData"), "APM 1");
    EXPECT_STREQ(rows[0].Text("auditNet"), "Loop A");
    EXPECT_STREQ(rows[0].Text("auditPoint"), "");
    EXPECT_STREQ(rows[0].Text("auditApm"), "");
    EXPECT_STREQ(rows[0].Text("auditDateTimeTrig"), "03/05/2024 12:00:00");
    EXPECT_STREQ(rows[0].Text("auditTimeStampTrig"), std::to_string(Seconds(2024, 3, 5, 12, 0, 0)).c_str());
    EXPECT_STREQ(rows[1].Text("auditEHandle"), "1");
    EXPECT_STREQ(rows[1].Text("auditOperator"), "operator7");
    EXPECT_STREQ(rows[1].Text("auditExecutable"), "tarvik.EXE");
    EXPECT_STREQ(rows[1].Text("auditAncData"), "");
    EXPECT_STREQ(rows[2].Text("auditEHandle"), "0") << "the count starts again with the program";
    // Exactly thirty characters are kept, the last of them the space after "thirty".
    EXPECT_STREQ(rows[2].Text("auditAncData"), "a text longer than the thirty ");
    EXPECT_STREQ(rows[2].Text("auditOperator"), "op");
}

// The count starts again with the program: a restart within the second, writing the same
// action again, must not lose the row to the earlier run's key.
TEST_F(AuditTrailTest, AnIdenticalRowAfterARestartInTheSameSecondIsKept) {
    const timedate::Seconds second = Seconds(2024, 3, 5, 12, 0, 0);
    // Three runs of two equal writes make six rows with the same time and texts, so only the
    // handle can tell their keys apart.
    for (int run = 0; run < 3; ++run) {
        AuditTrail trail;
        trail.Write(48, "APM 1", "Loop A", nullptr, second);
        trail.Write(48, "APM 1", "Loop A", nullptr, second);
    }
    std::vector<std::string> handles;
    for (const pxAuditRecord &row : rowsOf(2024, 3, 5))
        handles.push_back(row.Text("auditEHandle"));
    // The check does not depend on the order of the rows. Handles are text, but with one digit
    // each they sort like numbers.
    std::sort(handles.begin(), handles.end());
    // No gap and no repeat: a handle already taken by an earlier run is passed over for the next
    // free one.
    EXPECT_EQ(handles, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
}

TEST_F(AuditTrailTest, RowsNearMidnightLandInTheirOwnDay) {
    AuditTrail trail;
    trail.Write(48, "late", "Loop A", nullptr, Seconds(2024, 3, 4, 23, 59, 59));
    // Stamped with tomorrow while the clock still shows today: kept, in tomorrow's table.
    trail.Write(48, "early", "Loop A", nullptr, Seconds(2024, 3, 6, 0, 0, 1));
    trail.Write(48, "now", "Loop A", nullptr);
    // Day() is the midnight that begins the trail's current day; rows for the days beside it do
    // not move it.
    EXPECT_EQ(trail.Day(), Seconds(2024, 3, 5, 0, 0, 0));
    ASSERT_EQ(rowsOf(2024, 3, 4).size(), 1u);
    EXPECT_STREQ(rowsOf(2024, 3, 4)[0].Text("auditAncData"), "late");
    ASSERT_EQ(rowsOf(2024, 3, 6).size(), 1u);
    EXPECT_STREQ(rowsOf(2024, 3, 6)[0].Text("auditAncData"), "early");
    EXPECT_EQ(rowsOf(2024, 3, 5).size(), 1u);
}

TEST_F(AuditTrailTest, TheFirstRowAfterMidnightMovesTheTablesOn) {
    // With a umask of 0 nothing is masked out, so mode 0600 can only come from the way the table
    // is created.
    test::ScopedUmask umask(0);
    AuditTrail trail;
    // The trail was constructed on 5 March and notices the new day only at the next Write, which
    // moves its tables to 5, 6 and 7 March.
    setClock(2024, 3, 6, 0, 0, 5);
    trail.Write(48, "first", "Loop A", nullptr);
    EXPECT_EQ(trail.Day(), Seconds(2024, 3, 6, 0, 0, 0));
    ASSERT_TRUE(fileExists("au030724")) << "the new tomorrow";
    EXPECT_EQ(test::octal(test::modeOf(history / "au030724.db")), "0600") << "private whatever the umask";
    trail.Write(48, "second", "Loop A", nullptr);
    // 5 March is now yesterday, and its table still takes rows.
    trail.Write(48, "old today", "Loop A", nullptr, Seconds(2024, 3, 5, 23, 0, 0));
    EXPECT_EQ(rowsOf(2024, 3, 6).size(), 2u);
    ASSERT_EQ(rowsOf(2024, 3, 5).size(), 1u);
    EXPECT_STREQ(rowsOf(2024, 3, 5)[0].Text("auditAncData"), "old today");
}

TEST_F(AuditTrailTest, AfterDaysWithoutRowsEachRowUsesATableOfItsOwn) {
    AuditTrail trail;
    // 8 March is beyond the prepared tables, which end at 6 March. Only a step of one day moves
    // them on; here each row goes to its day's table directly.
    setClock(2024, 3, 8, 9, 0, 0);
    trail.Write(48, "a", "Loop A", nullptr);
    trail.Write(48, "b", "Loop A", nullptr);
    EXPECT_EQ(trail.Day(), Seconds(2024, 3, 5, 0, 0, 0)) << "the tables stay where they were";
    // Moving on to 8 March would have created the table of the 9th.
    EXPECT_FALSE(fileExists("au030924"));
    EXPECT_EQ(rowsOf(2024, 3, 8).size(), 2u);
}

TEST(AuditRules, TextFieldsByCode) {
    const int anc = pxAuditRecord::Index("auditAncData"), op = pxAuditRecord::Index("auditOperator");
    const int exe = pxAuditRecord::Index("auditExecutable"), net = pxAuditRecord::Index("auditNet");
    const int point = pxAuditRecord::Index("auditPoint");
    struct Case {
        unsigned code;
        std::array<int, 3> fields;
    };
    // Each entry says which field the first, second and third text go to; -1 drops the text. The
    // codes do not form ranges: 1032 puts its first text in auditNet, 1035 in auditOperator, while
    // 1033 between them is treated like 48.
    const Case cases[] = {{1025, {anc, op, exe}},  {1028, {anc, op, exe}},  {1026, {anc, exe, -1}},
                          {1027, {anc, exe, -1}},  {1029, {net, op, exe}},  {1032, {net, op, exe}},
                          {1035, {op, exe, -1}},   {1036, {op, exe, -1}},   {1079, {op, exe, -1}},
                          {1128, {op, exe, -1}},   {1177, {op, exe, -1}},   {1225, {op, exe, -1}},
                          {48, {anc, net, point}}, {1080, {anc, net, point}}, {1033, {anc, net, point}}};
    for (const Case &c : cases)
        EXPECT_EQ(AuditTextFields(c.code), c.fields) << c.code;
}
