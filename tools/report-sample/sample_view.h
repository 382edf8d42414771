#pragma once
// "Sample Report": a report view on the view base over rows handed to it, for the base's tests
// and screenshots. Criteria: a name pattern (edit 43) and a number range (edit 44). A report
// line is name, number, then any note lines; it prints as "Name: " and "Number: " on one line
// and each note on a line of its own, then a blank line. The build takes rows until its slice
// is used up, so a long build stays live.
#include "reports/print_view.h"

#include <functional>
#include <string>
#include <vector>

namespace orvessa::reports {

struct SampleRow {
    std::string name;
    std::string number;
    std::vector<std::string> notes;
};

class CSampleView : public CPrintView {
    Q_OBJECT
public:
    static constexpr int kFormId = 9100;
    static constexpr int kNameEdit = 43;
    static constexpr int kNumberEdit = 44;
    static constexpr const char *kTitle = "Sample Report";

    CSampleView(QWidget *parent, std::vector<SampleRow> rows);

    bool BeginReport() override;
    int BuildStep(bool first) override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;

    // What the tests look at.
    std::function<void(bool first)> onBuildStep;
    int buildSteps = 0;
    int firstSteps = 0;
    int countedLines = 0;    // PrintReportLine calls of pagination passes
    int maxRowsPerStep = 0;  // 0: as many as a slice takes
    int LinesPerPage() const { return m_nLinesPerPage; }
    int CharsPerLine() const { return m_nCharsPerLine; }
    int LineHeight() const { return m_nLineHeight; }
    int CharWidth() const { return m_nCharWidth; }
    int LastPage() const { return m_nLastPage; }
    const std::vector<std::size_t> &PageStarts() const { return m_pageStarts; }
    const std::string &FaceName() const { return m_szFaceName; }
    int FontSize() const { return m_nFontSize; }
    unsigned FontType() const { return m_nFontType; }
    std::size_t RowsRead() const { return m_nNextRow; }

private:
    static ui::DialogResource Form();

    std::vector<SampleRow> m_rows;
    std::size_t m_nNextRow = 0;
    std::string m_strName;
    std::string m_strNumber;
};

} // namespace orvessa::reports
