#pragma once
// The line of a history event as the event reports store it, made in place: the report's own
// texts, with acknowledged columns the acknowledgement's time and operator, and last the
// event's comment. The texts are views: what they show must last until AddTo.
#include "common/pxtables/history_rows.h"
#include "reports/criteria_match.h"
#include "reports/history/history_range.h"
#include "reports/report_store.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orvessa::reports {

class EventLine {
public:
    EventLine(std::initializer_list<std::string_view> texts) {
        for (const std::string_view text : texts)
            m_texts[m_nTexts++] = text;
    }

    // The acknowledgement's columns: its time (time() is asked only for an acknowledged event)
    // and operator; two empty texts for an event not acknowledged.
    template <class Time> void Acknowledgement(const pxEvHistoryRecord &row, Time time) {
        const bool acknowledged = LeadingNumber(row.Text("hisTimeStampAck")) != 0;
        m_texts[m_nTexts++] = acknowledged ? std::string_view(time()) : std::string_view();
        m_texts[m_nTexts++] = acknowledged ? row.Text("hisOpAck") : "";
    }

    // The row's comment ends the line, which goes into the store.
    void AddTo(CReportStore &store, pxHistoryRange &history, const pxEvHistoryRecord &row) {
        const std::string comment = history.CommentOf(row);
        m_texts[m_nTexts++] = comment;
        store.AddTexts({m_texts.data(), m_nTexts});
    }

private:
    static constexpr std::size_t kMostTexts = 12;
    std::array<std::string_view, kMostTexts> m_texts{};
    std::size_t m_nTexts = 0;
};

} // namespace orvessa::reports
