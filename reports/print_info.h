#pragma once
// One print job as the view base sees it: preview or print, the page being printed, the pages
// asked for and the output the sheets go to.
#include "platform/ui/print_output.h"

#include <memory>

namespace orvessa::reports {

struct CPrintInfo {
    bool m_bPreview = false;
    // Cleared by OnPrepareDC when the page asked for lies beyond the report.
    bool m_bContinuePrinting = true;
    unsigned m_nCurPage = 1;
    unsigned m_nMinPage = 1;
    unsigned m_nMaxPage = 0xFFFF;
    // The output DoPreparePrinting chose.
    std::unique_ptr<ui::PrintOutput> m_pOutput;

    void SetMaxPage(unsigned page) { m_nMaxPage = page; }
    // The pages to print: those asked for, within 1 .. the maximum.
    unsigned GetFromPage() const;
    unsigned GetToPage() const;
};

} // namespace orvessa::reports
