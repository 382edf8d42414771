// CReportApp: opening and closing reports, the station's open-report message, and the
// commands and their update handlers.
#include "custlib/program_window.h"
#include "platform/ui/help.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_app.h"
#include "reports/app/report_dialogs.h"
#include "reports/app/report_ids.h"
#include "reports/print_view.h"

#include <QApplication>
#include <cstdio>

namespace orvessa::reports {

namespace {
// The index is not checked, so a caller must pass a report number from 0 to kReportCount - 1.
const char *TitleOf(int report) { return kReports[static_cast<std::size_t>(report)].title; }
} // namespace

// Each report has one slot in m_docs, so at most one window. The right is tested before the slot:
// an operator without it can neither open the report nor raise a window that is still open.
void CReportApp::OpenReport(int report) {
    const auto i = static_cast<std::size_t>(report);
    if (!HasReportRight(report, m_nPrivilegeMask))
        return;
    if (CMainDoc *open = m_docs[i]) {
        if (CRptChildFrame *frame = open->GetFrame())
            frame->ActivateFrame();
        std::fprintf(stderr, "kindrel: %s brought forward\n", TitleOf(report));
        return;
    }
    if (!m_templates[i] || !m_templates[i]->Available()) {
        std::fprintf(stderr, "kindrel: the %s is not part of this build yet\n", TitleOf(report));
        return;
    }
    // On failure the template shows its own message and returns null. The slot then stays empty
    // and a later command can try again.
    m_docs[i] = m_templates[i]->OpenDocumentFile(TitleOf(report), false);
    if (m_docs[i])
        std::fprintf(stderr, "kindrel: %s opened\n", TitleOf(report));
    UpdateCommands();
}

// Closes the reports the operator now logged on may not see; closing destroys the window.
void CReportApp::ApplyOperatorRights() {
    for (int report : ReportsClosedFor(m_nPrivilegeMask)) {
        CMainDoc *open = m_docs[static_cast<std::size_t>(report)];
        if (!open)
            continue;
        std::fprintf(stderr, "kindrel: %s closed for the new operator\n", TitleOf(report));
        // The document is a child of its frame and is destroyed with it, so the pointer in the
        // slot is dead after this line and has to be cleared.
        delete open->GetFrame();
        m_docs[static_cast<std::size_t>(report)] = nullptr;
    }
    UpdateCommands();
}

// A report that is already open gives false, so its command is disabled and OnCommand does nothing
// for it. OnShowReport calls OpenReport directly and can therefore bring an open window forward.
bool CReportApp::CanOpenReport(int report) const {
    const auto i = static_cast<std::size_t>(report);
    return HasReportRight(report, m_nPrivilegeMask) && !m_docs[i] && m_templates[i] && m_templates[i]->Available();
}

// Empties the slot so that CanOpenReport allows the report again. A title that matches no report
// changes nothing.
void CReportApp::ReportViewDestroyed(const std::string &title) {
    if (const auto report = ReportByTitle(title))
        m_docs[static_cast<std::size_t>(*report)] = nullptr;
}

// While a report prints the window is only restored.
std::int64_t CReportApp::OnShowReport(std::uint64_t code) {
    // The range is tested on the full 64-bit code, before the cast to char. Otherwise 0x131 would
    // be cut to 0x31, the digit 1, and open a report.
    if (!m_bPrinting && code >= '0' && code <= '9')
        if (const auto report = ReportByCode(static_cast<char>(code)))
            OpenReport(*report);
    // This also runs when the code names no report.
    if (CMainFrame *frame = MainFrame())
        ApplyShowCommand(frame, ShowRestore, true);
    return 0;
}

// True means the id is known, not that anything was done: a command that is not allowed at the
// moment is swallowed. The conditions are tested again here and do not rely on the menu being up
// to date.
bool CReportApp::OnCommand(int id) {
    if (const auto report = ReportByCommand(id)) {
        if (CanOpenReport(*report))
            OpenReport(*report);
        return true;
    }
    switch (id) {
    case ID_FILE_PRINT_SETUP:
        if (CanPrintSetup())
            OnFilePrintSetup();
        return true;
    case ID_ARCHIVE:
        if (CanReportFromArchive())
            OnArchive();
        return true;
    case ID_APP_ABOUT: OnAppAbout(); return true;
    case ID_APP_EXIT:
        if (CMainFrame *frame = MainFrame())
            ui::postMessage(frame, ui::MsgClose);
        return true;
    case ID_HELP_INDEX:
    case ID_HELP_SEARCH:
    case ID_HELP_USING:
    case ID_HELP: OnHelpCommand(id); return true;
    default: return false;
    }
}

void CReportApp::OnAppAbout() {
    CAboutDlg about(MainFrame());
    about.execute();
}

// F1 asks the active window first (a window that shows its own help answers non-zero).
void CReportApp::OnHelpCommand(int id) {
    switch (id) {
    case ID_HELP_SEARCH: ui::showHelp({kHelpFile, ui::HelpCommand::PartialKey, 0, ""}); return;
    case ID_HELP_USING: ui::showHelp({kHelpFile, ui::HelpCommand::HelpOnHelp, 0, {}}); return;
    case ID_HELP:
        if (ui::sendMessage(QApplication::activeWindow(), kHelpRequestMessage) != 0)
            return;
        [[fallthrough]];
    // ID_HELP_INDEX comes straight here, ID_HELP only when the active window answered zero.
    default: ui::showHelp({kHelpFile, ui::HelpCommand::Contents, 0, {}}); return;
    }
}

// Works out each state afresh from the slots, the rights and the active report window, so it can
// be called after any change. Printing needs the view's own consent, while preview and fonts only
// need a view.
void CReportApp::UpdateCommands() {
    CMainFrame *frame = MainFrame();
    if (!frame)
        return;
    for (int i = 0; i < kReportCount; ++i)
        frame->EnableCommand(kReports[static_cast<std::size_t>(i)].commandId, CanOpenReport(i));
    CRptChildFrame *active = frame->ActiveReportFrame();
    CPrintView *view = active ? active->GetView() : nullptr;
    frame->EnableCommand(ID_FILE_PRINT, view && view->OnUpdateFilePrint());
    frame->EnableCommand(ID_FILE_PRINT_PREVIEW, view != nullptr);
    frame->EnableCommand(ID_FORMAT_FONTS, view != nullptr);
    frame->EnableCommand(ID_FILE_PRINT_SETUP, CanPrintSetup());
    frame->EnableCommand(ID_ARCHIVE, CanReportFromArchive());
}

} // namespace orvessa::reports
