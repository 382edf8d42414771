#pragma once
// The Point Events report (code 7, "Point Events Report"): the history events of a period that
// name no card (doors, input and output points), in history order, narrowed by network (combo
// box 36), point group (38), point name (37), point state (40), point type (check boxes 29 door,
// 34 input, 39 output) and whether the event was acknowledged (30, 31). The switches are kept in
// the report's section. An event whose point is no longer in the point table is left out.
//
// A report line is the event time, network, APM, point, state, ancillary text, with
// "Acknowledged" also the acknowledge time and operator, and last the comment; it prints as a
// block in two columns with the comment word-wrapped beneath (PrintComment).
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "reports/app/report_frame.h"
#include "reports/criteria_match.h"
#include "reports/history/report_period.h"
#include "reports/print_view.h"

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

class pxHistoryRange;
class QDateTimeEdit;

namespace orvessa::reports {

inline constexpr const char *kPointEventsTitle = "Point Events Report";

class CPointEventsFrame : public CRptChildFrame {
    Q_OBJECT
public:
    CPointEventsFrame() : CRptChildFrame(kPointEventsTitle) {}
};

class CPointevents : public CPrintView {
    Q_OBJECT
public:
    static constexpr int kFormId = 118;
    static constexpr int kDoorBox = 29;
    static constexpr int kAcknowledgedBox = 30;
    static constexpr int kUnacknowledgedBox = 31;
    static constexpr int kInputBox = 34;
    static constexpr int kNetworkList = 36;
    static constexpr int kPointList = 37;
    static constexpr int kGroupList = 38;
    static constexpr int kOutputBox = 39;
    static constexpr int kStateList = 40;
    static constexpr int kStartDate = 190;
    static constexpr int kStartTime = 191;
    static constexpr int kEndDate = 192;
    static constexpr int kEndTime = 193;

    // The tables of the database folder given (null: the application's), the history of the
    // history and archive folders given (null: the settings').
    CPointevents(QWidget *parent, const char *folder, const char *historyFolder = nullptr,
                 const char *archiveFolder = nullptr);
    ~CPointevents() override;

    void OnInitialUpdate() override;
    bool BeginReport() override;
    int BuildStep(bool first) override;
    void ClearReport() override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;

    void OnNetworkChanged();
    void OnGroupChanged();
    // Keeps the five switches in the report's section.
    void OnDestroy();

    int LinesPerPage() const { return m_nLinesPerPage; }
    const std::string &TimeRange() const { return m_strTimeRange; }
    pxHistoryRange &History() const { return *m_pHistory; }
    QDateTimeEdit *Picker(int id) const;
    static ui::DialogResource Form();
    // The point state words, in code order, empty ones left out.
    static std::vector<std::string> StateWords();
    // Point rows looked up by the last build (each point once).
    int PointLookups() const { return m_nPointLookups; }

protected:
    void BuildAbandoned() override;

private:
    // What the build needs of a point: whether its row exists, and whether its type and groups
    // pass; asked once per point and build.
    struct PointAnswer {
        bool passes = false;
    };

    void FillAllLists();
    void FillNetworkLists(const std::string &network);
    bool Passes(const pxEvHistoryRecord &row, bool &pastEnd);
    bool PointPasses(const pxEvHistoryRecord &row);
    void AddLine(const pxEvHistoryRecord &row);
    timedate PickedTime(int dateId, int timeId, std::string &dateText, std::string &timeText) const;

    timedate m_tmStart;
    timedate m_tmEnd;
    std::string m_strTimeRange;
    NumberRange m_timeRange; // m_strTimeRange as read for the build
    std::string m_strEndBound;
    std::unique_ptr<pxNetwork> m_pNetwork;
    std::unique_ptr<pxHistoryRange> m_pHistory;
    std::unique_ptr<pxPointGroup> m_pGroup;
    std::unique_ptr<pxPointGroupType> m_pGroupType;
    std::unique_ptr<pxPoint> m_pPoint;

    bool m_bAccessPoints = true;
    bool m_bAcknowledged = true;
    bool m_bInputPoints = true;
    std::string m_strNetwork = "<all>";
    bool m_bOutputPoints = true;
    std::string m_strPointName = "<all>";
    std::string m_strPointGroup = "<all>";
    std::string m_strPointState = "<all>";
    bool m_bUnacknowledged = true;
    std::string m_strEndDate;
    std::string m_strEndTime;
    std::string m_strStartDate;
    std::string m_strStartTime = "00:00";

    // By point, network and APM (see PointPasses).
    std::unordered_map<std::string, PointAnswer> m_points;
    std::string m_strPointKey;
    // The texts tested on every row, read as the walk begins; the line's time texts.
    TextPattern m_pointName;
    TextPattern m_network;
    TextPattern m_pointState;
    HistoryTimes m_times;
    int m_nPointLookups = 0;
    bool m_bBuilding = false;
    bool m_bDestroyed = false;
};

} // namespace orvessa::reports
