// The update of a daily history archive: the live day's rows merged into the archived ones,
// the comment cases, a pack that fails, the day check of the history insert, the tables an
// update cut short left set aside, and an archiver killed at each step of an update.
#include "client/events/day_of_event.h"
#include "common/daily_writer.h"
#include "platform/dbengine/dbengine.h"
#include "platform/msgbox/msgbox.h"
#include "tests/client/archive/archiver_fixture.h"
#include "tests/support/table_file_check.h"

#include <csignal>
#include <random>
#include <thread>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

using namespace orvessa;
using namespace orvessa::test;
using client::TArchive;

namespace {

// The same form the row maps of the fixture use, trigger time, slash, handle, so an expected row
// can be written down and compared directly.
std::string key(timedate::Seconds at, const std::string &handle) { return std::to_string(at) + "/" + handle; }

// Makes a file's modification time lie some seconds in the past.
void age(const fs::path &file, int seconds) {
    // The new times are counted from the file's own and not from the clock, so calling it twice
    // moves the file back twice.
    struct stat st {};
    ::stat(file.c_str(), &st);
    const struct utimbuf times{st.st_atime - seconds, st.st_mtime - seconds};
    ::utime(file.c_str(), &times);
}

class HistoryMergeTest : public ArchiverSite {
protected:
    // Set when the fixture object is made, from the archive folder as it is then. A test that
    // later points archives elsewhere has to build its own path, as the one with the small file
    // system does.
    fs::path zip = archives / "hi010198.zip";
};

} // namespace

// A row is known by its trigger time and handle together. The three rows cover the three ways a
// merge can go: only in the archive, in both, and only in the live day.
TEST_F(HistoryMergeTest, LiveRowsReplaceTheirArchivedVersionsAndArchivedOnlyRowsStay) {
    addHistory(kDay1 + 1, "0000001", "alarm");
    addHistory(kDay1 + 2, "0000002", "alarm");
    ASSERT_TRUE(archiveHistory(false)) << "the first run deletes the day";
    // The day is written again: a later version of row 2 and a new row 3.
    addHistory(kDay1 + 2, "0000002", "restored");
    // The live day now holds rows 2 and 3 only, since the first run deleted it. Row 1 can reach
    // the new archive from nowhere but the old one.
    addHistory(kDay1 + 3, "0000003", "open");
    std::string error;
    ASSERT_TRUE(archiveHistory(true, &error)) << error;
    const fs::path merged = unpacked(zip);
    EXPECT_EQ(historyRows(merged / "hi010198.db"),
              (std::map<std::string, std::string>{{key(kDay1 + 1, "0000001"), "alarm"},
                                                  {key(kDay1 + 2, "0000002"), "restored"},
                                                  {key(kDay1 + 3, "0000003"), "open"}}));
    EXPECT_EQ(historyRows(history / "hi010198.db").size(), 2u) << "the live day keeps its own rows";
    EXPECT_EQ(folderNames(history), (std::vector<std::string>{"hi010198.db"})) << "nothing set aside or unpacked is left";
    EXPECT_EQ(folderNames(archives), (std::vector<std::string>{"hi010198.zip"})) << "no backup left";
    expectZipToolsRead(zip);
}

// Each case makes one archive with event a, then a live day with event b, and updates the archive.
// The history rows are merged in every case, while the comment table depends on which sides have
// one and which is newer.
TEST_F(HistoryMergeTest, TheCommentTablesOfAnUpdate) {
    struct Case {
        const char *name;
        bool archivedComments, liveComments, liveCommentsOlder;
        std::map<std::string, std::string> expected;
    };
    // The archived comment is on event a and the live one on event b, so the expected map shows
    // from which side each comment came.
    const std::string a = key(kDay1 + 1, "0000001"), b = key(kDay1 + 2, "0000002");
    const Case cases[] = {
        {"no comments anywhere", false, false, false, {}},
        {"archived comments, none live: taken over", true, false, false, {{a, "archived"}}},
        {"live comments, none archived: the live table as it is", false, true, false, {{b, "live"}}},
        {"both, the live table newer: merged", true, true, false, {{a, "archived"}, {b, "live"}}},
        {"both, the live table older: the archived one", true, true, true, {{a, "archived"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(history);
        fs::remove_all(archives);
        fs::create_directories(history);
        fs::create_directories(archives);
        addHistory(kDay1 + 1, "0000001", "alarm", c.archivedComments ? "archived" : "");
        // The run deletes the day, so the comment table seen live afterwards is one made by the
        // next insert, or none at all.
        ASSERT_TRUE(archiveHistory(false));
        addHistory(kDay1 + 2, "0000002", "alarm", c.liveComments ? "live" : "");
        if (c.liveCommentsOlder) {
            orvessa::dbengine::shutdown(); // the tables at rest: a file's time is its -wal's while written
            // The live comments end up an hour back and the archive one minute back, which makes
            // the comments the older of the two. The history table keeps its time and stays newer
            // than the archive, so the day is still updated.
            age(history / "co010198.db", 3600);
            age(zip, 60);
        }
        std::string error;
        ASSERT_TRUE(archiveHistory(true, &error)) << error;
        const auto names = memberNames(zip);
        // With no comment on either side the member must be missing altogether, not present as an
        // empty table.
        EXPECT_EQ(std::count(names.begin(), names.end(), "co010198.db"), c.expected.empty() ? 0 : 1);
        EXPECT_EQ(commentRows(unpacked(zip) / "co010198.db"), c.expected);
        // Two rows even where the live comments were passed over as too old: the choice made for
        // the comment table does not affect the merge of the history.
        EXPECT_EQ(historyRows(unpacked(zip) / "hi010198.db").size(), 2u);
        if (c.liveComments)
            EXPECT_EQ(commentRows(history / "co010198.db"), (std::map<std::string, std::string>{{b, "live"}}))
                << "the live comments are back under their name";
        else
            EXPECT_FALSE(fs::exists(history / "co010198.db"));
        EXPECT_EQ(folderNames(archives), (std::vector<std::string>{"hi010198.zip"}));
    }
}

// The archiver compares the times of the day and its archive. When the day is the older one, its
// members are left as they are and only the comment of the archive is changed.
TEST_F(HistoryMergeTest, ADayUnchangedSinceItsArchiveOnlyChangesTheComment) {
    addHistory(kDay1 + 1, "0000001", "alarm");
    ASSERT_TRUE(archiveHistory(true));
    // Puts the table an hour behind the archive that was just made from it, so that the day counts
    // as unchanged.
    age(history / "hi010198.db", 3600);
    const auto before = memberNames(zip);
    // The bytes of the packed table are kept, not its rows, because a table packed again could
    // hold the same rows and still differ as a file.
    const std::string packed = readFile(unpacked(zip) / "hi010198.db");
    ASSERT_TRUE(archiveHistory(false)) << "deleting this time: comment Y";
    std::string comment;
    EXPECT_EQ(memberNames(zip, &comment), before);
    EXPECT_EQ(comment, "Y");
    EXPECT_EQ(readFile(unpacked(zip) / "hi010198.db"), packed) << "the members were not packed again";
}

TEST_F(HistoryMergeTest, AnArchiveFromAnotherHistoryFolderIsUnpackedIntoThisOne) {
    const fs::path elsewhere = site.root() / "C" / "OLDHIST";
    fs::create_directories(elsewhere);
    addHistory(kDay1 + 1, "0000001", "archived elsewhere", "", elsewhere);
    orvessa::dbengine::shutdown(); // at rest, as another site's archiver left it: one file
    // The members are stored under OLDHIST, a folder that does not exist in this history. card.db
    // is a second copy of the same table under a name that does not belong to the day, to show
    // that members are chosen by name.
    ASSERT_EQ(runTool({"python3", "-c",
                       "import sys,zipfile\n"
                       "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                       "z.write(sys.argv[2], 'OLDHIST/hi010198.db')\n"
                       "z.write(sys.argv[2], 'OLDHIST/card.db')\n",
                       zip.string(), (elsewhere / "hi010198.db").string()})
                  ->status,
              0);
    addHistory(kDay1 + 2, "0000002", "live");
    std::string error;
    ASSERT_TRUE(archiveHistory(true, &error)) << error;
    EXPECT_EQ(memberNames(zip), std::vector<std::string>{"hi010198.db"}) << "only the day's own members are taken";
    // One row from the archive and one from the live day: the stored folder name did not keep the
    // archived table from being found and merged.
    EXPECT_EQ(historyRows(unpacked(zip) / "hi010198.db").size(), 2u);
    EXPECT_FALSE(fs::exists(history / "card.db"));
}

// A file system of 256 KB makes the packing run out of room in a real way. The old archive, the
// live rows and the live comments are recorded just before the failing run and must be the same
// after it.
TEST_F(HistoryMergeTest, APackThatFailsLeavesTheOldArchiveAndTheLiveTables) {
    const fs::path small = site.root() / "small";
    fs::create_directories(small);
    // Mounting needs rights that an ordinary account lacks, so the test is skipped where it is
    // refused.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // The release sits in a destructor because a failed ASSERT leaves the test at once. MNT_DETACH
    // takes the mount away even if a file on it is still open.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    // From here the fixture's runs write to the small file system. The member zip still names the
    // old place, which is why the path is spelled out below.
    archives = small;
    addHistory(kDay1 + 1, "0000001", "alarm", "first");
    ASSERT_TRUE(archiveHistory(true));
    const std::string before = readFile(small / "hi010198.zip");
    {
        // Rows of noise that do not compress, past the file system's size.
        pxEvHistory table(kDay1, history.string().c_str());
        // The 4000 inserts form one run of changes, and its success is checked once at EndChanges.
        table.BeginChanges();
        // A fixed start value gives the same noise in every run, so the size of the table does not
        // vary from one run to the next.
        std::uint32_t x = 7;
        for (int i = 0; i < 4000; ++i) {
            pxEvHistoryRecord row;
            row.SetText("hisTimeStampTrig", std::to_string(kDay1 + 10 + i));
            row.SetText("hisEHandle", "0000002");
            // Thirty characters from '!' to 'z': the remainder runs from 0 to 89, and 33 + 89 is
            // 122. Three columns take the text, so the rows carry 4000 * 30 * 3 = 360,000
            // characters of it.
            std::string noise;
            for (int j = 0; j < 30; ++j)
                noise += static_cast<char>('!' + ((x = x * 1103515245 + 12345) >> 16) % 90);
            row.SetText("hisState", noise);
            row.SetText("hisAncData", noise);
            row.SetText("hisNet", noise);
            table.Insert(row);
        }
        ASSERT_TRUE(table.EndChanges());
    }
    addHistory(kDay1 + 5, "0000005", "alarm", "second");
    // Taken after the noise and the extra row are in and before the run that fails, so it is the
    // state that run has to put back.
    const auto liveRows = historyRows(history / "hi010198.db");
    const auto liveComments = commentRows(history / "co010198.db");

    std::string error;
    EXPECT_FALSE(archiveHistory(true, &error));
    EXPECT_NE(error.find(".\n\rUnable to update archive: " + (small / "hi010198.zip").string() + "."), std::string::npos)
        << error;
    EXPECT_EQ(readFile(small / "hi010198.zip"), before) << "the old archive is back";
    EXPECT_EQ(folderNames(small), std::vector<std::string>{"hi010198.zip"}) << "no backup, no part file";
    // Only the two proper names are left, so the tables set aside for the update under xi and xo
    // have been given their names back.
    EXPECT_EQ(folderNames(history), (std::vector<std::string>{"co010198.db", "hi010198.db"}));
    EXPECT_EQ(historyRows(history / "hi010198.db"), liveRows);
    EXPECT_EQ(commentRows(history / "co010198.db"), liveComments);
}

TEST_F(HistoryMergeTest, TablesLeftSetAsideAreMergedBackBeforeTheNextRun) {
    // An update cut short: the live day set aside, the archived day unpacked in its place.
    addHistory(kDay1 + 1, "0000001", "archived");
    addHistory(kDay1 + 2, "0000002", "archived", "archived comment");
    // The data folder serves as a workshop: the live tables are built there under their normal
    // names and then renamed into the history folder as xi010198.db and xo010198.db, the names an
    // update gives to what it sets aside.
    addHistory(kDay1 + 2, "0000002", "live", "live comment", data);
    addHistory(kDay1 + 3, "0000003", "live", "", data);
    ASSERT_TRUE(orvessa::dbengine::renameOverFile((data / "hi010198.db").string(), (history / "xi010198.db").string()));
    ASSERT_TRUE(orvessa::dbengine::renameOverFile((data / "co010198.db").string(), (history / "xo010198.db").string()));
    // Another day set aside with nothing unpacked yet.
    addHistory(kDay2 + 1, "0000009", "live", "", data);
    // The second day has an xi table and no hi table, the state right after the set-aside. There
    // is nothing to merge into, and the table has to come back with its one row.
    ASSERT_TRUE(orvessa::dbengine::renameOverFile((data / "hi010298.db").string(), (history / "xi010298.db").string()));

    TArchive archiver;
    // Listing is enough to trigger the recovery. It puts the tables back before it collects the
    // days, so a run that starts by listing finds a folder in order.
    archiver.ListHistoryFiles(history.string());
    EXPECT_EQ(historyRows(history / "hi010198.db"),
              (std::map<std::string, std::string>{{key(kDay1 + 1, "0000001"), "archived"},
                                                  {key(kDay1 + 2, "0000002"), "live"},
                                                  {key(kDay1 + 3, "0000003"), "live"}}));
    EXPECT_EQ(commentRows(history / "co010198.db").at(key(kDay1 + 2, "0000002")), "live comment");
    EXPECT_EQ(historyRows(history / "hi010298.db").size(), 1u);
    EXPECT_EQ(folderNames(history), (std::vector<std::string>{"co010198.db", "hi010198.db", "hi010298.db"}));
    int days = 0;
    for (bool more = archiver.First(); more; more = archiver.Next())
        ++days;
    EXPECT_EQ(days, 2) << "the days put back are listed";
}

// An archiver killed with the live day set aside: before the next run an operator acknowledges
// and comments an event of that day (the daily writer marks the unpacked copy, or brings the row
// back from the archive). Putting the set-aside rows back keeps both marks, and the set-aside
// row's own changes.
TEST_F(HistoryMergeTest, MarksGivenAfterAnUpdateWasCutShortOutliveTheSetAsideRows) {
    // The daily writers find archived rows through this setting. Without it the acknowledgement of
    // an event whose live table is set aside could not bring the row back.
    writeIni("", "Y", "ArchiveDir=" + archives.string() + "\n");
    const std::string acked = key(kDay1 + 1, "0000001"), earlier = key(kDay1 + 2, "0000002");
    // One record serves both kinds of write: it carries the acknowledgement, 100 seconds after the
    // trigger, and the comment. The kind given to Write decides which part is used.
    auto mark = [](timedate::Seconds at, const char *handle, const char *op) {
        SpoolRecord row;
        row.SetText("hisTimeStampTrig", std::to_string(at));
        row.SetText("hisEHandle", handle);
        row.SetText("hisTimeStampAck", std::to_string(at + 100));
        row.SetText("hisDateTimeAck", pxDateTimeText(at + 100));
        row.SetText("hisOpAck", op);
        row.SetText("CommentText", "seen on camera");
        return row;
    };
    // Splits the key at the slash into trigger time and handle and reads the row from the live
    // day, so the checks see what the recovery left there.
    auto row = [&](const std::string &k) {
        pxEvHistory day(kDay1);
        pxEvHistoryRecord r;
        r.SetText("hisTimeStampTrig", k.substr(0, k.find('/')));
        r.SetText("hisEHandle", k.substr(k.find('/') + 1));
        EXPECT_TRUE(day.Find(r)) << k;
        return r;
    };
    // Three moments at which the live day is already out of the way: nothing in its place yet, the
    // archived day unpacked in its place, and the merge begun.
    for (const char *step : {"set aside", "unpacked", "merge row"}) {
        SCOPED_TRACE(step);
        fs::remove_all(history);
        fs::remove_all(archives);
        fs::create_directories(history);
        fs::create_directories(archives);
        addHistory(kDay1 + 1, "0000001", "archived");
        addHistory(kDay1 + 2, "0000002", "archived");
        ASSERT_TRUE(archiveHistory(true));
        // Changes row 1 after it was archived, so the set-aside table has a state the archive
        // lacks. A recovery that just kept the unpacked copy would show "archived".
        addHistory(kDay1 + 1, "0000001", "live");
        {
            // Acknowledged before the run, by ADMIN at +50: a later acknowledgement still wins.
            DailyWriter writer;
            SpoolRecord before = mark(kDay1 + 2, "0000002", "ADMIN");
            // The helper's time of +100 is moved to +50, earlier than the mark OP2 gives after the
            // kill. The row then has two acknowledgements, and the order of their times has to
            // decide.
            before.SetText("hisTimeStampAck", std::to_string(kDay1 + 2 + 50));
            ASSERT_TRUE(writer.Write(DailyKind::Acknowledged, before));
        }
        const auto killed = runTool({ARCHIVER_PARTNER, history.string(), archives.string(), step});
        ASSERT_TRUE(killed);
        // A status of -1 stands for a program ended by a signal. An ordinary exit would mean the
        // step was never reached and the case tested nothing.
        ASSERT_EQ(killed->status, -1) << killed->output;
        ASSERT_TRUE(fs::exists(history / "xi010198.db"));

        DailyWriter writer;
        ASSERT_TRUE(writer.Write(DailyKind::Acknowledged, mark(kDay1 + 1, "0000001", "OP1")));
        // The record for the comment has an empty operator. OP1 must still be there at the end, so
        // writing a comment must leave the acknowledgement alone.
        ASSERT_TRUE(writer.Write(DailyKind::Commented, mark(kDay1 + 1, "0000001", "")));
        ASSERT_TRUE(writer.Write(DailyKind::Acknowledged, mark(kDay1 + 2, "0000002", "OP2")));
        ASSERT_EQ(SpoolTable().RecordCount(), 0) << "written at once";

        // Called directly here, while the test above reaches the same recovery by listing the day
        // files.
        TArchive().RecoverSetAsideTables(history.string());
        EXPECT_FALSE(fs::exists(history / "xi010198.db"));
        const pxEvHistoryRecord first = row(acked), second = row(earlier);
        EXPECT_STREQ(first.Text("hisState"), "live") << "the set-aside row's own change";
        EXPECT_STREQ(first.Text("hisOpAck"), "OP1") << "the acknowledgement given after the set-aside";
        // Trigger +1 and the 100 seconds of the helper give +101.
        EXPECT_EQ(first.Text("hisTimeStampAck"), std::to_string(kDay1 + 101));
        EXPECT_EQ(first.Text("hisDateTimeAck"), pxDateTimeText(kDay1 + 101));
        EXPECT_STREQ(first.Text("hisComment"), "Y");
        EXPECT_EQ(commentRows(history / "co010198.db").at(acked), "seen on camera");
        EXPECT_STREQ(second.Text("hisOpAck"), "OP2") << "the later of two acknowledgements";
    }
}

// With [Commander] "Debug" on, every table engine failure shows a box. The archiver's work on a
// day whose tables exist (an archived day whose live table came back, tables set aside, the new
// day tables, the daily writers' rows) opens what exists and makes only what is missing: no box.
TEST_F(HistoryMergeTest, TablesThatExistAreOpenedNotMadeAgain) {
    writeIni("", "Y", "Debug=1\n");
    // The handler notes each box and answers it, so a box becomes a failed check and does not stop
    // the test to wait for someone.
    std::vector<std::string> boxes;
    msgbox::setHandler([&](const std::string &text, const std::string &caption, msgbox::Style) {
        boxes.push_back(caption + ": " + text);
        return msgbox::Answer::ok;
    });
    // Each case: the tables as they stand before (made by the test), then the archiver's work.
    struct Case {
        // The preparation and the work are kept apart so that boxes raised while the test sets up
        // its tables can be dropped. The folders are not emptied between cases, so a later case
        // also meets the tables of the earlier ones.
        const char *what;
        std::function<void()> before, work;
    } cases[] = {
        {"an update of a day whose live table came back",
         [&] {
             addHistory(kDay1 + 1, "0000001", "archived", "a comment");
             ASSERT_TRUE(archiveHistory(false));
             addHistory(kDay1 + 2, "0000002", "live", "another comment");
         },
         [&] {
             ASSERT_TRUE(archiveHistory(true));
             EXPECT_EQ(historyRows(unpacked(zip) / "hi010198.db").size(), 2u);
         }},
        {"tables an update cut short left set aside",
         [&] {
             // The case before kept its live table, so hi010198.db exists next to the xi table
             // made here. The recovery has to open it and merge into it.
             addHistory(kDay1 + 3, "0000003", "live", "", data);
             ASSERT_TRUE(orvessa::dbengine::renameOverFile((data / "hi010198.db").string(), (history / "xi010198.db").string()));
         },
         [&] {
             TArchive archiver;
             archiver.ListHistoryFiles(history.string());
             EXPECT_EQ(historyRows(history / "hi010198.db").count(key(kDay1 + 3, "0000003")), 1u);
         }},
        {"the day tables made afresh",
         [&] {
             for (timedate::Seconds day : {kDay1, kDay2, kDay2 + timedate::kSecondsPerDay})
                 addHistory(day + 4, "0000004", "kept");
             addHistory(kDay2 + 6, "0000006", "kept", "a comment");
             pxEvAlert alerts;
             pxAlertRecord alert;
             alert.SetText("EHandle", "0000005");
             alert.SetText("State", "4");
             alert.SetText("TimeStampTrig", std::to_string(kDay2 + 5));
             alert.SetText("Flags", "80000");
             alert.SetText("CommentText", "noted");
             ASSERT_TRUE(alerts.Insert(alert));
         },
         [&] {
             TArchive().CreateNewHistoryFiles();
             // The two rows at +4 and +6 that were there before, and the one at +5 that comes from
             // the alert.
             EXPECT_EQ(historyRows(history / "hi010298.db").size(), 3u);
         }},
        {"the daily writers' rows", [] {},
         [&] {
             DailyWriter writer;
             pxEvHistoryRecord row;
             row.SetText("hisTimeStampTrig", std::to_string(kDay2 + 7));
             row.SetText("hisEHandle", "0000007");
             ASSERT_TRUE(writer.Write(DailyKind::History, DailyWriter::RowOf(row)));
             ASSERT_TRUE(writer.Write(DailyKind::Commented, DailyWriter::RowOf(row, "noted")));
             row.SetText("hisOpAck", "ADMIN");
             ASSERT_TRUE(writer.Write(DailyKind::Acknowledged, DailyWriter::RowOf(row)));
             EXPECT_EQ(SpoolTable().RecordCount(), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        boxes.clear();
        c.work();
        // front() is evaluated only when the check fails, which is when there is at least one box
        // to show.
        EXPECT_TRUE(boxes.empty()) << c.what << ": " << boxes.front();
    }
    // The handler refers to the local vector and has to be taken out before the test returns.
    msgbox::setHandler({});
}

TEST_F(HistoryMergeTest, AnArchiverKilledAtAnyStepLosesNothingAndTheNextRunCompletes) {
    // occurrence picks one of several visits to a step: "merge row" 150 falls in the middle of a
    // merge, well after the first rows are in. archiveFirst separates the killing of a first
    // archive from that of an update.
    struct Case {
        const char *step;
        int occurrence;
        bool archiveFirst;
    } cases[] = {
        {"packing", 2, false}, {"set aside", 1, true}, {"unpacked", 1, true}, {"merge row", 150, true},
        {"merged", 1, true},   {"packing", 3, true},   {"packed", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.occurrence));
        fs::remove_all(history);
        fs::remove_all(archives);
        fs::create_directories(history);
        fs::create_directories(archives);
        {
            pxEvHistory table(kDay1, history.string().c_str());
            table.Create();
            table.BeginChanges();
            for (int i = 0; i < 200; ++i) {
                pxEvHistoryRecord row;
                row.SetText("hisTimeStampTrig", std::to_string(kDay1 + i));
                row.SetText("hisEHandle", "0000001");
                row.SetText("hisState", "archived");
                table.Insert(row);
            }
            ASSERT_TRUE(table.EndChanges());
        }
        // Row 201 of the day and the only one with a comment at this point, so the archive gets a
        // comment table as well.
        addHistory(kDay1 + 500, "0000002", "archived", "archived comment");
        if (c.archiveFirst) {
            ASSERT_TRUE(archiveHistory(true));
            // Then rows 0-9 leave the live day, row 50 changes and rows 200-399 come.
            pxEvHistory table(kDay1, history.string().c_str());
            // After these changes the live day holds rows 10 to 399 and the one at +500. Rows 0 to
            // 9 are now in the archive alone, which is the part a careless recovery would lose.
            table.BeginChanges();
            for (int i = 0; i < 10; ++i) {
                pxEvHistoryRecord row;
                row.SetText("hisTimeStampTrig", std::to_string(kDay1 + i));
                row.SetText("hisEHandle", "0000001");
                table.Delete(row);
            }
            for (int i = 200; i < 400; ++i) {
                pxEvHistoryRecord row;
                row.SetText("hisTimeStampTrig", std::to_string(kDay1 + i));
                row.SetText("hisEHandle", "0000001");
                row.SetText("hisState", "live");
                table.Insert(row);
            }
            ASSERT_TRUE(table.EndChanges());
            addHistory(kDay1 + 50, "0000001", "changed");
            // The row at +300 was inserted a moment ago with the same state. Writing it again adds
            // a comment to it and leaves the number of rows as it was.
            addHistory(kDay1 + 300, "0000001", "live", "live comment");
        }
        const auto liveBefore = historyRows(history / "hi010198.db");

        const auto killed = runTool({ARCHIVER_PARTNER, history.string(), archives.string(), c.step,
                                     std::to_string(c.occurrence)});
        ASSERT_TRUE(killed);
        EXPECT_EQ(killed->status, -1) << "killed: " << killed->output;
        // Without a step the hook never matches, so the program runs to its end. It starts in a
        // new process and knows of the killed run only through the files.
        const auto completed = runTool({ARCHIVER_PARTNER, history.string(), archives.string()});
        ASSERT_EQ(completed->status, 0) << completed->output;

        expectZipToolsRead(zip);
        const auto archived = historyRows(unpacked(zip) / "hi010198.db");
        // Rows 0 to 199 and the one at +500 make 201. After an update rows 200 to 399 are added,
        // which gives 401.
        EXPECT_EQ(archived.size(), c.archiveFirst ? 401u : 201u);
        for (const auto &[k, state] : liveBefore)
            EXPECT_EQ(archived.count(k) ? archived.at(k) : "<missing>", state) << k;
        if (c.archiveFirst) {
            EXPECT_EQ(archived.at(key(kDay1 + 5, "0000001")), "archived") << "rows only in the archive stay";
            // The comment archived at +500 and the live one at +300.
            EXPECT_EQ(commentRows(unpacked(zip) / "co010198.db").size(), 2u);
        }
        const auto liveAfter = historyRows(history / "hi010198.db");
        for (const auto &[k, state] : liveBefore)
            EXPECT_EQ(liveAfter.count(k) ? liveAfter.at(k) : "<missing>", state) << "live " << k;
        // The program keeps the day it archives, so the live tables must be back under their own
        // names with nothing set aside beside them.
        EXPECT_EQ(folderNames(history), (std::vector<std::string>{"co010198.db", "hi010198.db"}));
        EXPECT_EQ(folderNames(archives), std::vector<std::string>{"hi010198.zip"});
    }
}

// The archiving of a day (its archive written or updated, then the day deleted) killed at random
// moments in a process of its own, round after round with new and changed rows: after the next
// run every row the day ever held is in its archive once, as last written, the live day is
// gone, and every table file left passes the integrity check. The SQL server keeps no daily
// table files, so a run there archives nothing.
TEST_F(HistoryMergeTest, AnArchiverKilledAtRandomMomentsLosesAndDoublesNoRow) {
    constexpr int rounds = 8;
    // A fixed seed repeats the same delays in every run. Where in the archiving a kill lands still
    // depends on how fast the child gets on.
    std::mt19937 random(20261225);
    // Grows over all the rounds and is not emptied, so the archive at the end of each round has to
    // hold the rows of every earlier one too.
    std::map<std::string, std::string> expected;
    int midway = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            // Rows 0-199 of the round: half of them the last round's, changed, half new.
            pxEvHistory table(kDay1, history.string().c_str());
            table.CreateWhenMissing();
            ASSERT_TRUE(table.BeginChanges());
            // Round 0 writes rows 0 to 199 and round 1 rows 100 to 299, so rows 100 to 199 go from
            // "r0" to "r1". After eight rounds the archive holds rows 0 to 899.
            for (int i = round * 100; i < round * 100 + 200; ++i) {
                pxEvHistoryRecord row;
                row.SetText("hisTimeStampTrig", std::to_string(kDay1 + i));
                row.SetText("hisEHandle", "0000001");
                // The delete makes room for the insert, which fails on a key that is already
                // there. Its result is not checked, because the row is often not in the live day.
                table.Delete(row);
                row.SetText("hisState", "r" + std::to_string(round));
                ASSERT_TRUE(table.Insert(row));
                expected[key(kDay1 + i, "0000001")] = "r" + std::to_string(round);
            }
            ASSERT_TRUE(table.EndChanges());
        }
        dbengine::shutdown(); // no connection to a table file crosses the fork
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves with _exit, so it does not run the test framework's own ending or any
        // exit handlers it took over from the parent. The 3 marks an archiving that failed without
        // being killed.
        if (child == 0)
            ::_exit(archiveHistory(false) ? 0 : 3);
        // Between 0 and 10 milliseconds, so some kills come before the archiving has begun and
        // others well into it.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 10000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that finished before the signal came has a normal exit status, which must then
        // be 0. Only those that the signal ended count as killed midway.
        if (WIFSIGNALED(status))
            ++midway;
        else
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the archiving failed by itself";
        // Looked at before any other run opens the tables, since the next run would work on them
        // and hide the state the kill left.
        EXPECT_EQ(damagedTableFiles(history), std::vector<std::string>{}) << "as the kill left them";

        // The next run takes up what the killed one left.
        std::string error;
        ASSERT_TRUE(archiveHistory(false, &error)) << error;
        // The run deletes the day, and a table file that is not there reads as an empty map.
        EXPECT_EQ(historyRows(history / "hi010198.db"), (std::map<std::string, std::string>{})) << "the day archived goes";
        const fs::path members = unpacked(zip);
        EXPECT_EQ(historyRows(members / "hi010198.db"), expected) << "each row once, as last written";
        EXPECT_EQ(damagedTableFiles(history), std::vector<std::string>{});
        EXPECT_EQ(damagedTableFiles(members), std::vector<std::string>{});
    }
    std::printf("archivers killed in the middle: %d of %d\n", midway, rounds);
    // With eight rounds at least four kills must hit a running archiver. If the runs got much
    // faster, the test could pass without ever interrupting one.
    EXPECT_GE(midway, rounds / 2) << "few kills came during a run: the test proves little";
}

// An event whose time lies outside the day of its table is inserted all the same, but with the
// debug switch on a box reports it. The same check is then followed through a merge, and at the
// end the date arithmetic is tested by itself.
TEST_F(HistoryMergeTest, TheDayCheckOfTheHistoryInsert) {
    std::vector<std::pair<std::string, std::string>> boxes;
    msgbox::setHandler([&](const std::string &text, const std::string &caption, msgbox::Style) {
        boxes.emplace_back(text, caption);
        return msgbox::Answer::ok;
    });
    // The last second of March 1 is one second before the table's day begins, the closest an event
    // can come while still belonging to another day.
    const timedate::Seconds march2 = secondsOf(1998, 3, 2), lateMarch1 = secondsOf(1998, 3, 1, 23, 59, 59);
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug ? "debug on" : "debug off");
        boxes.clear();
        client::SetHistoryDebugSwitch(debug);
        pxEvHistory table(march2, history.string().c_str());
        table.Create();
        pxEvHistoryRecord row;
        row.SetText("hisTimeStampTrig", std::to_string(lateMarch1));
        // Both passes write to the same table, so each uses handles of its own. Equal keys would
        // make the inserts of the second pass fail.
        row.SetText("hisEHandle", debug ? "0000001" : "0000002");
        EXPECT_TRUE(client::DayOfEvent(table, row, 0)) << "inserted in any case";
        pxEvHistoryRecord onTime;
        onTime.SetText("hisTimeStampTrig", std::to_string(march2 + 60));
        onTime.SetText("hisEHandle", debug ? "0000003" : "0000004");
        EXPECT_TRUE(client::DayOfEvent(table, onTime, 0));
        if (debug) {
            ASSERT_EQ(boxes.size(), 1u) << "only the row of another day";
            // The text starts with the midnight of the day the event belongs to, the caption with
            // that of the table's day.
            EXPECT_EQ(boxes[0].first, std::to_string(secondsOf(1998, 3, 1)) + " DayOfEvent - EHandle 0000001 - TimeStamp " +
                                          std::to_string(lateMarch1));
            EXPECT_EQ(boxes[0].second, std::to_string(march2) + " Other dayinseconds - Day:2 - Month:2 - Year:1998");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    // Two passes with two rows each. The late rows are counted in the table of March 2, which
    // shows that they were inserted there in spite of the box.
    EXPECT_EQ(historyRows(history / "hi030298.db").size(), 4u);

    // The rows a merge puts into a day are checked the same way.
    boxes.clear();
    client::SetHistoryDebugSwitch(true);
    const fs::path live = site.root() / "live";
    fs::create_directories(live);
    addHistory(lateMarch1, "0000005", "late", "", live);
    // The row was written into the table of its own day, March 1, and the file is then renamed as
    // a set-aside table of March 2. That is how a row of the wrong day gets into the merge.
    ASSERT_TRUE(orvessa::dbengine::renameOverFile((live / "hi030198.db").string(), (live / "xi030298.db").string()));
    client::HistoryFile day((history / "hi030298.db").string()), aside((live / "xi030298.db").string());
    ASSERT_TRUE(day.Merge(aside, nullptr));
    ASSERT_EQ(boxes.size(), 1u);
    // Compared from " DayOfEvent" on, which leaves out the number in front of it.
    EXPECT_EQ(boxes[0].first.substr(boxes[0].first.find(" DayOfEvent")),
              " DayOfEvent - EHandle 0000005 - TimeStamp " + std::to_string(lateMarch1));
    EXPECT_EQ(historyRows(history / "hi030298.db").size(), 5u);
    client::SetHistoryDebugSwitch(false);
    msgbox::setHandler({});

    // 1900 is divisible by 100 and not by 400, so it has no February 29, while 2000 has one. Month
    // 13, April 31 and the year 0 are refused as well.
    struct DateCase {
        int year, month, day, valid;
    } dates[] = {{1900, 2, 29, -1}, {2000, 2, 29, 0}, {1996, 2, 29, 0}, {1998, 2, 29, -1}, {1998, 13, 1, -1},
                 {1998, 4, 31, -1}, {0, 1, 1, -1},    {1998, 12, 31, 0}};
    for (const DateCase &d : dates) {
        client::DateFields f;
        EXPECT_EQ(client::SetDateFields(f, d.year, d.month, d.day), d.valid) << d.year << "-" << d.month << "-" << d.day;
    }
    client::DateFields a, b, c;
    client::SetDateFields(a, 1970, 1, 1), client::SetDateFields(b, 2000, 3, 1), client::SetDateFields(c, 1900, 2, 29);
    // Thirty years of 365 days make 10950, the seven leap days from 1972 to 1996 bring it to
    // 10957, and January and February 2000 add 31 + 29, which gives 11017.
    EXPECT_EQ(client::DayNumber(b) - client::DayNumber(a), 11017);
    // The fields of a refused date give -1 and not the number of some neighbouring day.
    EXPECT_EQ(client::DayNumber(c), -1);
}

// Replacing takes the old row out and puts the new one in. If the insert is refused, the old row
// must be there again, both when the call stands alone and when it is part of a larger run of
// changes.
TEST_F(HistoryMergeTest, AReplaceWhoseInsertFailsKeepsTheOldRow) {
    pxEvHistory table(kDay1, history.string().c_str());
    table.Create();
    pxEvHistoryRecord old;
    old.SetText("hisTimeStampTrig", std::to_string(kDay1 + 1));
    old.SetText("hisEHandle", "0000001");
    old.SetText("hisState", "old");
    ASSERT_TRUE(table.Insert(old));
    // A blank row is inserted only when the operator agrees; here he does not.
    msgbox::setHandler([](const std::string &, const std::string &, msgbox::Style) { return msgbox::Answer::no; });
    pxEvHistoryRecord blank;
    EXPECT_FALSE(client::WriteHistoryRow(table, old, blank));
    EXPECT_EQ(historyRows(history / "hi010198.db"),
              (std::map<std::string, std::string>{{key(kDay1 + 1, "0000001"), "old"}}));
    // The caller has already opened a run of changes here. The failed replace must undo only its
    // own part, so that EndChanges still succeeds and the old row is still in the table.
    ASSERT_TRUE(table.BeginChanges());
    EXPECT_FALSE(client::WriteHistoryRow(table, old, blank)) << "inside a run of changes as well";
    ASSERT_TRUE(table.EndChanges());
    msgbox::setHandler({});
    EXPECT_EQ(historyRows(history / "hi010198.db").size(), 1u);

    // A copy keeps the trigger time and handle, so the new row takes the same key and can only go
    // in once the old one is out.
    pxEvHistoryRecord newer = old;
    newer.SetText("hisState", "newer");
    EXPECT_TRUE(client::WriteHistoryRow(table, old, newer));
    EXPECT_EQ(historyRows(history / "hi010198.db").begin()->second, "newer");
    EXPECT_FALSE(client::WriteHistoryRow(table, newer, newer)) << "the same row twice only inserts: the key is there";
}
