#pragma once
// A site for the event-manager stand-in: every table with its built-in rows (the responses
// among them), the history in the data folder, and the responses a test adds.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "tests/support/temp_site.h"

#include <filesystem>
#include <string>

namespace orvessa::test {

class EventSite {
public:
    explicit EventSite(const std::string &extraIni = "") {
        std::filesystem::create_directories(site.root() / "data");
        writeIni(extraIni);
        UsingSql = false;
        manager_ = std::make_unique<pxManager>("Commander");
        ConstructGlobalTables();
        InitializeDatabase();
    }
    ~EventSite() { DestroyGlobalTables(); }

    std::string data() const { return (site.root() / "data").string(); }
    void writeIni(const std::string &extra) const {
        site.writeIni("[Commander]\nDataBaseDir=" + data() + "\nHistoryDir=" + data() + "\n" + extra);
    }

    // A response: priority, persistent priority, history and alert switches.
    static void addResponse(const std::string &name, const char *priority, const char *persistent,
                            const char *history, const char *alert) {
        pxException table;
        pxExceptionRecord row;
        row.SetText("Name", name);
        row.SetText("Priority", priority);
        row.SetText("Persistent Priority", persistent);
        row.SetText("Log", "N");
        row.SetText("History", history);
        row.SetText("Alert", alert);
        table.Delete(row);
        table.Insert(row);
    }
    // The alert row of a handle; false when there is none.
    static bool alert(const std::string &handle, pxAlertRecord &row) {
        pxEvAlert table;
        row.SetText("EHandle", handle);
        return table.Find(row);
    }
    // The history row of an event of that trigger time.
    static bool history(timedate::Seconds trigger, const std::string &handle, pxEvHistoryRecord &row) {
        pxEvHistory day(trigger);
        if (!std::filesystem::exists(day.FullPath()))
            return false;
        row.SetText("hisTimeStampTrig", std::to_string(trigger));
        row.SetText("hisEHandle", handle);
        return day.Find(row);
    }
    static bool comment(timedate::Seconds trigger, const std::string &handle, pxEvCommentRecord &row) {
        pxEvComment day(trigger);
        if (!std::filesystem::exists(day.FullPath()))
            return false;
        row.SetText("commTimeStampTrig", std::to_string(trigger));
        row.SetText("commEHandle", handle);
        return day.Find(row);
    }

    TempSite site;

private:
    std::unique_ptr<pxManager> manager_;
};

} // namespace orvessa::test
