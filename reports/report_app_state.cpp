/*
 * Hands out the shared report state through a pointer it does not own, with a static fallback, and
 * sends messages to stderr before showing them.
 */
#include "reports/report_app_state.h"

#include "platform/ui/message_box.h"

#include <QApplication>
#include <cstdio>

namespace orvessa::reports {

namespace {
CReportAppState *installed = nullptr;
} // namespace

CReportAppState &ReportApp() {
    // Created on first use; its values survive while another state is installed.
    static CReportAppState state;
    return installed ? *installed : state;
}

void InstallReportApp(CReportAppState *app) { installed = app; }

void ShowReportMessage(const std::string &text) {
    std::fprintf(stderr, "kindrel: %s\n", text.c_str());
    ui::messageBox(QApplication::activeWindow(), text, kReportManagerCaption, ui::BoxOk | ui::BoxIconExclamation);
}

} // namespace orvessa::reports
