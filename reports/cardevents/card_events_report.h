#pragma once
// The Card Events report (code 6, "Card Events Report"): every history event of a period that
// names a card, in history order, narrowed by cardholder name (edit 43), card range (44),
// network (combo box 36), door (28), event type (42, the card event words) and whether the event
// was acknowledged (check boxes 30 and 31, kept in the report's section). The period is given by
// four date and time pickers (190-193) and runs from the first second of the start minute to the
// last second of the end minute.
//
// A report line is the trigger time, card, cardholder, network, APM, door, entry or exit with the
// event, ancillary text, with "Acknowledged" also the acknowledge time and operator, and last the
// comment. It prints as a block in two columns with the comment word-wrapped beneath.
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "reports/app/report_frame.h"
#include "reports/criteria_match.h"
#include "reports/history/report_period.h"
#include "reports/print_view.h"

#include <memory>
#include <string>
#include <vector>

class pxHistoryRange;
class QDateTimeEdit;

namespace orvessa::reports {

inline constexpr const char *kCardEventsTitle = "Card Events Report";

class CCardEventsFrame : public CRptChildFrame {
    Q_OBJECT
public:
    CCardEventsFrame() : CRptChildFrame(kCardEventsTitle) {}
};

class CCardeventsView : public CPrintView {
    Q_OBJECT
public:
    static constexpr int kFormId = 117;
    static constexpr int kDoorList = 28;
    static constexpr int kAcknowledgedBox = 30;
    static constexpr int kUnacknowledgedBox = 31;
    static constexpr int kNetworkList = 36;
    static constexpr int kEventTypeList = 42;
    static constexpr int kNameEdit = 43;
    static constexpr int kCardRangeEdit = 44;
    static constexpr int kStartDate = 190;
    static constexpr int kStartTime = 191;
    static constexpr int kEndDate = 192;
    static constexpr int kEndTime = 193;

    // The tables of the database folder given (null: the application's), the history of the
    // history and archive folders given (null: the settings').
    CCardeventsView(QWidget *parent, const char *folder, const char *historyFolder = nullptr,
                    const char *archiveFolder = nullptr);
    ~CCardeventsView() override;

    void OnInitialUpdate() override;
    bool BeginReport() override;
    int BuildStep(bool first) override;
    void ClearReport() override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;

    void OnNetworkChanged();
    // Keeps the two switches in the report's section.
    void OnDestroy();

    int LinesPerPage() const { return m_nLinesPerPage; }
    const std::string &TimeRange() const { return m_strTimeRange; }
    pxHistoryRange &History() const { return *m_pHistory; }
    QDateTimeEdit *Picker(int id) const;
    static ui::DialogResource Form();
    // The card event words, in code order, empty ones left out.
    static std::vector<std::string> EventWords();

protected:
    void BuildAbandoned() override;

private:
    void FillDoorList(const std::string &network);
    bool Passes(const pxEvHistoryRecord &row, bool &pastEnd) const;
    void AddLine(const pxEvHistoryRecord &row);
    int CommentLines(const std::string &comment) const;
    timedate PickedTime(int dateId, int timeId, std::string &dateText, std::string &timeText) const;

    std::unique_ptr<pxHistoryRange> m_pHistory;
    std::unique_ptr<pxNetwork> m_pNetwork;
    std::unique_ptr<pxAccessPoint> m_pAccessPoint;
    timedate m_tmStart;
    timedate m_tmEnd;
    std::string m_strTimeRange;
    NumberRange m_timeRange; // m_strTimeRange as read for the build
    NumberRange m_cardRange; // m_strCardRange as read for the build
    std::string m_strEndBound;

    std::string m_strAccessPoint = "<all>";
    bool m_bAcknowledged = true;
    std::string m_strCardRange;
    std::string m_strEndDate;
    std::string m_strEndTime;
    std::string m_strName;
    std::string m_strNetwork = "<all>";
    std::string m_strStartDate;
    std::string m_strStartTime = "00:00";
    bool m_bUnacknowledged = true;
    std::string m_strEventType = "<all>";

    // The build's own: the texts tested on every row, read as the walk begins, the time texts
    // and the event text of the line being made.
    TextPattern m_name;
    TextPattern m_network;
    TextPattern m_accessPoint;
    TextPattern m_eventType;
    HistoryTimes m_times;
    std::string m_strEvent;
    bool m_bBuilding = false;
    bool m_bDestroyed = false;
};

} // namespace orvessa::reports
