#pragma once
// The System Events report (code 8, "System Events Report"): the history events of a period
// that concern neither a point nor a card (networks, APMs, ports, the system itself), in
// history order, narrowed by network (combo box 36), APM (33), state (list box 40) and whether
// the event was acknowledged (check boxes 30 "Acknowledged", 31 "Unacknowledged", kept in the
// report's section with the chosen states, "States"). The period is given by four date and time
// pickers (190-193) and runs from the first second of the start minute to the last second of the
// end minute.
//
// A report line is the event time, network, APM, state, ancillary text, with "Acknowledged" also
// the acknowledge time and operator, and last the comment. It prints as a block in two columns
// with the comment word-wrapped beneath (PrintComment); with network "<none>" as a shorter block
// without the comment. The build walks the history a slice at a time, so the window stays live.
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "reports/app/report_frame.h"
#include "reports/criteria_match.h"
#include "reports/print_view.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class pxHistoryRange;
class QDateTimeEdit;

namespace orvessa::reports {

inline constexpr const char *kSystemEventsTitle = "System Events Report";

class CSystemEventsFrame : public CRptChildFrame {
    Q_OBJECT
public:
    CSystemEventsFrame() : CRptChildFrame(kSystemEventsTitle) {}
};

// Prints text word-wrapped under the label "Comment : " from page line first on (or only
// counts, draw false or dc null); the number of page lines it takes. Lines are the view's
// characters per line less 16 wide; a word longer than that is cut, no character lost.
int PrintComment(CPrintView &view, const std::string &text, bool draw, int first, ui::PageDevice *dc);
// The segments PrintComment prints for a width.
std::vector<std::string> CommentSegments(const std::string &text, int width);

class CSystemEventsView : public CPrintView {
    Q_OBJECT
public:
    static constexpr int kFormId = 138;
    static constexpr int kAcknowledgedBox = 30;
    static constexpr int kUnacknowledgedBox = 31;
    static constexpr int kApmList = 33;
    static constexpr int kNetworkList = 36;
    static constexpr int kStateList = 40;
    static constexpr int kStartDate = 190;
    static constexpr int kStartTime = 191;
    static constexpr int kEndDate = 192;
    static constexpr int kEndTime = 193;

    // The tables of the database folder given (null: the application's), the history of the
    // history and archive folders given (null: the settings').
    CSystemEventsView(QWidget *parent, const char *folder, const char *historyFolder = nullptr,
                      const char *archiveFolder = nullptr);
    ~CSystemEventsView() override;

    void OnInitialUpdate() override;
    bool BeginReport() override;
    int BuildStep(bool first) override;
    void ClearReport() override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;

    void OnNetworkChanged();
    // Keeps the switches and the chosen states in the report's section.
    void OnDestroy();

    int LinesPerPage() const { return m_nLinesPerPage; }
    const std::string &TimeRange() const { return m_strTimeRange; }
    pxHistoryRange &History() const { return *m_pHistory; }
    QDateTimeEdit *Picker(int id) const;
    static ui::DialogResource Form();
    // The state words of the list, in the order they are added (the list sorts them).
    static std::vector<std::string> StateWords();

protected:
    void BuildAbandoned() override;

private:
    void FillAllLists();
    void FillApmList(const std::vector<std::string> &names, bool withNone);
    void FillStateList();
    void ReadStates();
    bool StatePasses(const std::string &state);
    bool Passes(const pxEvHistoryRecord &row, bool &pastEnd);
    void AddLine(const pxEvHistoryRecord &row);
    timedate PickedTime(int dateId, int timeId, std::string &dateText, std::string &timeText) const;

    timedate m_tmStart;
    timedate m_tmEnd;
    std::string m_strTimeRange;
    NumberRange m_timeRange; // m_strTimeRange as read for the build
    std::string m_strEndBound;
    std::unique_ptr<pxNetwork> m_pNetwork;
    std::unique_ptr<pxAPM> m_pApm;
    std::unique_ptr<pxHistoryRange> m_pHistory;
    std::string m_strNetwork;
    std::string m_strApm;
    bool m_bAcknowledged = true;
    bool m_bUnacknowledged = true;
    std::string m_strEndDate;
    std::string m_strEndTime;
    std::string m_strStartDate;
    std::string m_strStartTime = "00:00";

    // The build's state: the list's lines and selection as the build began, the answers of the
    // state test so far, the network and APM tests of the slice, the row last read.
    std::vector<std::string> m_states;
    std::vector<bool> m_stateChosen;
    bool m_bAllStates = false;
    std::unordered_map<std::string, bool> m_stateAnswers;
    bool m_bNoNetwork = false;
    TextPattern m_network;
    TextPattern m_apm;
    std::unique_ptr<pxEvHistoryRecord> m_pRow;
    bool m_bBuilding = false;
    bool m_bDestroyed = false;
};

} // namespace orvessa::reports
