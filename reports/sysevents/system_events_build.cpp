// The System Events report's build (the history rows of the period that pass the criteria, in
// history order, a slice at a time) and its pages, with the comment printer the event reports
// share.
#include "reports/criteria_match.h"
#include "reports/history/event_line.h"
#include "reports/history/history_range.h"
#include "reports/history/report_period.h"
#include "reports/sysevents/system_events_report.h"
#include "reports/wait_cursor.h"

#include "platform/ui/list_controls.h"

#include <QDateTimeEdit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";
constexpr const char *kNone = "<none>";
constexpr const char *kLineTag = "sev";
constexpr int kRightColumn = 42;
constexpr int kIndent = 5;
constexpr int kCommentColumn = 10;
// The comment's lines are the page's width less its label column and a margin.
constexpr int kCommentMargin = 16;

// Whether text begins with prefix, without regard to case (the list box's own search).
bool BeginsWith(const std::string &text, const std::string &prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

} // namespace

std::vector<std::string> CommentSegments(const std::string &text, int width) {
    std::vector<std::string> segments;
    if (text.empty() || width <= 0)
        return segments;
    const auto w = static_cast<std::size_t>(width);
    std::size_t from = 0;
    while (text.size() - from > w) {
        const std::size_t blank = text.rfind(' ', from + w);
        if (blank != std::string::npos && blank >= from) {
            segments.push_back(text.substr(from, blank - from));
            from = blank + 1; // the blank is not printed
        } else {
            segments.push_back(text.substr(from, w));
            from += w; // nothing lost: the next segment starts right after the cut
        }
    }
    segments.push_back(text.substr(from));
    return segments;
}

int PrintComment(CPrintView &view, const std::string &text, bool draw, int first, ui::PageDevice *dc) {
    const int chars = view.GetCharsPerLine();
    if (text.empty() || chars <= kCommentMargin)
        return 0;
    const std::vector<std::string> segments = CommentSegments(text, chars - kCommentMargin);
    if (draw) {
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const int line = first + static_cast<int>(i);
            view.PrintText(dc, line, i == 0 ? "Comment : " : std::string(kCommentColumn, ' '), 0);
            view.PrintText(dc, line, segments[i], kCommentColumn);
        }
    }
    return static_cast<int>(segments.size());
}

// The period's bounds from a date picker and a time picker: the minute's start.
timedate CSystemEventsView::PickedTime(int dateId, int timeId, std::string &dateText, std::string &timeText) const {
    return PickedMinute(Picker(dateId), Picker(timeId), dateText, timeText);
}

bool CSystemEventsView::BeginReport() {
    m_pHistory->CloseDay();
    m_bBuilding = false;
    m_pStore = std::make_unique<CReportStore>(kLineTag);
    WaitCursor wait;
    UpdateData(true);
    m_tmStart = PickedTime(kStartDate, kStartTime, m_strStartDate, m_strStartTime);
    m_tmEnd = PickedTime(kEndDate, kEndTime, m_strEndDate, m_strEndTime);
    m_strEndBound = std::to_string(m_tmEnd.GetSeconds() + 59);
    m_strTimeRange = std::to_string(m_tmStart.GetSeconds()) + "-" + m_strEndBound;
    m_timeRange = NumberRange(m_strTimeRange);
    m_pHistory->SetRange(m_tmStart.GetSeconds(), m_tmEnd.GetSeconds());
    // The engine passes over point and card events as it reads (the first test, made again on
    // each row).
    m_pHistory->SetConditions({{pxEvHistoryRecord::Index("hisPoint"), ""}, {pxEvHistoryRecord::Index("hisCard"), ""}});
    ReadStates();
    return true;
}

// The state list as the build begins: its lines in list order and which are chosen.
void CSystemEventsView::ReadStates() {
    m_states.clear();
    m_stateChosen.clear();
    m_stateAnswers.clear();
    auto *list = control<ui::ListBox>(kStateList);
    if (!list) {
        m_bAllStates = true;
        return;
    }
    for (int i = 0; i < list->GetCount(); ++i)
        m_states.push_back(list->GetString(i).toStdString());
    m_stateChosen.assign(m_states.size(), false);
    for (int i : list->GetSelIndexes())
        if (i >= 0 && i < static_cast<int>(m_states.size()))
            m_stateChosen[static_cast<std::size_t>(i)] = true;
    m_bAllStates = list->GetSelCount() == list->GetCount();
}

// Unless every state is chosen: the first line that begins with the state is chosen.
bool CSystemEventsView::StatePasses(const std::string &state) {
    if (m_bAllStates)
        return true;
    if (const auto known = m_stateAnswers.find(state); known != m_stateAnswers.end())
        return known->second;
    bool chosen = false;
    for (std::size_t i = 0; i < m_states.size(); ++i)
        if (BeginsWith(m_states[i], state)) {
            chosen = m_stateChosen[i];
            break;
        }
    m_stateAnswers.emplace(state, chosen);
    return chosen;
}

// The criteria in their order; pastEnd when the row lies after the period (the walk ends).
bool CSystemEventsView::Passes(const pxEvHistoryRecord &row, bool &pastEnd) {
    if (*row.Text("hisPoint") || *row.Text("hisCard"))
        return false;
    if (m_bNoNetwork ? *row.Text("hisNet") != 0 : !m_network.Takes(row.Text("hisNet")) || !m_apm.Takes(row.Text("hisApm")))
        return false;
    if (!m_bAllStates && !StatePasses(row.Text("hisState")))
        return false;
    const bool acknowledged = LeadingNumber(row.Text("hisTimeStampAck")) != 0;
    if (!(acknowledged ? m_bAcknowledged : m_bUnacknowledged))
        return false;
    if (!m_timeRange.Holds(row.Text("hisTimeStampTrig"))) {
        // Time stamps compare as texts, as they always have.
        pastEnd = std::strcmp(row.Text("hisTimeStampTrig"), m_strEndBound.c_str()) > 0;
        return false;
    }
    if (m_bAcknowledged != m_bUnacknowledged)
        return m_bAcknowledged ? *row.Text("hisOpAck") != 0 : *row.Text("hisOpAck") == 0;
    return true;
}

void CSystemEventsView::AddLine(const pxEvHistoryRecord &row) {
    EventLine line{row.Text("hisDateTimeTrig"), row.Text("hisNet"), row.Text("hisApm"), row.Text("hisState"),
                   row.Text("hisAncData")};
    if (m_bAcknowledged)
        line.Acknowledgement(row, [&] { return row.Text("hisDateTimeAck"); });
    line.AddTo(*m_pStore, *m_pHistory, row);
}

// Walks the history a slice at a time: 1 while there is more, 2 when the store is finished (or
// failed: a day that could not be read fails the report, which is then not printed).
int CSystemEventsView::BuildStep(bool first) {
    if (m_bBuilding)
        return 1;
    if (!m_pStore)
        return 2;
    if (!m_bAcknowledged && !m_bUnacknowledged) {
        m_pStore->Finish();
        return 2;
    }
    m_bBuilding = true;
    // The texts tested on every row, read for this slice (the form may change between slices).
    m_bNoNetwork = m_strNetwork == kNone;
    m_network = TextPattern(m_strNetwork);
    m_apm = TextPattern(m_strApm);
    if (!m_pRow)
        m_pRow = std::make_unique<pxEvHistoryRecord>();
    pxEvHistoryRecord &row = *m_pRow;
    bool sliceDone = false;
    const bool stopped = m_pHistory->ReadRows(row, first, [&] {
        bool pastEnd = false;
        if (Passes(row, pastEnd))
            AddLine(row);
        if (pastEnd || m_pStore->Failed())
            return false;
        sliceDone = SliceUsedUp();
        return !sliceDone;
    });
    m_bBuilding = false;
    if (stopped && sliceDone)
        return 1;
    if (stopped)
        m_pHistory->CloseDay();
    if (!m_pHistory->Failure().empty())
        m_pStore->Abandon(m_pHistory->Failure());
    else
        m_pStore->Finish();
    return 2;
}

void CSystemEventsView::ClearReport() {
    m_pHistory->CloseDay();
    CPrintView::ClearReport();
}

void CSystemEventsView::BuildAbandoned() { m_pHistory->CloseDay(); }

int CSystemEventsView::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    PrintText(dc, line + printed++, "Start: " + m_strStartTime + " " + m_strStartDate, kIndent);
    PrintText(dc, line + printed++, "End  : " + m_strEndTime + " " + m_strEndDate, kIndent);
    if (m_strNetwork != kAll)
        PrintText(dc, line + printed++, "Network: " + m_strNetwork, kIndent);
    if (m_strApm != kAll)
        PrintText(dc, line + printed++, "Apm: " + m_strApm, kIndent);
    std::string action = "Operator Action: ";
    if (m_bAcknowledged)
        action += "Acknowledged  ";
    if (m_bUnacknowledged)
        action += "Non-Acknowledged";
    PrintText(dc, line + printed++, action, kIndent);
    return printed + 1;
}

// A block in two columns, the comment beneath it, and a blank line. With network "<none>" a
// shorter block without the comment (whose lines it still reserves).
int CSystemEventsView::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    const CStringArray &l = *item;
    const std::string comment = l.empty() ? std::string() : l.back();
    const int k = PrintComment(*this, comment, false, 0, nullptr);
    const bool none = m_strNetwork == kNone;
    // The full block always prints four lines above its comment.
    const int n = !none ? k + 4 : m_bAcknowledged ? k + 4 : k + 3;
    if (line + n > m_nLinesPerPage)
        return -1;
    const std::string ackTime = m_bAcknowledged ? At(l, 5) : std::string();
    const std::string ackBy = m_bAcknowledged ? At(l, 6) : std::string();
    if (!none) {
        PrintText(dc, line, "Network : " + At(l, 1), 0);
        PrintText(dc, line, "State    : " + At(l, 3), kRightColumn);
        PrintText(dc, line + 1, "APM     : " + At(l, 2), 0);
        PrintText(dc, line + 1, "EventTime: " + At(l, 0), kRightColumn);
        PrintText(dc, line + 2, "Acked By : " + ackBy, 0);
        PrintText(dc, line + 2, "Ancillary: " + At(l, 4), kRightColumn);
        PrintText(dc, line + 3, "Ack Time: " + ackTime, 0);
        PrintComment(*this, comment, true, line + 4, dc);
    } else {
        PrintText(dc, line, "State    : " + At(l, 3), 0);
        PrintText(dc, line, "Ack Time : " + ackTime, kRightColumn);
        PrintText(dc, line + 1, "EventTime: " + At(l, 0), 0);
        PrintText(dc, line + 1, "Acked By : " + ackBy, kRightColumn);
        PrintText(dc, line + 2, "Ancillary: " + At(l, 4), 0);
    }
    return n + 1;
}

} // namespace orvessa::reports
