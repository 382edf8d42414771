// The Card Events report's build (the history rows of the period that name a card and pass the
// criteria, in history order) and its pages.
#include "reports/cardevents/card_events_report.h"
#include "reports/criteria_match.h"
#include "reports/history/event_line.h"
#include "reports/history/history_range.h"
#include "reports/history/report_period.h"
#include "reports/sysevents/system_events_report.h"
#include "reports/wait_cursor.h"

#include <QDateTimeEdit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";
constexpr const char *kLineTag = "cev";
constexpr int kRightColumn = 42;
constexpr int kIndent = 5;
constexpr int kCommentColumn = 11;
// The comment's lines are the page's width less its label column and a margin.
constexpr int kCommentMargin = 16;

} // namespace

// The period's bounds from a date picker and a time picker: the minute's start.
timedate CCardeventsView::PickedTime(int dateId, int timeId, std::string &dateText, std::string &timeText) const {
    return PickedMinute(Picker(dateId), Picker(timeId), dateText, timeText);
}

bool CCardeventsView::BeginReport() {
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
    m_cardRange = NumberRange(m_strCardRange);
    m_pHistory->SetRange(m_tmStart.GetSeconds(), m_tmEnd.GetSeconds());
    // The engine passes over events without a card as it reads (the first test, made again on
    // each row).
    m_pHistory->SetConditions({{pxEvHistoryRecord::Index("hisCard"), "", true}});
    return true;
}

// The criteria in their order; pastEnd when the row lies after the period (the walk ends).
bool CCardeventsView::Passes(const pxEvHistoryRecord &row, bool &pastEnd) const {
    const char *card = row.Text("hisCard");
    if (!*card)
        return false;
    if (!m_name.Takes(row.Text("hisCardHolder")) || !m_network.Takes(row.Text("hisNet")) ||
        !m_accessPoint.Takes(row.Text("hisPoint")))
        return false;
    if (!m_cardRange.Holds(card))
        return false;
    if (!m_eventType.Takes(row.Text("hisState")))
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

void CCardeventsView::AddLine(const pxEvHistoryRecord &row) {
    const char entryExit = *row.Text("hisEntryExit");
    m_strEvent.assign(entryExit == 'E' ? "Entry: " : entryExit == 'X' ? "Exit " : "").append(row.Text("hisState"));
    EventLine line{m_times.Text(row.Text("hisTimeStampTrig")),
                   row.Text("hisCard"),
                   row.Text("hisCardHolder"),
                   row.Text("hisNet"),
                   row.Text("hisApm"),
                   row.Text("hisPoint"),
                   m_strEvent,
                   row.Text("hisAncData")};
    if (m_bAcknowledged)
        line.Acknowledgement(row, [&] { return m_times.Text(row.Text("hisTimeStampAck")); });
    line.AddTo(*m_pStore, *m_pHistory, row);
}

// The whole walk in one call: 2 when the store is finished (or failed: a day that could not be
// read fails the report, which is then not printed); 1 when a walk is already running.
int CCardeventsView::BuildStep(bool) {
    if (m_bBuilding)
        return 1;
    if (!m_pStore)
        return 2;
    if (!m_bAcknowledged && !m_bUnacknowledged) {
        m_pStore->Finish();
        return 2;
    }
    m_bBuilding = true;
    m_name = TextPattern(m_strName);
    m_network = TextPattern(m_strNetwork);
    m_accessPoint = TextPattern(m_strAccessPoint);
    m_eventType = TextPattern(m_strEventType);
    pxEvHistoryRecord row;
    m_pHistory->ReadRows(row, true, [&] {
        bool pastEnd = false;
        if (Passes(row, pastEnd))
            AddLine(row);
        return !pastEnd && !m_pStore->Failed();
    });
    m_pHistory->CloseDay();
    m_bBuilding = false;
    if (!m_pHistory->Failure().empty())
        m_pStore->Abandon(m_pHistory->Failure());
    else
        m_pStore->Finish();
    return 2;
}

void CCardeventsView::ClearReport() {
    m_pHistory->CloseDay();
    CPrintView::ClearReport();
}

void CCardeventsView::BuildAbandoned() { m_pHistory->CloseDay(); }

int CCardeventsView::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    PrintText(dc, line + printed++, "Start: " + m_strStartTime + " " + m_strStartDate, kIndent);
    PrintText(dc, line + printed++, "End  : " + m_strEndTime + " " + m_strEndDate, kIndent);
    if (!m_strName.empty())
        PrintText(dc, line + printed++, "Name: " + m_strName, kIndent);
    if (!m_strCardRange.empty())
        PrintText(dc, line + printed++, "Card Range: " + m_strCardRange, kIndent);
    if (m_strNetwork != kAll)
        PrintText(dc, line + printed++, "Network: " + m_strNetwork, kIndent);
    if (m_strAccessPoint != kAll)
        PrintText(dc, line + printed++, "Access Point: " + m_strAccessPoint, kIndent);
    if (m_strEventType != kAll)
        PrintText(dc, line + printed++, "Event Type: " + m_strEventType, kIndent);
    std::string action = "Operator Action: ";
    if (m_bAcknowledged)
        action += "Acknowledged  ";
    if (m_bUnacknowledged)
        action += "Non-Acknowledged";
    PrintText(dc, line + printed++, action, kIndent);
    return printed + 1;
}

int CCardeventsView::CommentLines(const std::string &comment) const {
    if (comment.empty() || m_nCharsPerLine <= kCommentMargin)
        return 0;
    return static_cast<int>(CommentSegments(comment, m_nCharsPerLine - kCommentMargin).size());
}

// A block in two columns (one line more with "Acknowledged"), the comment beneath it, and a
// blank line; -1 when it does not fit on the rest of the page.
int CCardeventsView::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    const CStringArray &l = *item;
    const std::string comment = l.empty() ? std::string() : l.back();
    const int block = m_bAcknowledged ? 5 : 4;
    const int needed = block + CommentLines(comment);
    if (line + needed > m_nLinesPerPage)
        return -1;
    PrintText(dc, line, "Network  : " + At(l, 3), 0);
    PrintText(dc, line, "Event : " + At(l, 6), kRightColumn);
    PrintText(dc, line + 1, "APM      : " + At(l, 4), 0);
    PrintText(dc, line + 1, "Time  : " + At(l, 0), kRightColumn);
    PrintText(dc, line + 2, "Access Pt: " + At(l, 5), 0);
    PrintText(dc, line + 2, "Name  : " + At(l, 2), kRightColumn);
    PrintText(dc, line + 3, "Ancillary: " + At(l, 7), 0);
    PrintText(dc, line + 3, "Number: " + At(l, 1), kRightColumn);
    if (m_bAcknowledged) {
        PrintText(dc, line + 4, "Ack Time : " + At(l, 8), 0);
        PrintText(dc, line + 4, "Ack By: " + At(l, 9), kRightColumn);
    }
    if (!comment.empty() && m_nCharsPerLine > kCommentMargin) {
        const std::vector<std::string> pieces = CommentSegments(comment, m_nCharsPerLine - kCommentMargin);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const int at = line + block + static_cast<int>(i);
            PrintText(dc, at, i == 0 ? "Comment  : " : std::string(kCommentColumn, ' '), 0);
            PrintText(dc, at, pieces[i], kCommentColumn);
        }
    }
    return needed + 1;
}

} // namespace orvessa::reports
