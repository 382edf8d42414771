#include "site.h"

#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/schema/schema.h"
#include "platform/dbengine/dbengine.h"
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

// The longest [Badge] "Cresmark" the card program reads.
constexpr std::size_t longestDesignerPath = 127;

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

// The badge designer stand-in built with the suite: beside this tool when they are installed
// together, else in the build tree's sibling folder. Empty when neither is there.
std::string DesignerProgram() {
    std::error_code error;
    const std::filesystem::path tool = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path folder = tool.parent_path();
    for (const auto &candidate : {folder / "badgedesigner", folder.parent_path() / "badgedesigner" / "badgedesigner"})
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    return {};
}

// A site's card program starts the suite's badge designer unless the settings name another. The
// setting is a command line, so a path with blanks goes in quotes.
void WriteDesignerSetting(orvessa::ini::IniFile &settings, SiteReport &report) {
    report.designerSetting = settings.getString("Badge", "Cresmark", "", longestDesignerPath + 1);
    if (settings.hasKey("Badge", "Cresmark"))
        return;
    std::string program = DesignerProgram();
    if (program.empty()) {
        std::fprintf(stderr, "orvessa-site: the badge designer program is not found beside this tool\n");
        return;
    }
    if (program.find(' ') != std::string::npos)
        program = "\"" + program + "\"";
    if (program.size() > longestDesignerPath) {
        std::fprintf(stderr, "orvessa-site: the badge designer's path is longer than %zu characters: %s\n",
                     longestDesignerPath, program.c_str());
        return;
    }
    if (!settings.writeString("Badge", "Cresmark", program))
        throw std::runtime_error("cannot write " + settings.path().string());
    report.designerSetting = program;
    report.designerWritten = true;
}

// The site's stations reach the event manager (the suite's stand-in) on this computer unless the
// settings name its server.
void WriteEventManagerServer(orvessa::ini::IniFile &settings) {
    if (settings.hasKey("Network", "ServerName"))
        return;
    if (!settings.writeString("Network", "ServerName", "."))
        throw std::runtime_error("cannot write " + settings.path().string());
}

// The site's overlay device is the video board's MCI driver unless SYSTEM.INI names another.
void WriteOverlayDriver(SiteReport &report) {
    orvessa::ini::IniFile systemIni(report.siteFolder / "SYSTEM.INI");
    report.overlayDriver = systemIni.getString("mci", "overlay", "");
    if (systemIni.hasKey("mci", "overlay"))
        return;
    if (!systemIni.writeString("mci", "overlay", "MCIZOV32"))
        throw std::runtime_error("cannot write " + systemIni.path().string());
    report.overlayDriver = "MCIZOV32";
    report.overlayDriverWritten = true;
}

// A folder setting as the tables will read it. A zero byte would cut the path short where the
// programs read it, so their tables would land elsewhere or nowhere: refused before anything is made.
std::string FolderSetting(const orvessa::ini::IniFile &settings, const char *key) {
    const std::string value = settings.getString("Commander", key, "C:\\");
    const std::size_t zero = value.find('\0');
    if (zero != std::string::npos)
        throw std::runtime_error("[Commander] \"" + std::string(key) + "\" holds a zero byte after \"" +
                                 value.substr(0, zero) + "\" in " + settings.path().string() +
                                 "; nothing was made");
    return value;
}

// A table counts as made when its file opens as a table file.
void CountTables(SiteReport &report) {
    for (const auto *table : orvessa::schema::allTables()) {
        if (table->folder != orvessa::schema::Folder::Data || MadeOnDemand(table->name))
            continue;
        const std::filesystem::path file = report.dataFolder / (std::string(table->name) + ".db");
        orvessa::dbengine::TableProperties properties;
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error) &&
            orvessa::dbengine::tableProperties(file.string(), properties) == orvessa::dbengine::kOk)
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
    report.dataFolderSetting = FolderSetting(settings, "DataBaseDir");
    report.historyFolderSetting = FolderSetting(settings, "HistoryDir");
    WriteDesignerSetting(settings, report);
    WriteEventManagerServer(settings);
    WriteOverlayDriver(report);
    report.settingsAskSql = settings.getInt("SQL", "UsingSql", 0) != 0;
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
        CountTables(report); // the manager's end closes the files the count opened
    }
    return report;
}

void PrintSiteReport(const SiteReport &report) {
    std::printf("Site folder: %s\n", report.siteFolder.c_str());
    std::printf("Settings:    %s (%s)\n", report.settingsFile.c_str(),
                report.settingsWritten ? "written" : "kept as it was");
    std::printf("Database:    %s = %s (engine mode, %d tables)\n", report.dataFolderSetting.c_str(),
                report.dataFolder.c_str(), report.tables);
    std::printf("History:     %s = %s\n", report.historyFolderSetting.c_str(), report.historyFolder.c_str());
    if (!report.designerSetting.empty())
        std::printf("Badges:      designer %s (%s)\n", report.designerSetting.c_str(),
                    report.designerWritten ? "written" : "kept as it was");
    std::printf("MCI:         overlay=%s in SYSTEM.INI (%s)\n", report.overlayDriver.c_str(),
                report.overlayDriverWritten ? "written" : "kept as it was");
    if (report.settingsAskSql)
        std::printf("Note: the settings choose SQL-server mode ([SQL] UsingSql); the table files were made all the "
                    "same.\n");
    for (const std::string &table : report.missingTables)
        std::fprintf(stderr, "orvessa-site: table \"%s\" is missing after initialisation\n", table.c_str());
}
