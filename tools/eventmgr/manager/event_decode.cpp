/*
 * Cuts an event text into its fields and then works out what a station's row would show for it.
 * SplitEventText needs no tables and comes first; CompleteEvent reads the code, kind, path, card
 * and ancillary text it found and fills in the rest. A missing point row leads to the standard
 * state word or the text as received, and a missing card row leaves the cardholder empty, so
 * completion reports no failure.
 */
#include "tools/eventmgr/manager/event_decode.h"

#include "common/pxtables/pxtables.h"

#include <charconv>
#include <cstdlib>
#include <map>

namespace eventmgr {

namespace {

constexpr std::size_t kPathPart = 31;
// Set in a code beside the state itself: 0xC00 is state 0x800 (2048, valid access) at an exit
// reader.
constexpr std::int32_t kExitBit = 0x400;

const std::map<std::int32_t, const char *> &stateWords() {
    static const std::map<std::int32_t, const char *> words = {
        {1, "closed"}, {2, "open"}, {3, "secure mode"}, {4, "alarm"}, {5, "access mode"}, {6, "granted access"},
        {7, "pulsed"}, {8, "armed"}, {9, "disarmed"}, {10, "latched on"}, {11, "latched off"}, {16, "locked"},
        {17, "unlocked"}, {18, "egress granted"}, {19, "door ajar"}, {20, "connected"}, {21, "disconnected"},
        {256, "loop failed"}, {257, "loop returned to normal"}, {258, "apm failed"}, {259, "apm returned to normal"},
        {260, "unrecoginized APM"}, {261, "battery low"}, {262, "battery normal"}, {263, "AC power fail"},
        {264, "AC power normal"}, {265, "restarted"}, {267, "bad message"}, {269, "general error"},
        {270, "connect failure"}, {271, "disconnect fail"}, {272, "COM port DCB fail"}, {273, "COM port failure"},
        {274, "COM port write failure"}, {275, "COM port read failure"}, {276, "COM port setup failure"},
        {277, "unexpected message"}, {278, "message overflow"}, {279, "invalid command"}, {280, "command lost"},
        {281, "APM rejected command"}, {282, "command retry failure"}, {283, "checksum memory error (0)"},
        {284, "database memory error (1)"}, {285, "database memory error (2)"}, {286, "timezone memory error (3)"},
        {304, "Logon"}, {305, "Logoff"}, {2048, "valid access"}, {2049, "under DURESS"}, {2050, "mask error"},
        {2051, "parity error"}, {2052, "site code violation"}, {2053, "incorrect PIN"},
        {2054, "time schedule violation"}, {2055, "pass-back violation"}, {2056, "card number invalid"},
        {2057, "lock violation"},
    };
    return words;
}

// The labels of the ancillary text.
constexpr const char *kIdNumber = "I.D. Number: ";
constexpr const char *kSiteCode = "Site Code: ";
constexpr const char *kKeypad = "Keypad: ";
constexpr const char *kUserId = "User ID: ";
constexpr const char *kReason = "Reason: ";
constexpr const char *kLoopData = "Loop data: ";
constexpr const char *kInputPoint = "Input Point: ";

// Reads the leading digits and ignores what follows, so 12x gives 12. An empty, non-numeric or
// out-of-range text gives 0, since from_chars leaves the value untouched on failure.
template <typename T> T readNumber(std::string_view text) {
    T value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Takes the next field off the front of text. The last field needs no carriage return, and once
// the text is used up each further call gives an empty field, so a short event text needs no
// special case.
std::string_view nextLine(std::string_view &text) {
    const std::size_t end = text.find('\r');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
}

// For NET@A1@DOOR, index 1 skips past the first @ and gives A1; a path with too few parts gives an
// empty string. For the last part find answers npos, the largest value, so min falls back to the
// length limit.
std::string pathPart(std::string_view path, int index) {
    for (int i = 0; i < index; ++i) {
        const std::size_t at = path.find('@');
        if (at == std::string_view::npos)
            return {};
        path.remove_prefix(at + 1);
    }
    return std::string(path.substr(0, std::min(path.find('@'), kPathPart)));
}

bool inRange(std::int32_t c, std::int32_t low, std::int32_t high) { return c >= low && c <= high; }

// The point's own name for the state, from its input or output row; empty for doors and
// missing rows.
std::string pointStateText(const DecodedEvent &e, std::int32_t c) {
    if (e.point.empty())
        return {};
    // An output point's codes 10 and 11 (latched on, latched off) use its open and closed names;
    // an input point has no name of its own for them and gets the standard word.
    if (e.kind == 1 && (c == 1 || c == 2)) {
        pxInputPoint table;
        pxInputPointRecord row;
        row.SetText("Name", e.point), row.SetText("Network", e.network), row.SetText("APM", e.apm);
        if (table.Find(row))
            return c == 1 ? row.Text("Closed Name") : row.Text("Open Name");
    } else if (e.kind == 2 && (c == 1 || c == 2 || c == 10 || c == 11)) {
        pxOutputPoint table;
        pxOutputPointRecord row;
        row.SetText("Name", e.point), row.SetText("Network", e.network), row.SetText("APM", e.apm);
        if (table.Find(row))
            return c == 1 || c == 11 ? row.Text("Closed Name") : row.Text("Open Name");
    }
    return {};
}

// The input point's number from its address (101-199 and 301-399 count from 1); nothing
// when the row is missing.
bool inputPointNumber(const DecodedEvent &e, std::string &number) {
    pxPoint table;
    pxPointRecord row;
    row.SetText("Name", e.point), row.SetText("Network", e.network), row.SetText("APM", e.apm);
    if (e.point.empty() || !table.Find(row))
        return false;
    // Addresses 105 and 305 both give 5, while 7 stays 7.
    int n = std::atoi(row.Text("Address"));
    if (n > 100 && n < 300)
        n -= 100;
    else if (n > 300 && n < 400)
        n -= 300;
    number = std::to_string(n);
    return true;
}

// The label the code gives the ancillary text; for some codes an input point shows its
// number instead.
const char *labelFor(std::int32_t c, bool &numberInstead, bool hasText) {
    // The flag only asks for the number; CompleteEvent still needs an input point with a row.
    // Codes 1, 2, 10, 11 and 269 to 271 ask for it when no text came, a code unknown here even
    // when text came. Codes 2052 and 2053 keep their label before an empty text.
    numberInstead = false;
    if (c == 1 || c == 2 || c == 10 || c == 11) {
        numberInstead = !hasText;
        return hasText ? kUserId : nullptr;
    }
    if (inRange(c, 3, 9) || inRange(c, 16, 18) || c == 20 || c == 21 || c == 304 || c == 305)
        return hasText ? kUserId : nullptr;
    if (c == 260 || c == 267 || c == 277 || inRange(c, 279, 282))
        return hasText ? kLoopData : nullptr;
    if (inRange(c, 269, 271)) {
        numberInstead = !hasText;
        return hasText ? kReason : nullptr;
    }
    if (c == 2048 || c == 2049)
        return hasText ? kIdNumber : nullptr;
    if (c == 2052)
        return kSiteCode;
    if (c == 2053)
        return kKeypad;
    const bool known = c == 19 || inRange(c, 256, 259) || inRange(c, 261, 265) || inRange(c, 272, 276) ||
                       c == 278 || inRange(c, 283, 286) || c == 2050 || c == 2051 || inRange(c, 2054, 2057);
    numberInstead = !known;
    return nullptr;
}

void lookUpCardholder(DecodedEvent &e) {
    // A card text that is empty or not a number converts to 0 and is taken as no card.
    const double number = std::strtod(e.card.c_str(), nullptr);
    if (number == 0)
        return;
    pxCardByNumber numbers;
    pxCardByNumberRecord byNumber;
    byNumber.SetNumber("IntNumber", number);
    if (!numbers.FindByKeys(byNumber, 1))
        return;
    // The number only leads to the card's Number text, which is the key the card table is searched
    // by.
    pxCard cards;
    pxCardRecord card;
    card.SetText("Number", byNumber.Text("Number"));
    if (cards.Find(card))
        e.cardholder = card.Text("Name");
}

} // namespace

DecodedEvent SplitEventText(std::string_view text) {
    DecodedEvent e;
    // Each nextLine call uses up a field, so these statements must keep the order of the fields in
    // the text.
    e.response = nextLine(text);
    const std::string_view path = nextLine(text);
    e.network = pathPart(path, 0);
    e.apm = pathPart(path, 1);
    e.point = pathPart(path, 2);
    e.code = readNumber<std::int32_t>(nextLine(text));
    e.time = readNumber<std::int64_t>(nextLine(text));
    e.kind = readNumber<std::int32_t>(nextLine(text));
    e.card = nextLine(text);
    e.ancillary = nextLine(text);
    return e;
}

std::string StateWord(std::int32_t code) {
    // The mask also drops the bits above 0xFFF, so flags there do not hide the word either.
    const auto it = stateWords().find(code & 0xBFF);
    return it == stateWords().end() ? std::string() : it->second;
}

void CompleteEvent(DecodedEvent &e) {
    const std::int32_t c = e.code & 0xBFF;
    e.cardEvent = inRange(c, 2048, 2057);
    e.exitReader = (e.code & kExitBit) != 0;
    e.stateWord = pointStateText(e, c);
    if (e.stateWord.empty())
        e.stateWord = StateWord(c);
    bool numberInstead = false;
    const char *label = labelFor(c, numberInstead, !e.ancillary.empty());
    std::string number;
    // An open input point (code 2, kind 1) without text at address 305 gives "Input Point: 5". If
    // its row is missing, the label is null and the text stays empty.
    if (numberInstead && e.kind == 1 && inputPointNumber(e, number))
        e.labelled = kInputPoint + number;
    else
        e.labelled = label ? label + e.ancillary : e.ancillary;
    if (e.cardEvent)
        lookUpCardholder(e);
}

} // namespace eventmgr
