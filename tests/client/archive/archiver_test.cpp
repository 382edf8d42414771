// The archives of the station: the database and badge archives of the day, the daily history
// archives and their deletion, the picture archives, the daily tables made afresh from the
// alerts, and the listing and restore the restore program uses.
#include "client/events/ev_event.h"
#include "common/daily_writer.h"
#include "common/strlist.h"
#include "platform/msgbox/msgbox.h"
#include "platform/ui/dialog.h"
#include "tests/client/archive/archiver_fixture.h"
#include "tests/support/file_access.h"

#include <sys/stat.h>

using namespace orvessa;
using namespace orvessa::test;
using client::TArchive;

namespace {

// The prefix stands in front of the clock's date, so with "db" the 2nd of January 1998 gives
// "db010298.zip". The tests use it to predict the name the archiver picks by itself.
std::string today(const char *prefix) {
    const timedate now;
    char name[32];
    // Month() counts from zero, hence the + 1. Each part is padded to two digits and the year is
    // cut to its last two, so 2001 becomes "01".
    std::snprintf(name, sizeof name, "%s%.2d%.2d%.2d.zip", prefix, now.Month() + 1, now.Day(), now.Year() % 100);
    return name;
}

// Turns the archiver's own list type into a vector, so that one comparison checks the names, their
// number and their order, and a failure prints both sides.
std::vector<std::string> listed(StringList &list) {
    std::vector<std::string> out;
    for (const nstring &s : list)
        out.push_back(s.Text());
    return out;
}

class ArchiverTest : public ArchiverSite {};

} // namespace

// The rows go in first, then the archive is made and looked at in three ways: its member names, a
// restore through the archiver, and a second archive of the same day. The tables must be filled
// before the first archive, because the row counts compared later start from what it packed.
TEST_F(ArchiverTest, TheDatabaseArchiveLeavesOutDailyHistoryAndRestoresEachTableWithItsRows) {
    // The history folder is the database folder here, as on many sites.
    addHistory(kDay1 + 60, "0000001", "valid access", "seen", data);
    // A day years away from the first one. Its hi100301.db must be left out too, so the exclusion
    // cannot rest on the date of the run or on one fixed day.
    addHistory(secondsOf(2001, 10, 3), "0000002", "alarm", "", data);
    // The audit table au010198.db carries the same date digits as hi010198.db, yet it belongs in
    // the archive. The choice therefore has to go by the start of the name and not by the digits.
    pxAudit audit(kDay1, data.string().c_str());
    ASSERT_TRUE(audit.Create());
    writeFile(data / "notes.txt", "not a table");
    {
        pxOperator operators;
        pxOperatorRecord row;
        row.SetText("UserId", "ADMIN");
        ASSERT_TRUE(operators.Insert(row));
    }
    // Read after ADMIN was inserted, so this is the number the first archive must hold. The
    // archive made after the second insert must hold one more.
    const long operatorRows = pxOperator().RecordCount();

    TArchive archiver;
    ASSERT_TRUE(archiver.CreateDatabaseArchive(data.string(), archives.string())) << archiver.ErrorText();
    EXPECT_EQ(archiver.Status(), 0);
    const fs::path zip = archives / today("db");
    expectZipToolsRead(zip);
    const auto names = memberNames(zip);
    for (const char *left : {"hi010198.db", "co010198.db", "hi100301.db", "notes.txt"})
        EXPECT_EQ(std::count(names.begin(), names.end(), left), 0) << left;
    // A count of exactly 1 also catches a table packed twice, which a plain search for the name
    // would let through.
    for (const char *kept : {"au010198.db", "operator.db", "alert.db", "card.db"})
        EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept;
    EXPECT_EQ(folderNames(archives), std::vector<std::string>{today("db")}) << "nothing beside the archive";

    const fs::path restored = site.root() / "restored";
    fs::create_directories(restored);
    // The restore gives 1 for success and 0 for failure. The destination ends in a slash here,
    // while the history restores further down pass theirs without one.
    ASSERT_EQ(archiver.RestoreDatabaseArchive(zip.string(), restored.string() + "/"), 1) << archiver.ErrorText();
    for (const auto &name : names)
        EXPECT_TRUE(fs::exists(restored / name)) << name;
    EXPECT_EQ(pxOperator(restored.string().c_str()).RecordCount(), operatorRows);
    // The right number of rows does not prove that the whole file came back intact, so the table
    // file itself is verified as well.
    EXPECT_EQ(dbengine::verifyTable((restored / "operator.db").string()), dbengine::kOk);

    // A second run of the day replaces it.
    {
        pxOperator operators;
        pxOperatorRecord row;
        row.SetText("UserId", "SECOND");
        ASSERT_TRUE(operators.Insert(row));
    }
    ASSERT_TRUE(archiver.CreateDatabaseArchive(data.string(), archives.string()));
    const fs::path again = unpacked(zip);
    // operatorRows was taken before SECOND was inserted. An archive left over from the first run
    // would show operatorRows, and only a newly packed one shows one more.
    EXPECT_EQ(pxOperator(again.string().c_str()).RecordCount(), operatorRows + 1);
}

// The second run is made to fail by taking away the right to write in the archive folder. What
// counts is that the first archive is still there byte for byte, so a failed run costs nothing
// already saved.
TEST_F(ArchiverTest, ASecondArchiveThatFailsKeepsTheFirstOfTheDay) {
    TArchive archiver;
    ASSERT_TRUE(archiver.CreateDatabaseArchive(data.string(), archives.string()));
    const std::string before = readFile(archives / today("db"));
    ::chmod(archives.c_str(), 0500);
    // The mode 0500 set above leaves even the owner unable to create, rename or remove a file in
    // the folder. A process with root's rights would not be stopped by the mode alone.
    HeldToFileModes held;
    EXPECT_FALSE(archiver.CreateDatabaseArchive(data.string(), archives.string()));
    ::chmod(archives.c_str(), 0700);
    // Status() is below zero after a failure, against the 0 the successful archive leaves.
    EXPECT_LT(archiver.Status(), 0);
    // The text is the reason, then ".\n\r", then the sentence with the archive's path. It is
    // searched for and not compared whole, because the reason in front is left open here.
    EXPECT_NE(archiver.ErrorText().find(".\n\rUnable to create archive: " + (archives / today("db")).string() + "."),
              std::string::npos)
        << archiver.ErrorText();
    EXPECT_EQ(readFile(archives / today("db")), before);
}

// One archive name is used for four values of the badging switch. The result of the call and the
// presence of the archive must agree for each value.
TEST_F(ArchiverTest, TheBadgeArchiveTakesTheDesignersFilesOnlyWhenBadgingIsOn) {
    // Five names have extensions that go into the archive and readme.txt does not. They are
    // written in an order that differs from the expected one, so the member order cannot come from
    // the order of creation by luck.
    for (const char *name : {"layout.lay", "badge.bmp", "cards.ctm", "size.siz", "link.idc", "readme.txt"})
        writeFile(badge / name, std::string("contents of ") + name);
    struct Case {
        const char *enabled;
        // "N" and an empty value switch badging off, "yes" and "1" switch it on. The last case has
        // to be one that is on, because the member check after the loop reads the archive it
        // leaves.
        bool on;
    } cases[] = {{"N", false}, {"", false}, {"yes", true}, {"1", true}};
    for (const Case &c : cases) {
        // Without this an archive from an earlier case could make a later one look as if it had
        // written something.
        fs::remove(archives / today("bg"));
        writeIni("", c.enabled);
        // Made after the ini is written, so the case does not depend on whether an archiver
        // already in use would notice the new value.
        TArchive archiver;
        EXPECT_EQ(archiver.CreateBadgeArchive(badge.string() + "/", archives.string()), c.on) << c.enabled;
        EXPECT_EQ(fs::exists(archives / today("bg")), c.on) << c.enabled;
    }
    EXPECT_EQ(memberNames(archives / today("bg")),
              (std::vector<std::string>{"cards.ctm", "badge.bmp", "layout.lay", "size.siz", "link.idc"}))
        << "by extension in the designer's order";
}

// Two runs over the same day: the first deletes the day's tables after packing them, the second
// keeps them. The comment of the archive tells the two apart, "Y" when the day is deleted and "N"
// when it is kept.
TEST_F(ArchiverTest, EachDayIsArchivedWithItsCommentsWhenItHasThemAndDeletedWhenNotKept) {
    addHistory(kDay1 + 100, "0000001", "valid access", "a comment");
    addHistory(kDay1 + 200, "0000002", "alarm");
    addHistory(kDay2 + 100, "0000003", "alarm");
    writeFile(history / "hi010198.db-journal.bak", "not a member");

    ASSERT_TRUE(archiveHistory(false));
    // memberNames fills this with the archive's own comment, which is not the same thing as the
    // comment table co010198.db inside it.
    std::string comment;
    EXPECT_EQ(memberNames(archives / "hi010198.zip", &comment), (std::vector<std::string>{"hi010198.db", "co010198.db"}));
    EXPECT_EQ(comment, "Y");
    EXPECT_EQ(memberNames(archives / "hi010298.zip"), std::vector<std::string>{"hi010298.db"})
        << "a day without comments: its history only";
    expectZipToolsRead(archives / "hi010198.zip");
    const fs::path day1 = unpacked(archives / "hi010198.zip");
    // The rows at +100 and +200 belong to the first day. The one at +300 comes only later, for the
    // second run.
    EXPECT_EQ(historyRows(day1 / "hi010198.db").size(), 2u);
    EXPECT_EQ(commentRows(day1 / "co010198.db").begin()->second, "a comment");
    for (const char *gone : {"hi010198.db", "co010198.db", "hi010298.db"})
        EXPECT_FALSE(fs::exists(history / gone)) << gone;

    // Kept: the files stay, the comment says so.
    addHistory(kDay1 + 300, "0000004", "alarm");
    // The first run deleted the day, so the live table holds just the row at +300 while
    // hi010198.zip already exists. This run therefore has an archive to update and is not writing
    // the first one.
    ASSERT_TRUE(archiveHistory(true));
    EXPECT_TRUE(fs::exists(history / "hi010198.db"));
    memberNames(archives / "hi010198.zip", &comment);
    EXPECT_EQ(comment, "N");
}

TEST_F(ArchiverTest, AHistoryFolderWithoutDaysWritesNothing) {
    writeFile(history / "readme.txt", "x");
    // Finding no day counts as success. A run over an empty history is not reported as a failure,
    // and it leaves no empty archive behind.
    ASSERT_TRUE(archiveHistory(false));
    EXPECT_TRUE(folderNames(archives).empty());
    EXPECT_TRUE(fs::exists(history / "readme.txt"));
}

// Four passes over the same two pictures: first archived, then unchanged, then one changed, then
// with badging off. Each picture goes into an archive of its own, named after it with the
// extension pct.
TEST_F(ArchiverTest, APictureArchiveIsWrittenAgainOnlyWhenItsPictureChanged) {
    const fs::path pictures = badge / "layout.~~~";
    writeFile(pictures / "1234.pcx", "first picture");
    writeFile(pictures / "5678.pcx", "other picture");
    // One pass lists the pictures and walks them with First and Next, counting the calls that
    // report success. Every pass makes a new archiver, so what it knows of earlier passes can only
    // come from the files.
    auto archivePictures = [&] {
        TArchive archiver;
        archiver.ListPictures(pictures.string());
        int archived = 0;
        if (archiver.First()) {
            // The comment is set once First has found something and before the first archive is
            // written. The check after the first pass finds this "N" in the archive.
            archiver.SetComment("N", true);
            do
                archived += archiver.ArchivePicture(pictures.string(), archives.string()) ? 1 : 0;
            while (archiver.Next());
        }
        return archived;
    };
    ASSERT_EQ(archivePictures(), 2);
    std::string comment;
    EXPECT_EQ(memberNames(archives / "1234.pct", &comment), std::vector<std::string>{"1234.pcx"});
    EXPECT_EQ(comment, "N");
    struct stat first {};
    ::stat((archives / "1234.pct").c_str(), &first);

    // Still 2: an unchanged picture counts as archived although its archive is not written again.
    // The count alone does not show whether a file was touched, hence the comparison below.
    ASSERT_EQ(archivePictures(), 2);
    struct stat unchanged {};
    ::stat((archives / "1234.pct").c_str(), &unchanged);
    // An archive written to a new file and renamed would have another inode number, and one
    // rewritten in place another modification time. The nanoseconds tell two writes within one
    // second apart.
    EXPECT_EQ(unchanged.st_ino, first.st_ino) << "an unchanged picture leaves its archive untouched";
    EXPECT_EQ(unchanged.st_mtim.tv_nsec, first.st_mtim.tv_nsec);

    // The new contents are 14 bytes long against 13 before, so the change shows in the size as
    // well as in the file's time.
    writeFile(pictures / "1234.pcx", "second picture");
    ASSERT_EQ(archivePictures(), 2);
    EXPECT_EQ(readFile(unpacked(archives / "1234.pct") / "1234.pcx"), "second picture");

    // With badging off the pass counts nothing, though both pictures and both archives are still
    // in place.
    writeIni("", "N");
    EXPECT_EQ(archivePictures(), 0);
}

// The alert table is filled first, the clock is set, and then the daily tables are made from the
// alerts. The four alerts differ in flags, comment and day, so each rule shows in a table of its
// own or in the number of rows.
TEST_F(ArchiverTest, NewHistoryFilesComeFromTheAlertsThatKeepHistory) {
    // The flags are text in base 16. 0xC0011 contains both the history bit 0x80000 and the bit 0x1
    // of an acknowledged alert, while 0x10 contains neither.
    struct AlertCase {
        const char *handle, *flags, *state, *comment;
        timedate::Seconds at;
    } alerts[] = {
        {"0000001", "80000", "2048", "door held", kDay2 + 3600},  // history bit, comment
        {"0000002", "C0011", "2048", "", kDay2 + 7200},           // history bit, no comment, acknowledged
        {"0000003", "10", "2048", "ignored", kDay2 + 7300},       // no history bit
        {"0000004", "80000", "4", "", secondsOf(1997, 12, 25, 9)}, // another day
    };
    {
        pxEvAlert table;
        for (const AlertCase &a : alerts) {
            pxAlertRecord row;
            row.SetText("EHandle", a.handle);
            row.SetText("EName", "High");
            row.SetText("Net", "Plant");
            row.SetText("Apm", "APM1");
            row.SetText("Point", "Door1");
            row.SetText("State", a.state);
            row.SetText("TimeStampTrig", std::to_string(a.at));
            row.SetText("Flags", a.flags);
            row.SetText("CommentText", a.comment);
            // Only an acknowledged alert gets an acknowledgement time and operator, 60 seconds
            // after its trigger. The same test of the bit is repeated below to know what each
            // history row must hold.
            if (std::strtoul(a.flags, nullptr, 16) & 0x1) {
                row.SetText("TimeStampAck", std::to_string(a.at + 60));
                row.SetText("OpAck", "ADMIN");
            }
            ASSERT_TRUE(table.Insert(row));
        }
    }
    // Must come before the files are made, since the days created depend on the clock as well as
    // on the stored day.
    clockOnTheStoredDay();
    TArchive archiver;
    archiver.CreateNewHistoryFiles();
    // The stored day is the 2nd, and its neighbours get tables too. No alert falls on the 1st or
    // the 3rd, so those two are made without any row to put in them.
    for (const char *day : {"hi010198.db", "hi010298.db", "hi010398.db"})
        EXPECT_TRUE(fs::exists(history / day)) << day;
    const auto rows = historyRows(history / "hi010298.db");
    // Three alerts fall on this day, but 0000003 lacks the history bit and is left out.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(std::to_string(kDay2 + 3600) + "/0000001"), "valid access") << "the state word, not the code";
    // The acknowledgement the alert holds stays with its history: the archive's row with it is
    // replaced by this one at the next update.
    for (const AlertCase &a : {alerts[0], alerts[1]}) {
        pxEvHistory day(a.at);
        pxEvHistoryRecord row;
        row.SetText("hisTimeStampTrig", std::to_string(a.at));
        row.SetText("hisEHandle", a.handle);
        ASSERT_TRUE(day.Find(row)) << a.handle;
        // For 0000001 the bit is clear, and the three fields must then be empty text and not a
        // zero time. For 0000002 they must be the alert's own values, with the time at trigger +
        // 60.
        const bool acknowledged = std::strtoul(a.flags, nullptr, 16) & 0x1;
        EXPECT_EQ(row.Text("hisTimeStampAck"), acknowledged ? std::to_string(a.at + 60) : "") << a.handle;
        EXPECT_EQ(row.Text("hisDateTimeAck"), acknowledged ? pxDateTimeText(a.at + 60) : "") << a.handle;
        EXPECT_STREQ(row.Text("hisOpAck"), acknowledged ? "ADMIN" : "") << a.handle;
    }
    EXPECT_EQ(commentRows(history / "co010298.db"),
              (std::map<std::string, std::string>{{std::to_string(kDay2 + 3600) + "/0000001", "door held"}}));
    // An alert from outside the three days around the stored one still gets a table for its own
    // day, made because of that one row.
    EXPECT_EQ(historyRows(history / "hi122597.db").size(), 1u);
    EXPECT_FALSE(fs::exists(history / "co122597.db")) << "no comment, no comment table";
}

// A station that ran on past midnight left an earlier "Today": the clock's day is taken when it
// is later, never an earlier one.
TEST_F(ArchiverTest, NewHistoryFilesAreMadeAroundTheStoredDayOrTheClocksWhenThatIsLater) {
    struct Case {
        const char *name;
        int clockDay; // of January 1998; "Today" is the 2nd
        // The day taken is the later of the clock's and the 2nd, with one day on either side. A
        // clock at the 9th gives the 8th to the 10th, and a clock at the 1st still gives the 1st
        // to the 3rd.
        std::vector<std::string> days;
    } cases[] = {
        {"the stored day", 2, {"hi010198.db", "hi010298.db", "hi010398.db"}},
        {"past midnight", 3, {"hi010298.db", "hi010398.db", "hi010498.db"}},
        {"a week on", 9, {"hi010898.db", "hi010998.db", "hi011098.db"}},
        {"a clock behind", 1, {"hi010198.db", "hi010298.db", "hi010398.db"}},
    };
    for (const Case &c : cases) {
        // The listing of the whole folder is compared, so tables from the case before would make
        // the next one fail.
        fs::remove_all(history);
        fs::create_directories(history);
        clockOnTheStoredDay(c.clockDay);
        TArchive().CreateNewHistoryFiles();
        EXPECT_EQ(folderNames(history), c.days) << c.name;
    }
}

// The daily writers' acknowledgement and comment of an event whose day was archived and deleted:
// they bring the archived row back into the day with them. While no archive holds the row (the
// archive folder named is another), they wait in the spool, holding back no other event, and go
// once it does.
TEST_F(ArchiverTest, AnAcknowledgementOfAnArchivedRowBringsItBackOrWaitsForIt) {
    // The settings name this empty folder, while archiveHistory writes to the usual one. The
    // archive thus exists but cannot be found through the settings until they are changed below.
    const fs::path elsewhere = site.root() / "elsewhere";
    fs::create_directories(elsewhere);
    writeIni("", "Y", "ArchiveDir=" + elsewhere.string() + "\n");
    addHistory(kDay1 + 10, "0000001", "door forced");
    addHistory(kDay1 + 20, "0000002", "door held");
    ASSERT_TRUE(archiveHistory(false));
    ASSERT_FALSE(fs::exists(history / "hi010198.db"));
    // Carries the two key fields and the acknowledgement, 5 seconds after the trigger, but no
    // state. A state found in the day later can therefore only have come from the archived row.
    auto acknowledgement = [](timedate::Seconds at, const char *handle) {
        SpoolRecord row;
        row.SetText("hisTimeStampTrig", std::to_string(at));
        row.SetText("hisEHandle", handle);
        row.SetText("hisTimeStampAck", std::to_string(at + 5));
        row.SetText("hisDateTimeAck", pxDateTimeText(at + 5));
        row.SetText("hisOpAck", "ADMIN");
        return row;
    };
    // A missing table file counts as "no row" and is not opened, so the question asked before the
    // archive is found does not itself touch the day.
    auto liveRow = [&](timedate::Seconds at, const char *handle, pxEvHistoryRecord &row) {
        if (!fs::exists(history / "hi010198.db"))
            return false;
        pxEvHistory day(at);
        row.SetText("hisTimeStampTrig", std::to_string(at));
        row.SetText("hisEHandle", handle);
        return day.Find(row);
    };

    DailyWriter writer;
    // Write gives true although no table can take the row yet: being kept in the spool counts as
    // accepted. The spool count below tells a waiting row from a written one.
    ASSERT_TRUE(writer.Write(DailyKind::Acknowledged, acknowledgement(kDay1 + 10, "0000001")));
    SpoolRecord comment;
    comment.SetText("hisTimeStampTrig", std::to_string(kDay1 + 10));
    comment.SetText("hisEHandle", "0000001");
    comment.SetText("CommentText", "seen on camera");
    ASSERT_TRUE(writer.Write(DailyKind::Commented, comment));
    EXPECT_EQ(SpoolTable().RecordCount(), 2) << "no table holds the row: both wait";
    pxEvHistoryRecord row;
    EXPECT_FALSE(liveRow(kDay1 + 10, "0000001", row)) << "no bare row made";
    // The spool holds two rows at this point, yet Waiting gives 0. Rows that wait for an archive
    // are not counted as ones that hold up others.
    EXPECT_EQ(writer.Waiting(), 0u) << "nothing else waits for them";
    pxEvHistoryRecord other;
    other.SetText("hisTimeStampTrig", std::to_string(kDay2 + 30));
    other.SetText("hisEHandle", "0000003");
    other.SetText("hisState", "door forced");
    ASSERT_TRUE(writer.Write(DailyKind::History, DailyWriter::RowOf(other)));
    EXPECT_EQ(historyRows(history / "hi010298.db").count(std::to_string(kDay2 + 30) + "/0000003"), 1u)
        << "another event is written at once";
    EXPECT_EQ(writer.Flush(), 0u);
    EXPECT_EQ(SpoolTable().RecordCount(), 2) << "still nowhere";
    // Due stays false while nothing has changed, so a caller that asks it first does not try the
    // same two rows again and again.
    EXPECT_FALSE(writer.Due()) << "nothing changed that they wait for";

    // The writer is the same object as before, so it has to notice by itself that the settings now
    // name another folder.
    writeIni("", "Y", "ArchiveDir=" + archives.string() + "\n");
    EXPECT_TRUE(writer.Due()) << "the archive named now is there";
    writer.Flush();
    EXPECT_EQ(SpoolTable().RecordCount(), 0) << "the archive holds the row";
    ASSERT_TRUE(liveRow(kDay1 + 10, "0000001", row));
    EXPECT_STREQ(row.Text("hisState"), "door forced") << "the archived row";
    // The trigger at +10 plus the 5 seconds from the helper above.
    EXPECT_EQ(row.Text("hisTimeStampAck"), std::to_string(kDay1 + 15));
    EXPECT_STREQ(row.Text("hisOpAck"), "ADMIN");
    EXPECT_STREQ(row.Text("hisComment"), "Y");
    EXPECT_EQ(commentRows(history / "co010198.db"),
              (std::map<std::string, std::string>{{std::to_string(kDay1 + 10) + "/0000001", "seen on camera"}}));
    EXPECT_FALSE(liveRow(kDay1 + 20, "0000002", row)) << "only the row acknowledged";

    ASSERT_TRUE(writer.Write(DailyKind::Acknowledged, acknowledgement(kDay1 + 20, "0000002")));
    EXPECT_EQ(SpoolTable().RecordCount(), 0) << "written at once";
    ASSERT_TRUE(liveRow(kDay1 + 20, "0000002", row));
    EXPECT_STREQ(row.Text("hisState"), "door held");
    EXPECT_STREQ(row.Text("hisOpAck"), "ADMIN");

    // The next run puts them into the archive.
    ASSERT_TRUE(archiveHistory(false));
    const fs::path merged = unpacked(archives / "hi010198.zip") / "hi010198.db";
    // Opened by file name and folder and not by day, because the unpacked copy lies outside the
    // history folder.
    pxEvHistory archived("hi010198.db", merged.parent_path().string().c_str());
    for (const char *handle : {"0000001", "0000002"}) {
        pxEvHistoryRecord r;
        // The seventh character is the handle's last digit: "0000001" has its trigger at +10 and
        // "0000002" at +20.
        r.SetText("hisTimeStampTrig", std::to_string(kDay1 + (handle[6] == '1' ? 10 : 20)));
        r.SetText("hisEHandle", handle);
        ASSERT_TRUE(archived.Find(r)) << handle;
        EXPECT_STREQ(r.Text("hisOpAck"), "ADMIN") << handle;
    }
}

TEST_F(ArchiverTest, ArchivesAreListedByKindInTheOrderOfTheirPatterns) {
    // The files are empty, so the lists can rest on names alone. dbnotes.zip has no date after its
    // prefix and hi010100.zip.part goes on after the extension, and neither may appear in any
    // list.
    for (const char *name : {"db123199.zip", "db010200.zip", "bg010200.zip", "hi123199.zip", "hi010100.zip",
                             "1234.pct", "dbnotes.zip", "hi010100.zip.part"})
        writeFile(archives / name, "");
    TArchive archiver;
    StringList dbs, bgs, his, pcts;
    archiver.ListDatabaseArchives(archives.string(), dbs);
    archiver.ListBadgeArchives(archives.string(), bgs);
    archiver.ListHistoryArchives(archives.string(), his);
    archiver.ListPictureArchives(archives.string(), pcts);
    const std::string at = archives.string() + "/";
    // The order is that of the names, not of the dates: db010200 from January 2000 stands before
    // db123199 from December 1999.
    EXPECT_EQ(listed(dbs), (std::vector<std::string>{at + "db010200.zip", at + "db123199.zip"}));
    EXPECT_EQ(listed(bgs), std::vector<std::string>{at + "bg010200.zip"});
    EXPECT_EQ(listed(his), (std::vector<std::string>{at + "hi010100.zip", at + "hi123199.zip"}));
    EXPECT_EQ(listed(pcts), std::vector<std::string>{at + "1234.pct"});
}

TEST_F(ArchiverTest, RestoreDropsStoredFoldersAndRefusesNamesThatNameNoFile) {
    const fs::path zip = archives / "hi010198.zip";
    // Python's zipfile stores the names as they are given, which makes it possible to build an
    // archive with a parent folder and a drive in its member names.
    const auto made = runTool({"python3", "-c",
                               "import sys,zipfile\n"
                               "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                               "z.writestr('../evil.db', b'evil')\n"
                               "z.writestr('C:/HISTORY/hi010198.db', b'day')\n",
                               zip.string()});
    ASSERT_EQ(made->status, 0) << made->output;
    const fs::path into = site.root() / "into";
    fs::create_directories(into);
    TArchive archiver;
    // Only the last part of a stored name is used, so "../evil.db" becomes evil.db and
    // "C:/HISTORY/hi010198.db" becomes hi010198.db, both directly in the destination.
    ASSERT_EQ(archiver.RestoreHistoryArchive(zip.string(), into.string()), 1) << archiver.ErrorText();
    EXPECT_EQ(folderNames(into), (std::vector<std::string>{"evil.db", "hi010198.db"}));
    EXPECT_EQ(readFile(into / "evil.db"), "evil");
    EXPECT_FALSE(fs::exists(site.root() / "evil.db")) << "nothing outside the destination";

    // After the folders are dropped these leave "..", ".", an empty name and a name with a control
    // character. None of them can name a file, so the whole restore is refused.
    for (const char *bad : {"..", "a/.", "dir/", "bell\x07.db"}) {
        const fs::path badZip = archives / "hi010298.zip";
        const auto written = runTool({"python3", "-c",
                                      "import sys,zipfile\n"
                                      "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                                      "z.writestr('good.db', b'x')\n"
                                      "z.writestr(zipfile.ZipInfo(sys.argv[2]), b'bad')\n",
                                      badZip.string(), bad});
        ASSERT_EQ(written->status, 0) << written->output;
        const fs::path target = site.root() / "target";
        fs::remove_all(target);
        fs::create_directories(target);
        EXPECT_EQ(archiver.RestoreHistoryArchive(badZip.string(), target.string()), 0) << bad;
        EXPECT_EQ(archiver.Status(), archive::kBadMemberName) << bad;
        EXPECT_NE(archiver.ErrorText().find("Unable to restore archive"), std::string::npos) << archiver.ErrorText();
        // good.db stands in front of the bad member and is valid by itself. An empty folder shows
        // that one bad name keeps the good ones out as well.
        EXPECT_TRUE(folderNames(target).empty()) << bad << ": nothing restored";
    }
    EXPECT_EQ(archiver.RestoreDatabaseArchive((archives / "missing.zip").string(), into.string()), 0);
    // rfind with position 0 looks only at the start of the text, so the system's reason has to
    // come first in it.
    EXPECT_EQ(archiver.ErrorText().rfind("No such file", 0), 0u) << archiver.ErrorText();
}

TEST_F(ArchiverTest, AnotherAccountOfTheSiteReadsTheArchivesWithZipTools) {
    const TestGroup group = shareableGroup();
    writeIni("[Site]\nShare Group=" + group.name + "\n");
    addHistory(kDay1 + 100, "0000001", "alarm", "comment");
    ::chmod(site.root().c_str(), 0711);
    ::chmod(archives.c_str(), 0711);
    // The mode 0711 lets other accounts pass through the two folders without listing them. The
    // archive can then be reached by its full path, and whether it can be read depends on its own
    // group and mode.
    TArchive archiver;
    ASSERT_TRUE(archiver.CreateDatabaseArchive(data.string(), archives.string()));
    ASSERT_TRUE(archiveHistory(true));
    for (const fs::path &zip : {archives / today("db"), archives / "hi010198.zip"}) {
        const auto listedByOther = runTool({"unzip", "-l", zip.string()}, std::vector<gid_t>{group.id});
        // runTool gives no result when it cannot run the program under another account, and the
        // test is then skipped and not failed.
        if (!listedByOther)
            GTEST_SKIP() << "only root can become another account";
        EXPECT_EQ(listedByOther->status, 0) << zip << listedByOther->output;
        EXPECT_NE(listedByOther->output.find(".db"), std::string::npos) << listedByOther->output;
    }
}

TEST_F(ArchiverTest, AnOwnerDialogShowsTheStageTheMemberAndThePercent) {
    // The dialog has just the three labels the archiver writes to, each under the id the archiver
    // looks for.
    const ui::DialogResource resource{9114, "Archiving",
                                      {{TArchive::StageTextId, ui::ControlKind::Label, ""},
                                       {TArchive::FileTextId, ui::ControlKind::Label, ""},
                                       {TArchive::PercentId, ui::ControlKind::Label, ""}}};
    ui::Dialog owner(nullptr, resource);
    std::vector<std::string> files, percents;
    auto text = [&](int id) { return owner.control(id)->property("text").toString().toStdString(); };
    // The hook reads the labels at each step and notes a text only when it differs from the last
    // one, so the vectors hold the sequence of texts without repeats.
    TArchive::StepHook = [&](const char *) {
        if (files.empty() || files.back() != text(TArchive::FileTextId))
            files.push_back(text(TArchive::FileTextId));
        if (percents.empty() || percents.back() != text(TArchive::PercentId))
            percents.push_back(text(TArchive::PercentId));
    };
    TArchive archiver(&owner);
    ASSERT_TRUE(archiver.CreateDatabaseArchive(data.string(), archives.string()));
    // The hook belongs to the class, not to this archiver, and refers to local variables. It has
    // to be emptied before they go out of scope, or a later archive would call into them.
    TArchive::StepHook = {};
    EXPECT_EQ(text(TArchive::StageTextId), "Creating Database Archive:");
    EXPECT_EQ(files.front(), "Inserting accesspt.db") << "the members in name order";
    EXPECT_EQ(percents.back(), "100%");

    addHistory(kDay1 + 1, "0000001", "alarm", "c");
    archiver.ListHistoryFiles(history.string());
    ASSERT_TRUE(archiver.First());
    ASSERT_TRUE(archiver.ArchiveHistoryDay(history.string(), archives.string()));
    EXPECT_EQ(text(TArchive::StageTextId), "Creating History Archive:");
    addHistory(kDay1 + 2, "0000002", "alarm", "d");
    // The same call as before, but hi010198.zip now exists, and so the stage text changes from
    // creating to updating.
    ASSERT_TRUE(archiver.ArchiveHistoryDay(history.string(), archives.string()));
    EXPECT_EQ(text(TArchive::StageTextId), "Updating History Archive:");
    EXPECT_EQ(text(TArchive::PercentId), "100%");
    archiver.DeleteHistoryDay();
    EXPECT_EQ(text(TArchive::StageTextId), "Deleting History:");
    // The label keeps the last text written to it, which names the history table although the day
    // has a comment table too.
    EXPECT_EQ(text(TArchive::FileTextId), "Deleting " + (history / "hi010198.db").string());
    archiver.CreateNewHistoryFiles();
    EXPECT_EQ(text(TArchive::StageTextId), "Creating New History Files:") << "no alerts: no update stage";
    EXPECT_EQ(text(TArchive::PercentId), "100%");
}
