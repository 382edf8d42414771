// CReportApp: construction, start-up, the settings it reads and shut-down.
#include "reports/app/report_app.h"

#include "common/names.h"
#include "common/pxmanager.h"
#include "platform/ini/ini.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_ids.h"
#include "reports/app/report_tables.h"
#include "reports/wait_cursor.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>

namespace orvessa::reports {

namespace {

constexpr const char *kApplicationName = "ReportMan";
constexpr const char *kSection = "Report Manager";
constexpr std::size_t kFolderBuffer = 129;

// Not an owner: the constructor sets it, the destructor clears it, and Current() returns null
// outside that span.
CReportApp *runningApp = nullptr;

std::string Folder(const char *key) { return ini::profileString("Commander", key, "", kFolderBuffer); }

} // namespace

// Defined with the reports that are built.
void RegisterReportWindows(CReportApp &app);

CReportApp::CReportApp(int &argc, char **argv)
    : DDEApplication(kApplicationName), ui::Application(argc, argv, kApplicationName) {
    runningApp = this;
    InstallReportApp(this);
    // Joins the arguments with single spaces. "A" and "smith" become "A smith": InitInstance hands
    // the first character to ReportByCode, and LogonAtStart takes the user id from the third
    // character on, "smith".
    for (int i = 1; i < argc; ++i)
        m_strCmdLine += (i > 1 ? " " : "") + std::string(argv[i]);
    // These two are read ahead of ReadSettings because StartTableAccess needs usingSql before the
    // other settings are loaded.
    m_settings.debug = ini::profileFlag("Commander", "Debug");
    m_settings.usingSql = ini::profileFlag("SQL", "UsingSql");
    // No templates exist yet, so SetReportWindows only stores the windows at this point and
    // CreateTemplates picks them up later.
    RegisterReportWindows(*this);
}

// The windows go first (their views hold tables), then the placement is stored, then the
// table layer.
CReportApp::~CReportApp() {
    setMainWindow(nullptr);
    m_pMainWnd = nullptr;
    // Without this test a start that failed before ReadSettings would overwrite the stored
    // placement with the defaults. The two arrays are paired by index.
    if (m_bSettingsRead) {
        const int values[] = {m_placement.show, m_placement.x, m_placement.y, m_placement.w, m_placement.h};
        const char *keys[] = {"Show", "X", "Y", "W", "H"};
        for (int i = 0; i < 5; ++i)
            ini::writeProfileString(kSection, keys[i], std::to_string(values[i]));
    }
    m_templates = {};
    // Errors are ignored here; a folder that stays behind can be removed by
    // RemoveLeftoverArchiveFolders in a later run, once this process has gone.
    if (!m_strExtractedFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_strExtractedFolder, ec);
    }
    m_pManager.reset();
    StopTableAccess();
    InstallReportApp(nullptr);
    if (runningApp == this)
        runningApp = nullptr;
}

CReportApp *CReportApp::Current() { return runningApp; }

// Null when there is no main window or it is of another type, so callers test the result.
CMainFrame *CReportApp::MainFrame() const { return qobject_cast<CMainFrame *>(mainWindow()); }

int CReportApp::Run() {
    // A signal during the start-up logon cancels it; later, the frame closes once a report
    // job has ended, as for a station's close message.
    closeOnTerminationSignals();
    if (!InitInstance()) {
        // A failed logon comes after the frame has been registered, so the class entry must be
        // emptied on this path too.
        ExitInstance();
        return 1;
    }
    QApplication::exec();
    ExitInstance();
    return 0;
}

// The order matters: the settings supply the placement for the frame and the folder of the
// operator table, the templates must exist before the frame hosts them, and the logon uses the
// frame as its dialog's parent. On false, whatever was built so far is left to ExitInstance and
// the destructor.
bool CReportApp::InitInstance() {
    m_pOperator = pxOperatorRecord();
    m_nLogonError = 0;
    m_bPrinting = false;
    InitializeDDE();
    {
        WaitCursor wait;
        m_pManager = StartTableAccess(m_settings.usingSql);
    }
    if (!m_pManager) {
        std::fprintf(stderr, "kindrel: the database cannot be reached\n");
        return false;
    }
    ReadSettings();
    RemoveLeftoverArchiveFolders();
    CreateTemplates();
    if (!CreateMainFrame()) {
        std::fprintf(stderr, "kindrel: the main window cannot be made\n");
        return false;
    }
    LoadPrintDevice();
    if (!LogonAtStart())
        return false;
    // Reached only with an operator logged on. A command line of just "A" is too short to hold a
    // user id, so the Logon dialog asks for one, yet its code is still looked up here.
    if (const auto report = m_strCmdLine.empty() ? std::nullopt : ReportByCode(m_strCmdLine[0]))
        OpenReport(*report);
    UpdateCommands();
    return true;
}

// Only the instance that wrote the window class empties it: a second one that could not
// start leaves the running one findable.
void CReportApp::ExitInstance() {
    if (m_bClassWritten)
        ini::writeProfileString(kSection, IniVocabulary[IV_ClassName], "");
    // A second call then leaves the entry alone.
    m_bClassWritten = false;
}

void CReportApp::ReadSettings() {
    m_settings.paradoxDebug = ini::profileInt(kSection, "ParadoxDebug", 0);
    m_settings.paradoxTrace = ini::profileInt(kSection, "ParadoxTrace", 0);
    m_settings.dataBaseDir = Folder("DataBaseDir");
    m_settings.historyDir = Folder("HistoryDir");
    m_settings.archiveDir = Folder("ArchiveDir");
    // Starts at the live database; OnArchive switches it to the extracted folder and back.
    m_settings.currentDatabaseDir = m_settings.dataBaseDir;
    m_placement.show = ini::profileInt(kSection, "Show", 9);
    m_placement.x = ini::profileInt(kSection, "X", 0);
    m_placement.y = ini::profileInt(kSection, "Y", 0);
    m_placement.w = ini::profileInt(kSection, "W", 600);
    m_placement.h = ini::profileInt(kSection, "H", 400);
    // From here on the destructor may store the placement.
    m_bSettingsRead = true;
}

void CReportApp::CreateTemplates() {
    for (int i = 0; i < kReportCount; ++i)
        m_templates[static_cast<std::size_t>(i)] =
            std::make_unique<CReportDocTemplate>(IDR_REPORTTYPE, m_windows[static_cast<std::size_t>(i)]);
}

// An index out of range throws at the at() call, before the unchecked accesses below. A template
// that already exists is rebuilt with the new windows and, having no host yet, is given the frame
// again.
void CReportApp::SetReportWindows(int report, ReportWindows windows) {
    const auto i = static_cast<std::size_t>(report);
    m_windows.at(i) = std::move(windows);
    if (m_templates[i]) {
        m_templates[i] = std::make_unique<CReportDocTemplate>(IDR_REPORTTYPE, m_windows[i]);
        if (CMainFrame *frame = MainFrame())
            m_templates[i]->SetHost([frame](CRptChildFrame *f) { frame->AddReportFrame(f); });
    }
}

bool CReportApp::CreateMainFrame() {
    auto *frame = new CMainFrame(*this);
    setMainWindow(frame);
    m_pMainWnd = frame;
    // OnCreate runs only when the frame could be registered.
    if (!frame->PreCreateWindow(m_placement) || frame->OnCreate() != 0)
        return false;
    m_bClassWritten = true;
    // The host callbacks keep a plain pointer to the frame, so no template may open a report once
    // the frame is gone.
    for (auto &t : m_templates)
        t->SetHost([frame](CRptChildFrame *f) { frame->AddReportFrame(f); });
    frame->ShowWithCommand(m_placement.show);
    return true;
}

} // namespace orvessa::reports
