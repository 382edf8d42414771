/*
 * Works out from the database what a card is allowed. ReadCardStanding loads the card's row and
 * judges its status letter and dates. CardAccessGroups::Of gathers the card's access groups, and
 * ScheduleNamesOf turns such a list into time schedules, using rows the caller has already loaded.
 * The lists keep the order of first finding, because addOnce drops later repeats.
 */
#include "ioserver/card_rights.h"

#include "common/timedate.h"
#include "ioserver/panel_rows.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace orvessa {

namespace {

// Only the first letter counts, in either case; an empty status gives the terminating zero, which
// matches no letter.
bool statusIs(const pxCardRecord &card, char letter) {
    return std::toupper(static_cast<unsigned char>(card.Text("Status")[0])) == letter;
}

void addOnce(std::vector<std::string> &list, const std::string &text) {
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

// The first second of the day a "%m/%d/%y" text names; its last second for an end date, so
// that a card stays valid through the whole of its last day.
timedate::Seconds dayBound(const char *text, bool end) {
    timedate day;
    day.Parse(text);
    const timedate::Seconds start = day.StartOfDay();
    return end ? start + timedate::kSecondsPerDay - 1 : start;
}

} // namespace

CardStanding ReadCardStanding(const std::string &card, pxCardRecord &row) {
    if (!FindCardRow(card, row))
        return CardStanding::Unknown;
    // Comes before the dates, so a lost or stolen card is barred even inside its validity period.
    if (statusIs(row, 'L') || statusIs(row, 'S'))
        return CardStanding::Barred;
    const char *start = row.Text("Start Date");
    const char *end = row.Text("End Date");
    // Dates count only when both are filled; a card with a start date alone is treated as undated.
    // With both filled, the dates decide and the letter E is not looked at.
    if (*start && *end) {
        const timedate::Seconds now = timedate().GetSeconds();
        if (dayBound(start, false) > now || now > dayBound(end, true))
            return CardStanding::OutsideDates;
    } else if (statusIs(row, 'E')) {
        return CardStanding::Barred;
    }
    return CardStanding::Valid;
}

// An exact match, unlike the status letter: a lower-case "y" does not make a master card.
bool IsMasterCard(const pxCardRecord &row) { return std::strcmp(row.Text("Master"), "Y") == 0; }

std::vector<std::string> CardAccessGroups::Of(const std::string &card) {
    std::vector<std::string> groups;
    auto add = [&](const std::vector<std::string> &row) { addOnce(groups, row[0]); };
    cardAG_.GetFieldRowsWhere({pxCardAGRecord::Index("Access Group")}, {{pxCardAGRecord::Index("Card"), card}}, add);
    std::vector<std::string> cardGroups;
    cardGroups_.GetFieldRowsWhere({pxCardGroupsRecord::Index("Name")}, {{pxCardGroupsRecord::Index("Number"), card}},
                                  [&](const std::vector<std::string> &row) { addOnce(cardGroups, row[0]); });
    // Second way to a group: card to card groups, then each card group to the access groups linked
    // with it. Groups already found directly are not added again.
    pxAGCG links;
    for (const std::string &group : cardGroups)
        links.GetFieldRowsWhere({pxAGCGRecord::Index("AGName")}, {{pxAGCGRecord::Index("CGName"), group}}, add);
    return groups;
}

std::vector<std::string> ScheduleNamesOf(const std::vector<std::string> &groups,
                                         const std::vector<pxAccessScheduleRecord> &schedules) {
    std::vector<std::string> names;
    // Groups form the outer loop, so groups B, A with rows A/Day and B/Night give Night, Day.
    for (const std::string &group : groups)
        for (const pxAccessScheduleRecord &row : schedules)
            if (group == row.Text("Access Group"))
                addOnce(names, row.Text("Time Schedule"));
    return names;
}

} // namespace orvessa
