// What a real archiving run leaves is read back by the programs that take archives: the report
// manager, in a process of its own, reports from the run's database archive (its operators, not
// the live ones), and the restore program, in processes of its own, puts the run's history days
// back into another folder ("All History") and the database archive's tables into a third, each
// table holding exactly what was archived.
#include "tests/client/archive/archiver_fixture.h"
#include "tests/client/events/event_rows.h"
#include "tests/e2e/archive_run.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace orvessa::test {
namespace {

using Rows = std::map<std::string, std::string>;

// A partner program run to its end: its exit code and standard output.
struct Ran {
    int code = -1;
    std::string out;
};
Ran run(const char *program, const QStringList &arguments, const fs::path &temp = {}) {
    QProcess process;
    if (!temp.empty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QString::fromStdString(temp.string()));
        process.setProcessEnvironment(env);
    }
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    Ran ran;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        ran.code = process.exitCode();
    else
        process.kill();
    process.waitForFinished(5000);
    ran.out = process.readAllStandardOutput().toStdString();
    return ran;
}

// The text after "<key> " on the output's line that starts so, "<missing>" without one.
std::string said(const std::string &out, const std::string &key) {
    const std::string start = key + " ";
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        if (out.compare(at, start.size(), start) == 0)
            return out.substr(at + start.size(), end - at - start.size());
        at = end + 1;
    }
    return "<missing>";
}

class ArchiveRestoreTest : public ArchiveRunSite {
protected:
    void SetUp() override {
        ArchiveRunSite::SetUp();
        writeSiteIni("[Report Manager]\nPrintDevice=,," + (root / "printed.pdf").string() + "\nSlice=1\n");
        for (const fs::path &f : {temp, restoredDays, restoredTables})
            fs::create_directories(f);
    }

    // A day of history: three events, the second with an operator's comment.
    void addDay(timedate::Seconds day) {
        pxEvHistory events(day, data.string().c_str());
        events.Create();
        pxEvComment comments(day, data.string().c_str());
        comments.Create();
        for (int i = 1; i <= 3; ++i) {
            pxEvHistoryRecord row;
            row.SetText("hisTimeStampTrig", std::to_string(day + 600 * i));
            row.SetText("hisEHandle", "000000" + std::to_string(i));
            row.SetText("hisState", i == 2 ? "invalid access" : "valid access");
            row.SetText("hisComment", i == 2 ? "Y" : "N");
            ASSERT_TRUE(events.Insert(row));
        }
        pxEvCommentRecord comment;
        comment.SetText("commTimeStampTrig", std::to_string(day + 1200));
        comment.SetText("commEHandle", "0000002");
        comment.SetText("commCommentText", "guard sent");
        ASSERT_TRUE(comments.Insert(comment));
    }
    static std::vector<std::string> operatorIds(const fs::path &folder) {
        pxOperator table(folder.string().c_str());
        pxOperatorRecord row;
        std::vector<std::string> ids;
        for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
            ids.push_back(row.Text("UserId"));
        table.SelectEnd();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::vector<std::string> cards(const fs::path &folder) {
        pxCard table(folder.string().c_str());
        pxCardRecord row;
        std::vector<std::string> out;
        for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
            out.push_back(std::string(row.Text("Number")) + "=" + row.Text("Name"));
        table.SelectEnd();
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> archivesStartingWith(const std::string &prefix) const {
        std::vector<std::string> out;
        for (const std::string &name : folderNames(archives))
            if (name.starts_with(prefix) && name.ends_with(".zip"))
                out.push_back(name);
        return out;
    }

    const fs::path root = site.site.root(), data = site.data(), temp = root / "tmp",
                   restoredDays = root / "restored-days", restoredTables = root / "restored-tables";
};

TEST_F(ArchiveRestoreTest, TheRunsArchivesAreReportedFromAndRestoredWithExactlyTheirRows) {
    site.addOperators({{"op1", "one", 0x1FFFF}, {"arc1", "a", 0x1FFFF}});
    const std::vector<std::pair<timedate::Seconds, std::string>> days = {{kDay1, "010198"}, {kDay2, "010298"}};
    std::vector<Rows> events, comments;
    {
        pxManager manager("Commander");
        addCard(1001, "Ann Archer");
        addCard(1002, "Bo Bishop");
        for (const auto &[day, date] : days) {
            addDay(day);
            events.push_back(ArchiverSite::historyRows(data / ("hi" + date + ".db")));
            comments.push_back(ArchiverSite::commentRows(data / ("co" + date + ".db")));
            ASSERT_EQ(events.back().size(), 3u);
            ASSERT_EQ(comments.back().size(), 1u);
        }
    }
    const std::vector<std::string> archivedIds = {"ADMIN", "arc1", "op1"};
    const std::vector<std::string> archivedCards = {"1001=Ann Archer", "1002=Bo Bishop"};

    archiveFromTheStation(startLoggedOn("ADMIN", "pw"));
    stop();
    const std::vector<std::string> databases = archivesStartingWith("db");
    ASSERT_EQ(databases.size(), 1u) << ::testing::PrintToString(folderNames(archives));
    const std::vector<std::string> made = {databases[0], "hi010198.zip", "hi010298.zip"};
    EXPECT_EQ(folderNames(archives), made);
    for (const char *gone : {"hi010198.db", "hi010298.db", "co010198.db", "co010298.db"})
        EXPECT_FALSE(fs::exists(data / gone)) << gone << " went into its archive";

    // The live tables move on after the run.
    {
        pxManager manager("Commander");
        pxOperator table;
        pxOperatorRecord row;
        row.SetText("UserId", "arc1");
        ASSERT_TRUE(table.Delete(row));
        addCard(1003, "Cy Live");
    }
    site.addOperators({{"live1", "l", 0x1FFFF}});

    // The report manager reads the archive from a private folder, which goes with the program.
    const Ran report = run(KINDREL_ARCHIVE_PARTNER, {"op1", "one", QString::fromStdString(databases[0])}, temp);
    ASSERT_EQ(report.code, 0) << report.out;
    EXPECT_EQ(said(report.out, "lines"), "<none>|" + databases[0]);
    EXPECT_EQ(said(report.out, "title"), "Report Manager [" + databases[0] + "] - USER: op1");
    const fs::path extracted = said(report.out, "folder");
    EXPECT_EQ(extracted.parent_path(), temp);
    EXPECT_EQ(said(report.out, "ids"), "ADMIN|arc1|op1") << "the archived operators, not the live ones";
    EXPECT_FALSE(fs::exists(extracted)) << "the extracted files went with the program";
    EXPECT_EQ(folderNames(archives), made) << "nothing extracted beside the archives";

    // "All History" into another folder: every day the run archived.
    const Ran allHistory = run(RESTORE_PARTNER, {QString::fromStdString(restoredDays.string()), "0", "all-history"});
    ASSERT_EQ(allHistory.code, 0) << allHistory.out;
    EXPECT_EQ(said(allHistory.out, "box"), "Restore All Archives");
    EXPECT_EQ(allHistory.out.find("not restored"), std::string::npos) << allHistory.out;
    // The database archive into a third folder: after the one question, nothing more to ask.
    const Ran tables = run(RESTORE_PARTNER, {QString::fromStdString(restoredTables.string())});
    ASSERT_EQ(tables.code, 0) << tables.out;
    EXPECT_EQ(tables.out.find("overwritten"), std::string::npos) << tables.out;
    EXPECT_EQ(tables.out.find("not restored"), std::string::npos) << tables.out;

    pxManager manager("Commander");
    for (std::size_t i = 0; i < days.size(); ++i) {
        const std::string &date = days[i].second;
        EXPECT_EQ(ArchiverSite::historyRows(restoredDays / ("hi" + date + ".db")), events[i]) << date;
        EXPECT_EQ(ArchiverSite::commentRows(restoredDays / ("co" + date + ".db")), comments[i]) << date;
        EXPECT_FALSE(fs::exists(data / ("hi" + date + ".db"))) << "the live folder is left alone";
    }
    EXPECT_EQ(operatorIds(restoredTables), archivedIds);
    EXPECT_EQ(cards(restoredTables), archivedCards);
    EXPECT_EQ(cards(data).size(), 3u) << "the live tables are left alone";
}

} // namespace
} // namespace orvessa::test
