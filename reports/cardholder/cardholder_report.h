#pragma once
// The Cardholder report (code 1, "Cardholder Report"): the cards of the card table with
// number and name, optionally the keypad PIN, the limited-use period and misc fields (those
// need privilege bit 0x40), narrowed by name, number range, card group, status and one misc
// field, sorted by number or name, and with the card group report option printed in sections
// under "CARD GROUP: " headings.
//
// A report line is the number, the name, then the PIN (when shown), the period (when shown)
// and the value of each misc column in field order. The build is three steps: setup, the walk
// (which yields every slice, so the window stays live), the sort. The sort buttons re-sort a
// built report without building it again.
#include "common/pxtables/pxtables.h"
#include "platform/ui/transfer.h"
#include "reports/app/report_frame.h"
#include "reports/cards/card_fields.h"
#include "reports/cards/card_sort_view.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::reports {

inline constexpr const char *kCardholderReportTitle = "Cardholder Report";

class CCardholderFrame : public CRptChildFrame {
    Q_OBJECT
public:
    CCardholderFrame() : CRptChildFrame(kCardholderReportTitle) {}
};

class CCardView : public CCardSortView {
    Q_OBJECT
public:
    // Form 115 and its controls.
    static constexpr int kFormId = 115;
    static constexpr int kNameEdit = 43;
    static constexpr int kCardRangeEdit = 44;
    static constexpr int kCardGroupList = 45;
    static constexpr int kMiscFieldLabel = 60;
    static constexpr int kMiscFieldList = 68;
    static constexpr int kMiscRangeLabel = 59;
    static constexpr int kMiscRangeEdit = 66;
    static constexpr int kActiveBox = 32;
    static constexpr int kLostBox = 35;
    static constexpr int kSuspendedBox = 41;
    static constexpr int kInactiveBox = 183;
    static constexpr int kByNumberButton = 178;
    static constexpr int kByNameButton = 179;
    static constexpr int kGroupReportBox = 52;
    static constexpr int kPinBox = 171;
    static constexpr int kLimitedUseBox = 172;
    static constexpr int kMiscColumnsLabel = 174;
    static constexpr int kMiscColumnsList = 173;
    static constexpr int kCardRangeLimit = 40;
    // Privilege bit of the misc fields.
    static constexpr long kPrivilegeMisc = 0x40;
    static constexpr int kChunkLines = 25;

    // The card tables of the folder given (null: the database folder).
    CCardView(QWidget *parent, const char *folder);
    // Writes the settings back.
    ~CCardView() override;

    void OnInitialUpdate() override;
    const CStringArray *GetReportLine(CReportStore *store, int index) override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;
    void PrepareReport(ui::PageDevice *dc, CPrintInfo *info) override;
    bool BeginReport() override;
    void ClearReport() override;
    int BuildStep(bool first) override;

    static ui::DialogResource Form();

    // What tests and benchmarks look at.
    int LinesPerPage() const { return m_nLinesPerPage; }
    int LinesPerItem() const { return m_nLinesPerItem; }
    bool TwoMiscPerLine() const { return m_bTwoMiscPerLine; }
    const std::vector<std::string> &GroupNames() const { return m_pGroupNames; }
    const std::vector<std::size_t> &GroupStarts() const { return m_pGroupStarts; }
    // The store's lines a chunk (25; benchmarks try others).
    void SetChunkLines(int lines) { m_nChunkLines = lines; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The form.
    void BindControls();
    void FillLists();
    void ReadCriteria();
    void ApplyMiscRight();
    void OnMiscFieldChanged();
    void OnMiscColumnsChanged();
    void OnSortBy(int column);
    void ReadSettings();
    void WriteSettings() const;
    bool HasMiscRight() const;
    // The build.
    void OpenTables();
    void EndWalk();
    int WalkSlice();
    bool NextWalkRow(bool first);
    void TakeRow();
    bool StatusPasses(const pxCardRecord &card) const;
    bool MiscPasses(const pxMiscRecord *misc) const;
    void AddLine(const pxCardRecord &card, const pxMiscRecord *misc);
    void SortReport();
    // Printing.
    void PrintItem(ui::PageDevice *dc, int line, const CStringArray &item);
    void PrintMisc(ui::PageDevice *dc, int line, const CStringArray &item, std::size_t first);
    bool LongForm() const { return m_bMiscNeeded || m_bShowPIN || m_bShowLtdUse; }
    int SectionAt(int position) const;

    std::unique_ptr<pxCard> m_pCards;
    std::unique_ptr<pxCardGroupName> m_pCardGroupNames;
    std::unique_ptr<pxMisc> m_pMisc;
    std::unique_ptr<pxCardGroups> m_pCardGroups;

    std::vector<std::string> m_pGroupNames;
    std::vector<std::size_t> m_pGroupStarts;
    bool m_bMiscNeeded = false;
    int m_nPhase = 1;
    bool m_bHaveLines = false;

    // Criteria.
    bool m_bActive = true;
    std::string m_strCardRange;
    std::string m_strCardGroup = "<all>";
    bool m_bLost = true;
    std::string m_strMiscField = "<none>";
    std::string m_strMiscRange;
    std::string m_strName;
    bool m_bSuspended = true;
    bool m_bGroupReport = false;
    int m_nSortBy = 0;
    bool m_bShowLtdUse = false;
    bool m_bShowPIN = false;
    bool m_bInactive = true;

    MiscLabels m_strMiscLabel;
    MiscLabels m_strMiscHeading;
    std::array<bool, kMiscFieldCount> m_bShowMisc{};
    int m_nKPIndex = 0;
    int m_nLinesPerItem = 1;
    bool m_bTwoMiscPerLine = true;

    // The build's own: the misc columns (1-based fields) and whether the misc filter is on,
    // the walk's place and the section of its row.
    std::vector<int> m_miscColumns;
    bool m_bMiscFilter = false;
    bool m_bSections = false; // in card group sections: the box, or a card group chosen
    bool m_bWalking = false;
    bool m_bCardsOpen = false;
    bool m_bMiscOpen = false;
    pxCardRecord m_walkCard;
    pxCardGroupsRecord m_walkMember;
    pxConditions m_walkConditions;
    std::string m_strLastSection;
    bool m_bHaveSection = false;
    int m_nChunkLines = kChunkLines;
};

} // namespace orvessa::reports
