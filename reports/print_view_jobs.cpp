// Print and preview jobs of a report view: the print dialog, the sheets, the preview window.
#include "platform/ui/print_dialogs.h"
#include "reports/print_view.h"
#include "reports/report_app_state.h"
#include "reports/report_texts.h"

#include <algorithm>

namespace orvessa::reports {

unsigned CPrintInfo::GetFromPage() const {
    const unsigned asked = m_pOutput && m_pOutput->fromPage > 0 ? static_cast<unsigned>(m_pOutput->fromPage) : 1;
    return std::max(asked, m_nMinPage);
}

unsigned CPrintInfo::GetToPage() const {
    const unsigned asked = m_pOutput && m_pOutput->toPage > 0 ? static_cast<unsigned>(m_pOutput->toPage) : m_nMaxPage;
    return std::min(asked, m_nMaxPage);
}

bool CPrintView::OnPreparePrinting(CPrintInfo *info) {
    ReportApp().m_bPrinting = true;
    if (info->m_bPreview)
        m_bPreview = true;
    UpdateData(true);
    return DoPreparePrinting(info);
}

// The print dialog for a print job; a preview asks nothing here.
bool CPrintView::DoPreparePrinting(CPrintInfo *info) {
    if (info->m_bPreview)
        return true;
    ui::PrintDialogRequest request;
    request.documentName = m_strTitle;
    request.printer = ReportApp().m_printDevice;
    request.maxPage = static_cast<int>(info->m_nMaxPage);
    info->m_pOutput = ui::runPrintDialog(this, request);
    return info->m_pOutput != nullptr;
}

void CPrintView::RunPrintJob() {
    CPrintInfo info;
    if (!OnPreparePrinting(&info)) {
        EndJobUnprinted();
        return;
    }
    ui::PrintOutput &output = *info.m_pOutput;
    ui::PageDevice &dc = output.device();
    OnBeginPrinting(&dc, &info);
    std::string why;
    bool printed = !m_pStore || !m_pStore->Failed();
    if (!printed)
        why = StoreTrouble();
    printed = printed && PrintPages(info, output, why);
    if (printed && !output.finish()) {
        printed = false;
        why = "cannot finish printing to " + output.describe();
    }
    if (!printed)
        output.abort();
    OnEndPrinting(&dc, &info);
    if (!printed)
        ShowReportMessage(texts::kPrintFailed + why);
}

// The asked pages that the report has, each on a sheet of its own; false when a sheet could
// not be started or the report's lines could not be read back.
bool CPrintView::PrintPages(CPrintInfo &info, ui::PrintOutput &output, std::string &why) {
    ui::PageDevice &dc = output.device();
    for (unsigned page = info.GetFromPage(); page <= info.GetToPage(); ++page) {
        info.m_nCurPage = page;
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        if (!output.newSheet()) {
            why = "cannot print to " + output.describe();
            return false;
        }
        OnPrint(&dc, &info);
        if (m_pStore && m_pStore->Failed()) {
            why = StoreTrouble();
            return false;
        }
    }
    return true;
}

// The preview lays the report out for its printer before it opens, and again when the paper
// or its orientation changes in the window.
void CPrintView::RunPreviewJob() {
    CPrintInfo info;
    info.m_bPreview = true;
    if (!OnPreparePrinting(&info)) {
        EndJobUnprinted();
        return;
    }
    ui::PageGeometry laidOutFor;
    bool trouble = false;
    ui::PreviewRequest request;
    request.title = m_strTitle;
    request.printer = ReportApp().m_printDevice;
    request.printEnabled = OnUpdateFilePrint();
    request.prepare = [&](ui::PrintOutput &output) {
        LayOutFor(output.device(), info);
        laidOutFor = output.device().geometry();
        trouble = m_pStore && m_pStore->Failed();
        return !trouble;
    };
    request.paint = [&](ui::PrintOutput &output) {
        const ui::PageGeometry now = output.device().geometry();
        if (now.widthPx != laidOutFor.widthPx || now.heightPx != laidOutFor.heightPx) {
            LayOutFor(output.device(), info);
            laidOutFor = now;
        }
        std::string why;
        trouble = !PrintPages(info, output, why) || trouble;
    };
    const ui::PreviewResult result = ui::runPrintPreview(this, request);
    OnEndPrinting(nullptr, &info);
    if (trouble) {
        ShowReportMessage(texts::kPrintFailed + StoreTrouble());
        return;
    }
    if (result == ui::PreviewResult::PrintAsked)
        PrintReport();
}

void CPrintView::LayOutFor(ui::PageDevice &dc, CPrintInfo &info) {
    info.m_nMaxPage = 0xFFFF;
    OnBeginPrinting(&dc, &info);
}

} // namespace orvessa::reports
