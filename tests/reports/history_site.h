#pragma once
// A site with daily history and comment tables (table files or the SQL server) for the tests of
// the history reports: events of given days, put in row by row or as one run of changes, and the
// archiving pass that moves whole days into the archive folder.
#include "client/archive/tarchive.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/timedate.h"
#include "tests/reports/configuration_site.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace orvessa::reports::test {

// timedate seconds of a local date and time.
inline timedate::Seconds At(int day, int hour = 0, int minute = 0, int second = 0) {
    return (timedate::DateToDayNumber({2024, 5, day}) - timedate::kDayNumber1970) * timedate::kSecondsPerDay +
           timedate::kOffset + hour * 3600 + minute * 60 + second;
}

struct Event {
    timedate::Seconds at;
    std::string handle{}, net{}, apm{}, state{}, anc{};
    std::string op{};      // the acknowledging operator
    bool acked = false;    // a non-zero acknowledge time stamp
    std::string comment{}; // with the comment mark when not empty
    std::string point{}, card{};
    std::string holder{}, entryExit{}; // the cardholder's name; 'E', 'X' or empty
};

inline std::string DateTimeText(timedate::Seconds at) {
    char text[32];
    return timedate(at).Format(text, sizeof text, "%m/%d/%Y %H:%M:%S");
}

class EventSite : public ConfigurationSite {
public:
    explicit EventSite(Engine engine, const std::string &moreIni = "")
        : ConfigurationSite(engine, "HistoryDir=C:\\History\nArchiveDir=C:\\Archive\n" + moreIni) {
        std::filesystem::create_directories(Root() / "c" / "History");
        std::filesystem::create_directories(Root() / "c" / "Archive");
        std::filesystem::create_directories(tmp);
        const char *old = std::getenv("TMPDIR");
        hadTmp = old != nullptr;
        oldTmp = old ? old : "";
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    ~EventSite() {
        if (hadTmp)
            setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // Rows of one day in one run of changes.
    void AddDayOfEvents(const std::vector<Event> &events) {
        pxEvHistory table(events.front().at);
        table.Create();
        ASSERT_TRUE(table.BeginChanges());
        for (const Event &e : events) {
            pxEvHistoryRecord row = Row(e);
            ASSERT_TRUE(table.Insert(row));
        }
        ASSERT_TRUE(table.EndChanges());
    }

    static pxEvHistoryRecord Row(const Event &e) {
        pxEvHistoryRecord row;
        row.SetText("hisTimeStampTrig", std::to_string(e.at));
        row.SetText("hisEHandle", e.handle);
        row.SetText("hisDateTimeTrig", DateTimeText(e.at));
        row.SetText("hisNet", e.net);
        row.SetText("hisApm", e.apm);
        row.SetText("hisPoint", e.point);
        row.SetText("hisState", e.state);
        row.SetText("hisAncData", e.anc);
        row.SetText("hisCard", e.card);
        row.SetText("hisCardHolder", e.holder);
        row.SetText("hisEntryExit", e.entryExit);
        row.SetText("hisTimeStampAck", e.acked ? std::to_string(e.at + 30) : "0");
        row.SetText("hisDateTimeAck", e.acked ? DateTimeText(e.at + 30) : "");
        row.SetText("hisOpAck", e.op);
        row.SetText("hisComment", e.comment.empty() ? "N" : "Y");
        return row;
    }

    void AddEvents(const std::vector<Event> &events) {
        for (const Event &e : events) {
            pxEvHistory table(e.at);
            if (made.insert(table.TableName()).second)
                table.Create();
            pxEvHistoryRecord row = Row(e);
            ASSERT_TRUE(table.Insert(row)) << e.anc;
            if (e.comment.empty())
                continue;
            pxEvComment comments(e.at);
            if (made.insert(comments.TableName()).second)
                comments.Create();
            pxEvCommentRecord c;
            c.SetText("commTimeStampTrig", std::to_string(e.at));
            c.SetText("commEHandle", e.handle);
            c.SetText("commCommentText", e.comment);
            ASSERT_TRUE(comments.Insert(c));
        }
    }

    // One archiving pass of the history folder, as the archiving run makes it.
    void Archive(bool keep) {
        client::TArchive archiver;
        archiver.ListHistoryFiles(History().string());
        ASSERT_TRUE(archiver.First());
        archiver.SetComment(keep ? "N" : "Y", true);
        do {
            ASSERT_TRUE(archiver.ArchiveHistoryDay(History().string(), ArchiveFolder().string())) << archiver.ErrorText();
            if (!keep)
                archiver.DeleteHistoryDay();
        } while (archiver.Next());
    }

    std::filesystem::path History() const { return Root() / "c" / "History"; }
    // The copies of archived days under the temporary folder.
    int Copies() const {
        int n = 0;
        for (const auto &e : std::filesystem::directory_iterator(tmp))
            n += e.path().filename().string().rfind("kindrel-history-", 0) == 0;
        return n;
    }
    std::filesystem::path ArchiveFolder() const { return Root() / "c" / "Archive"; }

    std::filesystem::path tmp = Root() / "tmp";
    std::set<std::string> made;
    std::string oldTmp;
    bool hadTmp = false;
};

} // namespace orvessa::reports::test
