#pragma once
// The base of every report view: a form of search criteria (a dialog resource laid out as the
// report window's client) above a page layout in character cells. It owns what the reports
// share: the report font and the page geometry the printer gives it, the page header,
// pagination (once per job, without drawing), the Print and Print Preview commands, the build
// of the report in timer slices into a CReportStore, and the look of the form. A view supplies
// its criteria form, BeginReport, BuildStep, PrintCriteria and PrintReportLine.
//
// Page starts are size_t, so reports of any length paginate; a report line taller than an
// empty page is printed cut off at the top of a page of its own and pagination goes on; a
// build that was cancelled, could not start its timer or lost a spill file is thrown away with
// a message instead of printing as if complete; a job that ends without printing (a cancelled
// print dialog) clears the application's printing flag.
#include "platform/ui/dialog.h"
#include "platform/ui/page_device.h"
#include "reports/print_info.h"
#include "reports/report_store.h"

#include <QElapsedTimer>
#include <QFont>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::reports {

// The quicksort of SortLines over line positions lo..hi (inclusive), for any compare and swap
// of two positions: the pivot the median of the first, middle and last; not stable. SortLines
// runs it through the virtual hooks; a view whose hooks are final may run it on them directly,
// with the same compares and swaps and so the same order.
template <class Compare, class Swap> void SortPositions(int lo, int hi, Compare &compare, Swap &swap) {
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (compare(lo, mid) == 1)
            swap(lo, mid);
        if (compare(lo, hi) == 1)
            swap(lo, hi);
        if (compare(mid, hi) == 1)
            swap(mid, hi);
        if (hi - lo < 3)
            return;
        const int p = hi - 1;
        swap(mid, p);
        int i = lo, j = p;
        for (;;) {
            for (++i; compare(i, p) != 1 && i < p; ++i) {
            }
            for (--j; compare(j, p) != -1 && j > lo; --j) {
            }
            if (i >= j)
                break;
            swap(i, j);
        }
        swap(i, p);
        // The smaller side by recursion, the larger by the loop: the stack stays shallow.
        if (i - lo < hi - i) {
            SortPositions(lo, i - 1, compare, swap);
            lo = i + 1;
        } else {
            SortPositions(i + 1, hi, compare, swap);
            hi = i - 1;
        }
    }
}

// Command ids of the report windows.
inline constexpr int ID_FILE_PRINT = 0xE107;
inline constexpr int ID_FILE_PRINT_PREVIEW = 0xE109;
inline constexpr int ID_FORMAT_FONTS = 23;

class CPrintView : public ui::Dialog {
    Q_OBJECT
public:
    CPrintView(QWidget *parent, const ui::DialogResource &form);
    ~CPrintView() override;

    // The report protocol: what a view overrides.
    virtual const CStringArray *GetReportLine(CReportStore *store, int index);
    virtual int PrintPageHeader(ui::PageDevice *dc, int page, int flag);
    virtual int PrintCriteria(ui::PageDevice *dc, int line);
    virtual int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item);
    virtual void PrepareReport(ui::PageDevice *dc, CPrintInfo *info);
    virtual void SortLines(int first, int last);
    virtual int CompareLines(int i, int j);
    virtual int CompareByText(int i, int j);
    virtual int CompareByNumber(int i, int j);
    virtual void SwapLines(int i, int j);
    virtual void PrintReport();
    virtual void PreviewReport();
    virtual bool BeginReport();
    virtual void ClearReport();
    virtual int BuildStep(bool first);

    // For the views' printing: 1 when drawn (or only counted, dc null), 0 below the page.
    int PrintText(ui::PageDevice *dc, int line, const std::string &text, int column);
    void DrawRule(ui::PageDevice *dc, int line, int column);
    void ReadFontSettings(const std::string &section);
    void LoadStateName(std::string &text, int code);

    // The view operations of the print framework.
    virtual void OnInitialUpdate();
    virtual bool OnPreparePrinting(CPrintInfo *info);
    virtual void OnBeginPrinting(ui::PageDevice *dc, CPrintInfo *info);
    virtual void OnPrepareDC(ui::PageDevice *dc, CPrintInfo *info);
    virtual void OnPrint(ui::PageDevice *dc, CPrintInfo *info);
    virtual void OnEndPrinting(ui::PageDevice *dc, CPrintInfo *info);

    // Print, Print Preview and Fonts; false for any other command.
    bool Command(int id);
    // The update handler of Print: the operator may print (privilege bit 0x2000).
    bool OnUpdateFilePrint() const;
    void OnFonts();
    // Criteria between the form's controls and the view's variables (the transfer buffer).
    bool UpdateData(bool saveAndValidate = true);

    // For builds with much to do: true once the current BuildStep has run about one slice, so
    // the step returns "more" and the window stays live.
    bool SliceUsedUp() const;
    void BeginSlice(int milliseconds);

    const std::string &GetTitle() const { return m_strTitle; }
    // The page's width in report characters, as the last job laid it out.
    int GetCharsPerLine() const { return m_nCharsPerLine; }
    bool IsBuilt() const { return m_bBuilt; }
    CReportStore *GetStore() const { return m_pStore.get(); }

protected:
    // The framework's handling of the private build-and-print message.
    int OnBuildAndPrint();
    // A build was cancelled or failed and its lines thrown away: what it held open can go.
    virtual void BuildAbandoned() {}
    // The form is not a dialog: Enter and Esc close nothing, and it closes with its report
    // frame.
    void cmOk() override {}
    void cmCancel() override {}
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    std::string m_strTitle;
    std::unique_ptr<CReportStore> m_pStore;
    int m_nCurLine = 0;
    std::vector<std::size_t> m_pageStarts;
    bool m_bPreview = false;
    unsigned m_nFontType = 0;
    int m_nFontSize = 8;
    std::string m_szFaceName = "Courier New";
    std::unique_ptr<QFont> m_pFont;
    int m_nLineHeight = 0;
    int m_nCharWidth = 0;
    int m_nLinesPerPage = 0;
    int m_nCharsPerLine = 0;
    int m_nLastPage = -1;
    bool m_bPreviewRequest = false;
    bool m_bBuilt = false;

private:
    bool DoPreparePrinting(CPrintInfo *info);
    void RunPrintJob();
    void RunPreviewJob();
    bool PrintPages(CPrintInfo &info, ui::PrintOutput &output, std::string &why);
    void LayOutFor(ui::PageDevice &dc, CPrintInfo &info);
    void PrintCutOff(ui::PageDevice *dc, int line, const CStringArray *item);
    bool BuildReport();
    void DiscardBuild(const std::string &message);
    void EndJobUnprinted();
    std::string StoreTrouble() const;
    QFont ReportFont(int dpiY) const;

    int m_nClipLines;
    int m_nSliceMs = 0;
    QElapsedTimer m_slice;
};

} // namespace orvessa::reports
