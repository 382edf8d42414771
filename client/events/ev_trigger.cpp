/*
 * Turns an event, received as lines of text or read back from a stored alert, into an EvTrigger
 * completed from the configuration tables. Both constructors fill the raw fields first, then call
 * BuildStateText, which sets cardEvent, and only then look up the cardholder, which may replace
 * the response name. GetGraphicName later works from the finished fields. During a reload,
 * EvPointRows answers the "point" lookups from rows read ahead in one pass, while the other tables
 * are opened for each lookup.
 */
#include "client/events/ev_trigger.h"

#include "client/events/ev_response.h"
#include "common/pxtables/badge.h"
#include "common/pxtables/pxtables.h"
#include "platform/resources/resources.h"

#include <charconv>
#include <cstdlib>

namespace orvessa::client {

namespace {

// Ancillary labels and the first state word, by string number.
constexpr int LabelIdNumber = 331, LabelSiteCode = 332, LabelKeypad = 333, LabelUserId = 336, LabelReason = 337,
              LabelLoopData = 338, LabelInputPoint = 339, FirstStateWord = 400;

// from_chars leaves value alone when it fails, so empty, non-numeric and out-of-range text all
// give 0. Digits before other characters count: "12ab" gives 12.
template <typename T> T number(std::string_view text) {
    T value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool in(std::int32_t c, std::int32_t low, std::int32_t high) { return c >= low && c <= high; }

std::string cut(std::string_view text, std::size_t length) { return std::string(text.substr(0, length)); }

std::string label(int id) { return res::loadString(id); }

bool named(const std::string &name) { return !name.empty() && name != EvTrigger::NoPicture; }

// The key of a point table's row: point, network and APM.
template <typename Row> void setPointKey(Row &row, std::string_view point, std::string_view network, std::string_view apm) {
    row.SetText("Name", point);
    row.SetText("Network", network);
    row.SetText("APM", apm);
}

// A row of a point table by the event's point, network and APM: through the rows given, else
// through a table opened for this row.
template <typename Table, typename Row, typename Rows = Table>
bool findPoint(const EvTrigger &t, Row &row, Rows *rows = nullptr) {
    // An event without a point finds no row, and no table is opened for it.
    if (t.point.empty())
        return false;
    setPointKey(row, t.point, t.network, t.apm);
    if (rows)
        return rows->Find(row);
    Table table;
    return table.Find(row);
}

// A stored alert carries no point kind, so it comes from the first letter of the point row's
// "Type". A missing row counts as a door.
std::int32_t storedPointKind(const EvTrigger &t, EvPointRows *points) {
    pxPointRecord row;
    if (!findPoint<pxPoint>(t, row, points))
        return EvDoor;
    switch (*row.Text("Type")) {
    case 'I': return EvInputPoint;
    case 'O': return EvOutputPoint;
    default: return EvDoor;
    }
}

} // namespace

EvPointRows::Key EvPointRows::KeyOf(const pxPointRecord &row) {
    return {row.Text("Name"), row.Text("Network"), row.Text("APM")};
}

// Alerts without a point look nothing up (nor do their triggers).
void EvPointRows::ReadAhead(const std::vector<const pxAlertRecord *> &alerts) {
    ahead_.clear();
    if (table_.UsesSql())
        return; // one read at a time there either way
    std::vector<pxPointRecord> rows;
    rows.reserve(alerts.size());
    for (const pxAlertRecord *alert : alerts) {
        if (!*alert->Text("Point"))
            continue;
        pxPointRecord row;
        setPointKey(row, alert->Text("Point"), alert->Text("Net"), alert->Text("Apm"));
        // An empty value marks a key as asked for but not found, until a row replaces it below.
        // Alerts sharing a point add its row once, as emplace refuses the second key.
        if (ahead_.emplace(KeyOf(row), std::nullopt).second)
            rows.push_back(row);
    }
    // The pointers aim into rows, which must not grow from here on.
    std::vector<pxRecord *> records;
    for (pxPointRecord &row : rows)
        records.push_back(&row);
    std::vector<bool> found;
    if (!table_.FindEach(records, found)) {
        // Without this, the empty values would make Find report every one of these points as
        // missing.
        ahead_.clear(); // each looked up on its own, as without
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (found[i])
            ahead_[KeyOf(rows[i])] = rows[i];
}

// Three cases: a key not read ahead goes to the table, a key read ahead without a row is known to
// be missing, and otherwise the kept row is copied out.
bool EvPointRows::Find(pxPointRecord &row) {
    const auto it = ahead_.find(KeyOf(row));
    if (it == ahead_.end())
        return table_.Find(row);
    if (!it->second)
        return false;
    row = *it->second;
    return true;
}

// For "a\rb" this returns "a" and leaves "b" in rest. Without a carriage return the whole text is
// the line and rest becomes empty, so further calls return empty lines.
std::string_view NextLine(std::string_view &rest) {
    const std::size_t end = rest.find('\r');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

// The order of the NextLine calls is the order of the lines in the text. The path "N1@A2@P3" gives
// network N1, APM A2 and point P3; with fewer parts the later ones stay empty, and anything after
// a third '@' is dropped.
EvTrigger::EvTrigger(std::string_view text) {
    responseName = NextLine(text);
    std::string_view path = NextLine(text);
    std::string *parts[3] = {&network, &apm, &point};
    for (std::string *part : parts) {
        const std::size_t at = path.find('@');
        *part = cut(path.substr(0, at), PathPartLength);
        path = at == std::string_view::npos ? std::string_view() : path.substr(at + 1);
    }
    stateCode = number<std::int32_t>(NextLine(text));
    triggerTime = timedate(number<timedate::Seconds>(NextLine(text)));
    pointKind = number<std::int32_t>(NextLine(text));
    cardNumber = NextLine(text);
    ancillaryText = NextLine(text);
    BuildStateText(Mode::Received);
    if (cardEvent)
        LookupCardholder();
}

EvTrigger::EvTrigger(const EvStoredTexts &stored, EvPointRows *points)
    : network(stored.network), apm(stored.apm), point(stored.point), cardNumber(stored.card),
      ancillaryText(stored.ancillary), responseName(stored.response) {
    stateCode = number<std::int32_t>(stored.state);
    triggerTime = timedate(number<timedate::Seconds>(stored.time));
    // Needs the network, APM and point set above, and must come before BuildStateText, which
    // chooses by pointKind.
    pointKind = storedPointKind(*this, points);
    BuildStateText(Mode::Stored, points);
    if (cardEvent)
        LookupCardholder();
}

// The label the code gives the ancillary text (0: none); some codes show an input point's
// number instead.
void EvTrigger::BuildStateText(Mode mode, EvPointRows *points) {
    // The exit reader's bit is cleared here, so both directions share one branch: 3073 (0xC01)
    // becomes 2049 (0x801), and IsEntry still tells them apart from stateCode.
    const std::int32_t c = StateCode();
    const bool hasText = !ancillaryText.empty();
    int chosen = 0;
    bool numberInstead = false;
    if (c == 1 || c == 2 || c == 10 || c == 11) {
        stateText = PointStateText(c);
        chosen = hasText ? LabelUserId : 0;
        numberInstead = !hasText;
    } else if (in(c, 3, 9) || in(c, 16, 18) || c == 20 || c == 21 || c == 304 || c == 305) {
        chosen = hasText ? LabelUserId : 0;
    } else if (c == 19 || in(c, 256, 259) || in(c, 261, 265) || in(c, 272, 276) || c == 278 || in(c, 283, 286)) {
    } else if (c == 260 || c == 267 || c == 277 || in(c, 279, 282)) {
        chosen = hasText ? LabelLoopData : 0;
    } else if (in(c, 269, 271)) {
        chosen = hasText ? LabelReason : 0;
        numberInstead = !hasText;
    } else if (in(c, 2048, 2057)) {
        // Card codes 2050, 2051 and 2054 to 2057 get no label. 2052 and 2053 get theirs even when
        // the text is empty.
        cardEvent = true;
        if (c <= 2049)
            chosen = hasText ? LabelIdNumber : 0;
        else if (c == 2052)
            chosen = LabelSiteCode;
        else if (c == 2053)
            chosen = LabelKeypad;
    } else {
        numberInstead = true;
    }
    std::string number;
    // If the point is not an input point or has no row, the ancillary text and the label chosen
    // above stay as they are.
    if (numberInstead && pointKind == EvInputPoint && InputPointNumber(number, points)) {
        ancillaryText = number;
        chosen = LabelInputPoint;
    }
    pointLabel = point;
    if (cardEvent)
        pointLabel += IsEntry() ? " entry" : " exit";
    // Used when the point gave no name of its own: code 3 reads string 403, code 2049 string 2449.
    if (stateText.empty())
        stateText = cut(res::loadString(FirstStateWord + c), StateTextLength);
    if (mode == Mode::Received && chosen != 0)
        ancillaryText = label(chosen) + ancillaryText;
}

// The point's own name for the state; empty for doors, missing rows and empty names.
std::string EvTrigger::PointStateText(std::int32_t code) const {
    // Input points have names for codes 1 and 2 only; for 10 and 11 the result is empty and the
    // caller takes the general state word.
    if (pointKind == EvInputPoint && (code == 1 || code == 2)) {
        pxInputPointRecord row;
        if (findPoint<pxInputPoint>(*this, row))
            return cut(code == 1 ? row.Text("Closed Name") : row.Text("Open Name"), StateTextLength);
    } else if (pointKind == EvOutputPoint) {
        pxOutputPointRecord row;
        if (findPoint<pxOutputPoint>(*this, row))
            return cut(code == 1 || code == 11 ? row.Text("Closed Name") : row.Text("Open Name"), StateTextLength);
    }
    return {};
}

// Addresses 101-199 and 301-399 count from 1 within their range.
bool EvTrigger::InputPointNumber(std::string &text, EvPointRows *points) const {
    pxPointRecord row;
    if (!findPoint<pxPoint>(*this, row, points))
        return false;
    // Address 115 becomes 15 and 305 becomes 5, while 100 and 300 stay as they are.
    int n = std::atoi(row.Text("Address"));
    if (n > 100 && n < 300)
        n -= 100;
    else if (n > 300 && n < 400)
        n -= 300;
    text = std::to_string(n);
    return true;
}

void EvTrigger::LookupCardholder() {
    char *end = nullptr;
    const double card = std::strtod(cardNumber.c_str(), &end);
    // Text without a number, or the number 0, names no card: the cardholder stays empty and the
    // picture stays NoPicture.
    if (card == 0 || end == cardNumber.c_str())
        return;
    pxCardByNumber numbers;
    pxCardByNumberRecord byNumber;
    byNumber.SetNumber("IntNumber", card);
    // The number leads first to the card's "Number" text, and that text is the key of the card row
    // read next.
    if (!numbers.FindByKeys(byNumber, 1)) {
        cardholder.clear();
        picture.clear();
        return;
    }
    pxCard cards;
    pxCardRecord row;
    row.SetText("Number", byNumber.Text("Number"));
    if (!cards.Find(row))
        return;
    cardholder = row.Text("Name");
    // GetGraphicName then asks for the tracking response's graphic in place of the event's own.
    if (*row.Text("Tracking") == 'Y')
        responseName = CardTracking;
    if (!EvBadgingAvailable())
        return;
    pxBadge badges;
    pxBadgeRecord badge;
    badge.SetNumber("Datakey", card);
    if (badges.Find(badge) && *badge.Text("PhotoFile"))
        picture = badge.Text("PhotoFile");
}

bool EvTrigger::GetGraphicName(std::string &name) const {
    name.clear();
    const std::int32_t c = StateCode();
    if (!point.empty()) {
        if (pointKind == EvInputPoint) {
            pxInputPointRecord row;
            if (c != 1 && c != 2)
                name = NoPicture;
            else if (findPoint<pxInputPoint>(*this, row))
                name = c == 1 ? row.Text("Closed Graphic") : row.Text("Open Graphic");
        } else if (pointKind == EvOutputPoint) {
            pxOutputPointRecord row;
            // Code 7 counts as open here, although BuildStateText does not ask the point for a
            // state name with it.
            const bool closed = c == 1 || c == 11, open = c == 2 || c == 7 || c == 10;
            if (!closed && !open)
                name = NoPicture;
            else if (findPoint<pxOutputPoint>(*this, row))
                name = closed ? row.Text("Closed Graphic") : row.Text("Open Graphic");
        } else {
            pxAccessPointRecord row;
            if (findPoint<pxAccessPoint>(*this, row))
                name = row.Text("Graphic");
        }
    }
    // NoPicture does not count as a name, so a point without a graphic for this state falls
    // through to the response's graphic.
    if (named(name))
        return true;
    // The pointer leads into the response cache, so the text is copied into name at once.
    const pxExceptionRecord *response = LookupResponse(responseName);
    name = response ? response->Text("Graphics") : "";
    return named(name);
}

} // namespace orvessa::client
