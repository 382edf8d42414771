#pragma once
// The Authorized Access report (code 2, "Authorized Access Report"): for every access group,
// the doors and floor groups it opens with their time schedule and its intervals, then the
// cards that hold it, card group by card group and individually, each list sorted by number or
// name with one misc field beside. Narrowed by access group, card group, door or floor group,
// name and card number range.
//
// Lines of the main store ("aa"), kind first: "1" access group; "2" door or floor group and
// schedule; "3" door or floor; "4" interval; "5" card group; "6" number, name, misc value;
// "7" the individual cards. The build is a state machine that returns to the dialog after
// every output step. Each card list is built in a store of its own ("crd", 25 lines a chunk),
// sorted there with the card sort and copied in that order.
//
// The work queue holds typed entries, never marker words among the names, so a door, schedule
// or access group may be called anything. The door and interval headings of a page follow
// from the lines before it as pagination met them, so any page, in any order, prints as
// counted.
#include "common/pxtables/pxtables.h"
#include "reports/app/report_frame.h"
#include "reports/cards/card_fields.h"
#include "reports/cards/card_sort_view.h"

#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace orvessa::reports {

inline constexpr const char *kAccessReportTitle = "Authorized Access Report";
// The frame's and the settings' section.
inline constexpr const char *kAccessReportSection = "Access Report";

class CAccessFrame : public CRptChildFrame {
    Q_OBJECT
public:
    CAccessFrame() : CRptChildFrame(kAccessReportSection) {}
};

class CAccessView : public CCardSortView {
    Q_OBJECT
public:
    static constexpr int kFormId = 116;
    static constexpr int kNameEdit = 43;
    static constexpr int kCardRangeEdit = 44;
    static constexpr int kCardGroupList = 45;
    static constexpr int kAccessGroupList = 26;
    static constexpr int kDoorGroupList = 28;
    static constexpr int kByNumberButton = 178;
    static constexpr int kByNameButton = 179;
    static constexpr int kMiscList = 173;
    static constexpr int kPreviewButton = 217;
    static constexpr int kCardChunkLines = 25;
    // Access groups a slice queues the schedules of.
    static constexpr int kGroupsPerSlice = 4;

    // The tables of the folder given (null: the database folder).
    CAccessView(QWidget *parent, const char *folder);
    ~CAccessView() override;

    void OnInitialUpdate() override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;
    bool BeginReport() override;
    void ClearReport() override;
    int BuildStep(bool first) override;
    void OnBeginPrinting(ui::PageDevice *dc, CPrintInfo *info) override;
    void OnPrint(ui::PageDevice *dc, CPrintInfo *info) override;

    static ui::DialogResource Form();

    // What tests look at.
    int LinesPerPage() const { return m_nLinesPerPage; }
    int State() const { return m_nState; }
    bool SortByName() const { return m_bSortByName; }
    const std::string &DoorGroup() const { return m_strDoorGroup; }
    int MiscField() const { return m_nMiscField; }

private:
    // Entries of the work queue: an access group starts, one of its access schedules, its
    // cards.
    struct GroupStart {
        std::string name;
    };
    struct ScheduleEntry {
        std::string door, schedule;
    };
    struct GroupCards {};
    using QueueEntry = std::variant<GroupStart, ScheduleEntry, GroupCards>;

    // What a page starts with of the lines before it.
    struct PageCarry {
        char lastKind;
        std::string door, schedule;
    };

    // The form.
    void BindControls();
    void ReadSettings();
    void ReadCriteria();
    void FillCardGroupList(const std::vector<std::string> &groups);
    void FillGroupLists();
    void FillDoorList();
    void SelectFirstBeginningWith(int listId, const std::string &text);
    void DoorGroupFollowsList();
    void OnAccessGroupChanged();
    void OnCardGroupChanged();
    void OnDoorGroupChanged();
    void OnMiscChanged();
    void OnSortBy(bool byName);
    void OnPreviewButton();
    // The build.
    void Enter(int state);
    int CollectGroups();
    int QueueSchedules();
    int OutputStep();
    int DoorsStep();
    int IntervalsStep();
    int CardGroupsStep();
    int IndividualCardsStep();
    int EndBuild();
    void NewCardStore();
    bool AddCardLine(const char *kind, const std::string &number);
    void SortCardList();
    void CopyCardList();
    std::string MiscOf(const std::string &number);
    void Store(CStringArray line);
    bool CardStoreFailed();
    void CloseTables();

    // Tables.
    std::unique_ptr<pxCard> m_pCards;
    std::unique_ptr<pxCardGroupName> m_pCardGroupNames;
    std::unique_ptr<pxCardGroups> m_pCardGroups;
    std::unique_ptr<pxAccessGroup> m_pAccessGroups;
    std::unique_ptr<pxAccessSchedule> m_pSchedules;
    std::unique_ptr<pxAccessPoint> m_pDoors;
    std::unique_ptr<pxCardAG> m_pCardAccessGroups;
    std::unique_ptr<pxAGCG> m_pGroupLinks;
    std::unique_ptr<pxMisc> m_pMisc;
    std::unique_ptr<pxPointGroup> m_pPointGroups;
    std::unique_ptr<pxTimeInterval> m_pIntervals;
    bool m_bTablesOpen = false;

    // The build.
    std::deque<std::string> m_lstGroups;
    std::deque<QueueEntry> m_lstQueue;
    std::deque<std::string> m_cardGroups;
    int m_nState = 1;
    bool m_bEntering = true;
    bool m_nCardStep = false; // a sorted card list waits to be copied
    std::string m_strGroup, m_strDoor, m_strSchedule;
    std::unique_ptr<CReportStore> m_pCardStore;
    std::string m_szCardGroup;

    // Printing.
    char m_cLastKind = 0;
    std::vector<PageCarry> m_pageCarry;

    // Criteria and settings.
    int m_nMiscField = 0;
    bool m_bSortByName = false;
    std::string m_strAccessGroup = "<all>";
    std::string m_strDoorGroupText;
    std::string m_strDoorGroup = "<all>";
    std::string m_strCardRange;
    std::string m_strCardGroup = "<all>";
    std::string m_strName;
    MiscLabels m_strMiscLabels;
    int m_nIndentA = 3, m_nIndentB = 6, m_nIndentC = 20, m_nIndentD = 50;
};

} // namespace orvessa::reports
