// The Point Events report's build (the history rows of the period without a card that pass the
// criteria, in history order) and its pages.
#include "reports/criteria_match.h"
#include "reports/history/event_line.h"
#include "reports/history/history_range.h"
#include "reports/history/report_period.h"
#include "reports/pointevents/point_events_report.h"
#include "reports/sysevents/system_events_report.h"
#include "reports/wait_cursor.h"

#include <QDateTimeEdit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvessa::reports {

namespace {

constexpr const char *kAll = "<all>";
constexpr const char *kLineTag = "pev";
constexpr int kRightColumn = 42;
constexpr int kIndent = 5;

} // namespace

// The period's bounds from a date picker and a time picker: the minute's start.
timedate CPointevents::PickedTime(int dateId, int timeId, std::string &dateText, std::string &timeText) const {
    return PickedMinute(Picker(dateId), Picker(timeId), dateText, timeText);
}

bool CPointevents::BeginReport() {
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
    // The engine passes over card events as it reads (the first test, made again on each row),
    // and with a group named plainly, the events of points no such group holds: the group's
    // rows are read once here, as the point test reads them. Every test is still made per row.
    pxConditions walk{{pxEvHistoryRecord::Index("hisCard"), ""}};
    if (m_strPointGroup != kAll && !m_strPointGroup.empty() &&
        m_strPointGroup.find_first_of("*?") == std::string::npos) {
        std::vector<std::string> points;
        m_pGroup->GetFieldRowsWhere({pxPointGroupRecord::Index("Name"), pxPointGroupRecord::Index("Point")},
                                    {{pxPointGroupRecord::Index("Name"), m_strPointGroup}},
                                    [&](const std::vector<std::string> &names) {
                                        if (MatchText(m_strPointGroup, names[0]))
                                            points.push_back(names[1]);
                                    });
        walk.push_back(pxCondition::OneOf(pxEvHistoryRecord::Index("hisPoint"), std::move(points)));
    }
    m_pHistory->SetConditions(std::move(walk));
    return true;
}

// The point's row must still exist, its type be chosen and, with a group chosen, one of the
// groups holding it match. The answer is the same for every row of the point: asked once.
bool CPointevents::PointPasses(const pxEvHistoryRecord &row) {
    // The key: point, network and APM, each ended by a zero (no text holds one).
    m_strPointKey.assign(row.Text("hisPoint")).push_back('\0');
    m_strPointKey.append(row.Text("hisNet")).push_back('\0');
    m_strPointKey.append(row.Text("hisApm")).push_back('\0');
    if (const auto known = m_points.find(m_strPointKey); known != m_points.end())
        return known->second.passes;
    ++m_nPointLookups;
    PointAnswer &answer = m_points[m_strPointKey];
    const auto key = std::make_tuple(std::string(row.Text("hisPoint")), std::string(row.Text("hisNet")),
                                     std::string(row.Text("hisApm")));
    pxPointRecord point;
    if (!m_pPoint->FindWhere(point, {{pxPointRecord::Index("Name"), std::get<0>(key)},
                                     {pxPointRecord::Index("Network"), std::get<1>(key)},
                                     {pxPointRecord::Index("APM"), std::get<2>(key)}}))
        return false;
    const std::string type = point.Text("Type");
    if ((type == "Access" && !m_bAccessPoints) || (type == "Input" && !m_bInputPoints) ||
        (type == "Output" && !m_bOutputPoints))
        return false;
    if (m_strPointGroup != kAll) {
        bool inGroup = false;
        m_pGroup->GetFieldRowsWhere({pxPointGroupRecord::Index("Name")},
                                    {{pxPointGroupRecord::Index("Point"), point.Text("Name")},
                                     {pxPointGroupRecord::Index("APM"), point.Text("APM")},
                                     {pxPointGroupRecord::Index("Network"), point.Text("Network")},
                                     {pxPointGroupRecord::Index("Type"), type}},
                                    [&](const std::vector<std::string> &names) {
                                        inGroup = inGroup || MatchText(m_strPointGroup, names.front());
                                    });
        if (!inGroup)
            return false;
    }
    answer.passes = true;
    return true;
}

// The criteria in their order; pastEnd when the row lies after the period (the walk ends).
bool CPointevents::Passes(const pxEvHistoryRecord &row, bool &pastEnd) {
    if (*row.Text("hisCard"))
        return false;
    if (!m_pointName.Takes(row.Text("hisPoint")) || !m_network.Takes(row.Text("hisNet")) ||
        !m_pointState.Takes(row.Text("hisState")))
        return false;
    const bool acknowledged = LeadingNumber(row.Text("hisTimeStampAck")) != 0;
    if (!(acknowledged ? m_bAcknowledged : m_bUnacknowledged))
        return false;
    if (!m_timeRange.Holds(row.Text("hisTimeStampTrig"))) {
        // Time stamps compare as texts, as they always have.
        pastEnd = std::strcmp(row.Text("hisTimeStampTrig"), m_strEndBound.c_str()) > 0;
        return false;
    }
    if (m_bAcknowledged != m_bUnacknowledged && (m_bAcknowledged ? *row.Text("hisOpAck") == 0 : *row.Text("hisOpAck") != 0))
        return false;
    return PointPasses(row);
}

void CPointevents::AddLine(const pxEvHistoryRecord &row) {
    EventLine line{m_times.Text(row.Text("hisTimeStampTrig")), row.Text("hisNet"), row.Text("hisApm"),
                   row.Text("hisPoint"), row.Text("hisState"), row.Text("hisAncData")};
    if (m_bAcknowledged)
        line.Acknowledgement(row, [&] { return m_times.Text(row.Text("hisTimeStampAck")); });
    line.AddTo(*m_pStore, *m_pHistory, row);
}

// The whole walk in one call: 2 when the store is finished (or failed: a day that could not be
// read fails the report, which is then not printed); 1 when a walk is already running.
int CPointevents::BuildStep(bool) {
    if (m_bBuilding)
        return 1;
    if (!m_pStore)
        return 2;
    if (!m_bAcknowledged && !m_bUnacknowledged) {
        m_pStore->Finish();
        return 2;
    }
    m_bBuilding = true;
    m_points.clear();
    m_nPointLookups = 0;
    m_pointName = TextPattern(m_strPointName);
    m_network = TextPattern(m_strNetwork);
    m_pointState = TextPattern(m_strPointState);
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

void CPointevents::ClearReport() {
    m_pHistory->CloseDay();
    CPrintView::ClearReport();
}

void CPointevents::BuildAbandoned() { m_pHistory->CloseDay(); }

int CPointevents::PrintCriteria(ui::PageDevice *dc, int line) {
    int printed = 0;
    PrintText(dc, line + printed++, "Search Criteria:", 0);
    PrintText(dc, line + printed++, "Start: " + m_strStartTime + " " + m_strStartDate, kIndent);
    PrintText(dc, line + printed++, "End  : " + m_strEndTime + " " + m_strEndDate, kIndent);
    if (m_strNetwork != kAll)
        PrintText(dc, line + printed++, "Network: " + m_strNetwork, kIndent);
    if (m_strPointGroup != kAll)
        PrintText(dc, line + printed++, "Point Group: " + m_strPointGroup, kIndent);
    if (m_strPointName != kAll)
        PrintText(dc, line + printed++, "Point Name: " + m_strPointName, kIndent);
    if (m_strPointState != kAll)
        PrintText(dc, line + printed++, "Point State: " + m_strPointState, kIndent);
    std::string types = "Point Type(s): ";
    if (m_bAccessPoints)
        types += "Access  ";
    if (m_bInputPoints)
        types += "Input  ";
    if (m_bOutputPoints)
        types += "Output";
    PrintText(dc, line + printed++, types, kIndent);
    std::string action = "Operator Action: ";
    if (m_bAcknowledged)
        action += "Acknowledged  ";
    if (m_bUnacknowledged)
        action += "Non-Acknowledged";
    PrintText(dc, line + printed++, action, kIndent);
    return printed + 1;
}

// A block in two columns (one line more with "Acknowledged"), the comment beneath it, and a
// blank line; -1 when it does not fit on the rest of the page.
int CPointevents::PrintReportLine(ui::PageDevice *dc, int line, int, const CStringArray *item) {
    const CStringArray &l = *item;
    const std::string comment = l.empty() ? std::string() : l.back();
    const int block = m_bAcknowledged ? 4 : 3;
    const int n = block + PrintComment(*this, comment, false, 0, nullptr);
    if (line + n > m_nLinesPerPage)
        return -1;
    PrintText(dc, line, "Network : " + At(l, 1), 0);
    PrintText(dc, line, "State    : " + At(l, 4), kRightColumn);
    PrintText(dc, line + 1, "APM     : " + At(l, 2), 0);
    PrintText(dc, line + 1, "EventTime: " + At(l, 0), kRightColumn);
    PrintText(dc, line + 2, "Point   : " + At(l, 3), 0);
    PrintText(dc, line + 2, "Ancillary: " + At(l, 5), kRightColumn);
    if (m_bAcknowledged) {
        PrintText(dc, line + 3, "Ack Time: " + At(l, 6), 0);
        PrintText(dc, line + 3, "Acked By : " + At(l, 7), kRightColumn);
    }
    PrintComment(*this, comment, true, line + block, dc);
    return n + 1;
}

} // namespace orvessa::reports
