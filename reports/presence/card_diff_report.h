#pragma once
// The Card Difference report (code 4, "Card Difference Report"): the mustering list. The cards
// whose last valid access through a door of the base door group was an entry that no entry at a
// door of the comparison group followed, narrowed by name, card range and card group, sorted by
// number or name. A door in both groups counts as a base door; an exit through a base door takes
// the card off both lists, an exit at a comparison door only off the comparison list.
//
// The report always reads the current history: a finished print or preview drops the build, and
// "Re-Run Report" builds and previews at once.
#include "reports/app/report_frame.h"
#include "reports/presence/card_presence.h"

namespace orvessa::reports {

inline constexpr const char *kCardDiffTitle = "Card Difference Report";

class CCardDiffFrame : public CRptChildFrame {
    Q_OBJECT
public:
    CCardDiffFrame();
    // The print columns of every card difference view ("Indent_A", "Indent_B").
    static int s_nIndentA;
    static int s_nIndentB;
};

class CCardDiffView : public CCardPresenceView {
    Q_OBJECT
public:
    static constexpr int kFormId = 137;
    static constexpr int kCompareList = 51;
    static constexpr int kBaseList = 184;
    static constexpr int kAllSafeButton = 210;
    static constexpr int kReRunButton = 211;

    CCardDiffView(QWidget *parent, const char *folder, const char *historyFolder = nullptr,
                  const char *archiveFolder = nullptr);
    ~CCardDiffView() override;

    void OnInitialUpdate() override;
    void OnEndPrinting(ui::PageDevice *dc, CPrintInfo *info) override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;
    void PrepareReport(ui::PageDevice *dc, CPrintInfo *info) override;
    bool BeginReport() override;
    void ClearReport() override;
    int BuildStep(bool first) override;

    void OnBaseGroupChanged();
    void OnReRun();
    static ui::DialogResource Form();

protected:
    void TakeRow(const pxEvHistoryRecord &row) override;

private:
    void FillCompareList(const std::string &remembered);
    void Difference();

    CardPresenceList m_pBaseCards;
    CardPresenceList m_pCompareCards;
    DoorGroup m_baseDoors;
    DoorGroup m_compareDoors;
    std::string m_strBaseGroup;
    std::string m_strCompareGroup;
    bool m_bDestroyed = false;
};

} // namespace orvessa::reports
