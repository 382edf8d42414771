#pragma once
// Making a site: its folder, its settings file and its database.
#include <filesystem>
#include <string>
#include <vector>

struct SiteReport {
    std::filesystem::path siteFolder;
    std::filesystem::path settingsFile;
    bool settingsWritten = false;   // false: an existing settings file was kept
    bool settingsAskSql = false;    // the settings choose SQL-server mode: only the operators go there
    std::string dataFolderSetting;  // [Commander] "DataBaseDir" as the settings write it
    std::string historyFolderSetting;
    std::filesystem::path dataFolder; // the same on this host
    std::filesystem::path historyFolder;
    int tables = 0;
    std::string designerSetting;  // [Badge] "Cresmark": the badge designer the card program starts
    bool designerWritten = false; // false: the setting was there and is kept
    std::string overlayDriver;    // SYSTEM.INI [mci] "overlay": the MCI driver of the overlay device
    bool overlayDriverWritten = false;

    std::vector<std::string> missingTables;
};

// The site folder to make: the settings file is PRAXON32.INI in it.
void UseSiteFolder(const std::filesystem::path &folder);

// Makes the folder and settings when missing, creates every missing table and adds the
// missing built-in rows. Throws when a folder cannot be made.
SiteReport MakeSite();

void PrintSiteReport(const SiteReport &report);
