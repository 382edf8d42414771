#pragma once
// A site for the archiver's tests: its own database, history, archive and badge folders, the
// database initialised, and helpers for daily rows and archive contents.
#include "client/archive/tarchive.h"
#include "common/pxmanager.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/timedate.h"
#include "platform/archive/archive.h"
#include "platform/dbengine/dbengine.h"
#include "programs/oskeln/resources/oskeln_resources.h"
#include "tests/support/temp_site.h"
#include "tests/support/zip_tools.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace orvessa::test {

namespace fs = std::filesystem;

// timedate seconds of a local date and time (month 1-12).
inline timedate::Seconds secondsOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return (timedate::DateToDayNumber({year, month - 1, day}) - timedate::kDayNumber1970) * timedate::kSecondsPerDay +
           timedate::kOffset + hour * 3600 + minute * 60 + second;
}

// The day of 1 January 1998, whose tables are "hi010198" and "co010198".
inline const timedate::Seconds kDay1 = secondsOf(1998, 1, 1);
inline const timedate::Seconds kDay2 = secondsOf(1998, 1, 2);

inline std::vector<std::string> folderNames(const fs::path &folder) {
    orvessa::dbengine::shutdown(); // the folder at rest: no table written is left open in write-ahead logging
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(folder, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class ArchiverSite : public ::testing::Test {
public:
    void SetUp() override {
        for (const fs::path &f : {data, history, archives, badge, badge / "layout.~~~"})
            fs::create_directories(f);
        writeIni("");
        RegisterOskelnResources();
        manager = std::make_unique<pxManager>("Commander");
        ConstructGlobalTables();
        InitializeDatabase();
    }
    void TearDown() override {
        timedate::SetClock({});
        DestroyGlobalTables();
        manager.reset();
        dbengine::shutdown();
    }

    // The clock at noon of that day of January 1998; kDay2, the 2nd, is the day the INI file
    // names as "Today", so a run that makes the day tables afresh makes them around it.
    static void clockOnTheStoredDay(int januaryDay = 2) {
        std::tm noon{};
        noon.tm_year = 98;
        noon.tm_mon = 0;
        noon.tm_mday = januaryDay;
        noon.tm_hour = 12;
        noon.tm_isdst = -1;
        const std::time_t at = std::mktime(&noon);
        timedate::SetClock([at] { return at; });
    }

    // extra goes after the [Badge] section, commander into [Commander].
    void writeIni(const std::string &extra, const std::string &badgeEnabled = "Y",
                  const std::string &commander = "") const {
        site.writeIni("[Commander]\nDataBaseDir=" + data.string() + "\nHistoryDir=" + history.string() +
                      "\nToday=" + std::to_string(kDay2) + "\n" + commander + "[Badge]\nEnabled=" + badgeEnabled +
                      "\nFiletype=.pcx\nBadgePath=" + (badge / "layout.lay").string() + "\n" + extra);
    }

    // A history row of the day of `at`, with its comment row when comment is not empty.
    void addHistory(timedate::Seconds at, const std::string &handle, const std::string &state,
                    const std::string &comment = "", const fs::path &folder = {}) const {
        const std::string dir = (folder.empty() ? history : folder).string();
        pxEvHistory table(at, dir.c_str());
        table.Create();
        pxEvHistoryRecord row;
        row.SetText("hisTimeStampTrig", std::to_string(at));
        row.SetText("hisEHandle", handle);
        row.SetText("hisState", state);
        row.SetText("hisComment", comment.empty() ? "N" : "Y");
        table.Delete(row);
        ASSERT_TRUE(table.Insert(row));
        if (!comment.empty()) {
            pxEvComment comments(at, dir.c_str());
            comments.Create();
            pxEvCommentRecord c;
            c.SetText("commTimeStampTrig", std::to_string(at));
            c.SetText("commEHandle", handle);
            c.SetText("commCommentText", comment);
            comments.Delete(c);
            ASSERT_TRUE(comments.Insert(c));
        }
    }

    // "time/handle=state" of every row of a daily history file, in key order.
    static std::map<std::string, std::string> historyRows(const fs::path &file) {
        std::map<std::string, std::string> rows;
        if (!fs::exists(file))
            return rows;
        pxEvHistory table(file.filename().string(), file.parent_path().string().c_str());
        pxEvHistoryRecord row;
        for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
            rows[std::string(row.Text("hisTimeStampTrig")) + "/" + row.Text("hisEHandle")] = row.Text("hisState");
        table.SelectEnd();
        return rows;
    }
    static std::map<std::string, std::string> commentRows(const fs::path &file) {
        std::map<std::string, std::string> rows;
        if (!fs::exists(file))
            return rows;
        pxEvComment table(file.filename().string(), file.parent_path().string().c_str());
        pxEvCommentRecord row;
        for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
            rows[std::string(row.Text("commTimeStampTrig")) + "/" + row.Text("commEHandle")] = row.Text("commCommentText");
        table.SelectEnd();
        return rows;
    }

    // The members of an archive, unpacked into a folder of their own.
    fs::path unpacked(const fs::path &zip) {
        const fs::path into = site.root() / ("unpacked-" + std::to_string(++unpackCount));
        fs::create_directories(into);
        std::vector<archive::Entry> entries;
        EXPECT_TRUE(archive::readDirectory(zip.string(), entries).ok()) << zip;
        std::vector<archive::Extraction> all;
        for (const auto &e : entries)
            all.push_back({e.name, (into / e.name).string()});
        EXPECT_TRUE(archive::extractMembers(zip.string(), all).ok()) << zip;
        return into;
    }
    static std::vector<std::string> memberNames(const fs::path &zip, std::string *comment = nullptr) {
        std::vector<archive::Entry> entries;
        EXPECT_TRUE(archive::readDirectory(zip.string(), entries, comment).ok()) << zip;
        std::vector<std::string> names;
        for (const auto &e : entries)
            names.push_back(e.name);
        return names;
    }
    static void expectZipToolsRead(const fs::path &zip) {
        const auto tested = runTool({"unzip", "-t", zip.string()});
        ASSERT_TRUE(tested);
        EXPECT_EQ(tested->status, 0) << tested->output;
    }

    // One archiving pass of the daily history, as the archiving run makes it.
    bool archiveHistory(bool keep, std::string *error = nullptr) {
        client::TArchive archiver;
        archiver.ListHistoryFiles(history.string());
        bool all = true;
        if (archiver.First()) {
            archiver.SetComment(keep ? "N" : "Y", true);
            do {
                if (!archiver.ArchiveHistoryDay(history.string(), archives.string())) {
                    all = false;
                    if (error)
                        *error = archiver.ErrorText();
                } else if (!keep) {
                    archiver.DeleteHistoryDay();
                }
            } while (archiver.Next());
        }
        return all;
    }

    TempSite site;
    fs::path data = site.root() / "data", history = site.root() / "history", archives = site.root() / "archives",
             badge = site.root() / "badge";
    std::unique_ptr<pxManager> manager;
    int unpackCount = 0;
};

} // namespace orvessa::test
