#include "site.h"

#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/schema/schema.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {

// Where a new site keeps its tables, in the form the settings use.
constexpr const char *defaultDataFolder = "C:\\Orvessa\\Data\\";
constexpr const char *defaultHistoryFolder = "C:\\Orvessa\\History\\";

// Tables made on demand under names of their own, not by the initialisation.
bool MadeOnDemand(std::string_view table) { return table == "apcard" || table == "doorcard" || table == "mulcard"; }

void WriteDefaultSettings(orvessa::ini::IniFile &settings) {
    const bool written = settings.writeString("Commander", "DataBaseDir", defaultDataFolder) &&
                         settings.writeString("Commander", "HistoryDir", defaultHistoryFolder) &&
                         settings.writeString("SQL", "UsingSql", "0");
    if (!written)
        throw std::runtime_error("cannot write " + settings.path().string());
}

// With the site's mode and group: private, or shared with the group the settings name.
void MakeFolder(const std::filesystem::path &folder) {
    if (const std::error_code error = orvessa::filemodes::makeFolders(folder, orvessa::ini::siteAccess()))
        throw std::runtime_error("cannot make " + folder.string() + ": " + error.message());
}

void CountTables(SiteReport &report) {
    for (const auto *table : orvessa::schema::allTables()) {
        if (table->folder != orvessa::schema::Folder::Data || MadeOnDemand(table->name))
            continue;
        if (std::filesystem::exists(report.dataFolder / (std::string(table->name) + ".db")))
            ++report.tables;
        else
            report.missingTables.push_back(table->name);
    }
}

} // namespace

void UseSiteFolder(const std::filesystem::path &folder) {
    setenv("ORVESSA_SITE_ROOT", folder.c_str(), 1);
    setenv("ORVESSA_INI", (folder / "PRAXON32.INI").c_str(), 1);
}

SiteReport MakeSite() {
    SiteReport report;
    report.siteFolder = orvessa::paths::siteRoot();
    report.settingsFile = orvessa::ini::mainIniPath();
    MakeFolder(report.siteFolder);
    MakeFolder(report.settingsFile.parent_path());

    orvessa::ini::IniFile settings(report.settingsFile);
    report.settingsWritten = !std::filesystem::exists(report.settingsFile);
    if (report.settingsWritten)
        WriteDefaultSettings(settings);
    report.settingsAskSql = settings.getInt("SQL", "UsingSql", 0) != 0;
    report.dataFolderSetting = settings.getString("Commander", "DataBaseDir", "C:\\");
    report.historyFolderSetting = settings.getString("Commander", "HistoryDir", "C:\\");
    report.dataFolder = orvessa::paths::hostPath(report.dataFolderSetting);
    report.historyFolder = orvessa::paths::hostPath(report.historyFolderSetting);
    MakeFolder(report.dataFolder);
    MakeFolder(report.historyFolder);

    UsingSql = false; // this tool makes the table files of engine mode
    {
        pxManager manager("Commander");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
    }
    CountTables(report);
    return report;
}

void PrintSiteReport(const SiteReport &report) {
    std::printf("Site folder: %s\n", report.siteFolder.c_str());
    std::printf("Settings:    %s (%s)\n", report.settingsFile.c_str(),
                report.settingsWritten ? "written" : "kept as it was");
    std::printf("Database:    %s = %s (engine mode, %d tables)\n", report.dataFolderSetting.c_str(),
                report.dataFolder.c_str(), report.tables);
    std::printf("History:     %s = %s\n", report.historyFolderSetting.c_str(), report.historyFolder.c_str());
    if (report.settingsAskSql)
        std::printf("Note: the settings choose SQL-server mode ([SQL] UsingSql); the table files were made all the "
                    "same.\n");
    for (const std::string &table : report.missingTables)
        std::fprintf(stderr, "orvessa-site: table \"%s\" is missing after initialisation\n", table.c_str());
}
