#pragma once
// CReportApp: the report manager's application object. Start-up (settings, table access,
// document templates, the main frame, the command line and the operator's logon), the rights
// of the logged-on operator and what they enable, the Reports, Print Setup and Help commands,
// the operator stations' messages (open a report, a new operator, close) and shut-down.
//
// A user id that comes without a password (the command line, the operator-change message) is
// taken only when an operator station vouches for it (station_vouch.h); otherwise the command
// line opens the Logon dialog with the id filled in, and an operator change ends the program.
#include "common/dde/dde_application.h"
#include "common/pxtables/pxtables.h"
#include "platform/ui/application.h"
#include "reports/app/report_frame.h"
#include "reports/app/report_table.h"
#include "reports/report_app_state.h"

#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class pxManager;

namespace orvessa::reports {

class CMainFrame;

// The main window's placement: [Report Manager] "Show", "X", "Y", "W", "H".
struct WindowPlacement {
    int show = 9;
    int x = 0;
    int y = 0;
    int w = 600;
    int h = 400;
};

// Program-wide settings read at start-up.
struct ReportSettings {
    bool debug = false;   // [Commander] "Debug"
    bool usingSql = false; // [SQL] "UsingSql"
    int paradoxDebug = 0; // [Report Manager] "ParadoxDebug"
    int paradoxTrace = 0; // [Report Manager] "ParadoxTrace"
    std::string dataBaseDir, historyDir, archiveDir;
    std::string currentDatabaseDir; // "DataBaseDir", or the folder of an extracted archive
};

class CReportApp : public DDEApplication, public ui::Application, public CReportAppState {
public:
    CReportApp(int &argc, char **argv);
    ~CReportApp() override;
    static CReportApp *Current();

    // InitInstance, then the message loop, then ExitInstance: 0 after a run, 1 when the
    // program did not start (table layer, main window, logon).
    int Run();
    bool InitInstance();
    void ExitInstance();

    // Logon: user id and password, or no password (then a station must vouch for the id).
    // On failure m_nLogonError holds the string resource of the reason.
    bool Logon(const std::string &userId, const char *password);
    // True when the last Logon failed because no station vouched for the id.
    bool LastLogonUnvouched() const { return m_bUnvouched; }
    // The string in a box captioned "Report Manager"; nothing for a string that does not exist.
    void ShowErrorMessage(int stringId);
    std::uint16_t m_nLogonError = 0;

    // Reports.
    void OpenReport(int report);
    void ApplyOperatorRights();
    CMainDoc *OpenDocument(int report) const { return m_docs.at(static_cast<std::size_t>(report)); }
    // The Reports command's update handler: the right, not open, and its windows are there.
    bool CanOpenReport(int report) const;
    void ReportViewDestroyed(const std::string &title) override;
    // A report's windows (its frame and view classes); the built reports register theirs.
    void SetReportWindows(int report, ReportWindows windows);

    // The operator stations' messages, as the main frame receives them.
    std::int64_t OnShowReport(std::uint64_t code);
    std::int64_t OnOperatorChange();
    // A logon or a report job is running: an operator change or a close must wait for it.
    bool IsBusy() const { return m_bLogonRunning || m_bPrinting; }

    // Print Setup.
    void LoadPrintDevice();
    void OnFilePrintSetup();
    bool CanPrintSetup() const { return (m_nPrivilegeMask & kPrivilegePrintSetup) != 0; }

    // Reports from a database archive (the Archive command): its members are extracted into a
    // private folder of this process, which becomes the current database folder; "<none>"
    // returns to "DataBaseDir". The folder goes when another archive or "<none>" is chosen and
    // when the program closes.
    void OnArchive();
    // The tables on the SQL server are read wherever the current folder points: an archive's
    // table files would change only the title there.
    bool CanReportFromArchive() const { return m_bLoggedOn && !m_settings.usingSql; }
    bool ExtractArchive();
    void DeleteExtracted();
    bool m_bArchiveExtracted = false;
    std::string m_szArchive = "<none>"; // the archive last chosen (a full path), or "<none>"
    std::string m_strExtracted;         // the archive whose members are extracted
    const std::string &ExtractedFolder() const { return m_strExtractedFolder; }
    // Removes the archive folders that report managers ended by a crash left behind.
    static void RemoveLeftoverArchiveFolders();

    // The application's commands (Reports, Print Setup, About, Help, Exit); false for others.
    bool OnCommand(int id);
    // Enables the menu items and tool bar buttons as the update handlers say.
    void UpdateCommands();

    const pxOperatorRecord &Operator() const { return m_pOperator; }
    bool IsLoggedOn() const { return m_bLoggedOn; }
    CMainFrame *MainFrame() const;
    const ReportSettings &Settings() const { return m_settings; }
    WindowPlacement &MainPlacement() { return m_placement; }
    const std::string &CommandLine() const { return m_strCmdLine; }
    pxManager *TableManager() const { return m_pManager.get(); }

private:
    void ReadSettings();
    void CreateTemplates();
    bool CreateMainFrame();
    bool LogonAtStart();
    bool RunLogonDialog(const std::string &userId);
    void SetMainTitle();
    void OnAppAbout();
    void OnHelpCommand(int id);
    std::string ReadOperatorMapping() const;
    bool OperatorTableExists(const pxOperator &table) const;

    pxOperatorRecord m_pOperator;
    bool m_bLoggedOn = false;
    bool m_bUnvouched = false;
    bool m_bLogonRunning = false;
    bool m_bSettingsRead = false;
    bool m_bClassWritten = false;
    std::unique_ptr<pxManager> m_pManager;
    std::array<std::unique_ptr<CReportDocTemplate>, kReportCount> m_templates;
    std::array<QPointer<CMainDoc>, kReportCount> m_docs;
    std::array<ReportWindows, kReportCount> m_windows;
    ReportSettings m_settings;
    WindowPlacement m_placement;
    std::string m_strCmdLine;
    std::string m_strTitleText = "Report Manager [Current] - USER: ";
    std::string m_strExtractedFolder;
    std::vector<std::string> m_extractedFiles; // the members' file names in that folder
};

} // namespace orvessa::reports
