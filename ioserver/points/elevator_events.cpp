// The elevator's panel reports: card reads of the car's reader become card events under the
// elevator's own event responses and modules; inputs, the door contact and the floors take the
// 4420p grammar (with the elevator's "ON"/"OFF" the other way round).
#include "ioserver/points/elevator.h"

#include "ioserver/points/floor_group.h"
#include "ioserver/publishing/services.h"

#include <cstdio>

namespace orvessa {

namespace {

constexpr std::size_t kMaxLeadingZeros = 30;

struct CardReason {
    const char *text;
    int code;
};
constexpr CardReason kReasons[] = {{"MA", 0x802}, {"PA", 0x803}, {"SC", 0x804}, {"KP", 0x805}, {"TZ", 0x806},
                               {"PB", 0x807}, {"B#", 0x808}, {"LK", 0x809}};

enum class CardKind { Valid, Duress, EntryReadError, Invalid, InvalidReload, Nothing };

// The labels are CardEventCode's results in decimal: 2048 is 0x800, and the exit reader adds
// 0x400, so 3072 is the same event there. Read errors have no exit label: 3074 and 3075 fall to
// Nothing and are not published.
CardKind kindOf(int code) {
    switch (code) {
    case 2048:
    case 3072: return CardKind::Valid;
    case 2049:
    case 3073: return CardKind::Duress;
    case 2050:
    case 2051: return CardKind::EntryReadError;
    case 2052:
    case 2053:
    case 2055:
    case 2057:
    case 3076:
    case 3077:
    case 3079:
    case 3081: return CardKind::Invalid;
    case 2054:
    case 2056:
    case 3078:
    case 3080: return CardKind::InvalidReload;
    default: return CardKind::Nothing;
    }
}

} // namespace

// The status decides first: without a '*' the reason is not looked at. "TZ" refused at the exit
// reader gives 0x400 + 0x806 = 0xC06, which kindOf takes as InvalidReload. A reason that is not in
// the table returns the bare base, which kindOf takes as Nothing.
int IOElevator::CardEventCode(char direction, char status, const std::string &reason) {
    const int base = direction == 'X' ? kExitReader : 0;
    if (status != '*')
        return base + kValidAccess;
    if (!reason.empty() && reason[0] == '*')
        return base + 0x801;
    for (const CardReason &r : kReasons)
        if (reason == r.text)
            return base + r.code;
    return base;
}

// "00123" becomes "123"; a card of up to 30 zeros and nothing else becomes empty.
std::string IOElevator::StripLeadingZeros(const std::string &card) {
    std::size_t at = 0;
    while (at < card.size() && at < kMaxLeadingZeros && card[at] == '0')
        ++at;
    return card.substr(at);
}

void IOElevator::ProcessEvent(int panelAddress, const std::string &text, timedate::Seconds time) {
    // Kept for the length of the base call, because ReadNumberedEvent may get an empty line and
    // still has to report the whole one.
    numberedLine_ = text;
    IOApm4420k::ProcessEvent(panelAddress, text, time);
    numberedLine_.clear();
}

void IOElevator::ReadNumberedEvent(int panelAddress, const std::string &line, timedate::Seconds time) {
    if (line.empty()) {
        // A line that was nothing but its number: there is no character in front of the "<".
        ReportLine(kBadMessage, numberedLine_, time);
        return;
    }
    if (line[0] == ' ' || line[0] == 'X')
        readCardReport(line, time);
    else
        ReadEvent4420p(panelAddress, line, time);
}

void IOElevator::readCardReport(const std::string &line, timedate::Seconds time) {
    char direction = 0, status = 0;
    char card[20] = {}, reason[3] = {}, text[13] = {};
    // The third character is skipped. The widths are one less than the buffers, and fields the
    // line lacks stay empty because the buffers start zeroed. "X*- 00123 TZ" gives direction X,
    // status *, card 00123 and reason TZ.
    std::sscanf(line.c_str(), "%c%c%*c %19[0-9] %2s %12s", &direction, &status, card, reason, text);
    std::string eventText = text;
    if (eventText.find('<') != std::string::npos && eventText.find('>') != std::string::npos)
        eventText.clear();
    CardEvent(CardEventCode(direction, status, reason), card, eventText, time);
}

void IOElevator::CardEvent(int code, const std::string &card, const std::string &text, timedate::Seconds time) {
    const CardKind kind = kindOf(code);
    // A card read wrongly at the entry reader is published without its number.
    NMessage message(code, text, 1, kind == CardKind::EntryReadError ? std::string(1, '0') : TrimCardNumber(card),
                     time, 0);
    CountDebugMessage("Access Point Message");
    // Stands before the enabled test, so a refused card is loaded again even on an elevator that
    // publishes nothing; the reload of valid cards below comes after it.
    if (kind == CardKind::InvalidReload && reloadCards_)
        reloadCard(card);
    if (!enabledWhenMade_ || kind == CardKind::Nothing)
        return;
    // The responses and module names come from the row as last read, not from a new lookup.
    const pxAPM4420kRecord &row = lastReadRow();
    const char *response = kind == CardKind::Valid    ? row.Text("Valid Access Exception")
                           : kind == CardKind::Duress ? row.Text("Duress Exception")
                                                      : row.Text("InValid Access Exception");
    PostException(response, message, networkName(), apmName_);
    if (kind == CardKind::Valid && reloadAll_)
        reloadCard(card);
    const char *module = kind == CardKind::Valid            ? row.Text("Valid String")
                         : kind == CardKind::Duress         ? row.Text("Duress String")
                         : kind == CardKind::EntryReadError ? ""
                                                            : row.Text("Invalid String");
    if (*module)
        RunPointModule({.module = module,
                        .cardText = StripLeadingZeros(card),
                        .runningCardText = StripLeadingZeros(card),
                        .code = code});
}

void IOElevator::reloadCard(const std::string &card) {
    const std::string number = StripLeadingZeros(card);
    // Just the last number is remembered: the same card twice in a row loads once, but card 12,
    // then 15, then 12 loads 12 again. The comparison is without leading zeros, so 0012 and 12 are
    // one card.
    if (number == lastReloadedCard_)
        return;
    CardPresented(number);
    lastReloadedCard_ = number;
}

void IOElevator::CardPresented(const std::string &card) {
    for (const auto &group : floorGroups_)
        group->ReloadCard(card);
    // Kept for this card's groups only: a later report of it reads its rights as they are then.
    lastEvaluated_ = {};
}

} // namespace orvessa
