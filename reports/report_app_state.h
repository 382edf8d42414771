#pragma once
// What the report views share with the report manager's application object: the printing
// flag, the logged-on operator's privilege mask, the main window the views centre their build
// dialog on, and the printer their jobs start from (Print Setup's choice).
#include "platform/ui/printing.h"

#include <string>

class QWidget;

namespace orvessa::reports {

struct CReportAppState {
    CReportAppState() = default;
    CReportAppState(const CReportAppState &) = default;
    CReportAppState &operator=(const CReportAppState &) = default;
    virtual ~CReportAppState() = default;

    // A report's view is going: the application forgets that the report is open.
    virtual void ReportViewDestroyed(const std::string & /*title*/) {}

    bool m_bPrinting = false;
    long m_nPrivilegeMask = 0;
    QWidget *m_pMainWnd = nullptr;
    ui::PrintTarget m_printDevice;
};

// The program's one: the running application object once it has installed itself, else a
// state of its own (views shown without the application, in tests and tools).
CReportAppState &ReportApp();
// The application object installs itself while it lives; nullptr gives the own state back.
void InstallReportApp(CReportAppState *app);

// Privilege bits of the operator that the view base tests.
inline constexpr long kPrivilegePrint = 0x2000;

// The caption of the report manager's message boxes.
inline constexpr const char *kReportManagerCaption = "Report Manager";

// Shows text in a message box captioned "Report Manager", exclamation icon (also logged).
void ShowReportMessage(const std::string &text);

} // namespace orvessa::reports
