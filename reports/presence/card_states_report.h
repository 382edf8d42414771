#pragma once
// The Card States report (code 3, "Card States Report"): for each card, whether its last valid
// access in the period was an entry ("In") or an exit ("Out"), with its time; with "All" every
// card of the card table (or of the chosen card group), a card without a counted event reading
// "Undefined". Narrowed by name, card range, card group and a door group (which narrows the
// history rows, not the card walk), sorted by number or name; the sort buttons re-sort a built
// report.
#include "reports/app/report_frame.h"
#include "reports/presence/card_presence.h"

namespace orvessa::reports {

inline constexpr const char *kCardStatesTitle = "Card States Report";

class CCardStatesFrame : public CRptChildFrame {
    Q_OBJECT
public:
    CCardStatesFrame() : CRptChildFrame(kCardStatesTitle) {}
};

class CCardStateView : public CCardPresenceView {
    Q_OBJECT
public:
    static constexpr int kFormId = 135;
    static constexpr int kDoorGroupList = 50;
    static constexpr int kInBox = 71;
    static constexpr int kOutBox = 72;
    static constexpr int kAllBox = 73;

    CCardStateView(QWidget *parent, const char *folder, const char *historyFolder = nullptr,
                   const char *archiveFolder = nullptr);
    ~CCardStateView() override;

    void OnInitialUpdate() override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;
    void PrepareReport(ui::PageDevice *dc, CPrintInfo *info) override;
    bool BeginReport() override;
    void ClearReport() override;
    int BuildStep(bool first) override;

    // Keeps the four switches in the report's section.
    void OnDestroy();
    static ui::DialogResource Form();

protected:
    void TakeRow(const pxEvHistoryRecord &row) override;

private:
    void OnStatusBox(int id);
    void OnSortBy(int column);
    void OutputSeen();
    void WalkCards();
    void AddCardLine(const pxCardRecord &card);

    std::unique_ptr<pxCard> m_pCards;
    CardPresenceList m_pCardStates;
    DoorGroup m_doors;
    bool m_bDoorGroupFilter = false;
    bool m_bIn = true;
    bool m_bOut = true;
    bool m_bAll = false;
    std::string m_strDoorGroup = "<all>";
    bool m_bDestroyed = false;
};

} // namespace orvessa::reports

namespace orvessa::reports {
class CReportApp;
// The windows of the Card States and Card Difference reports.
void RegisterPresenceReportWindows(CReportApp &app);
} // namespace orvessa::reports
