/*
 * Plays one panel's side of the download: a line comes in through answer, which tries the 4420p
 * markers, then the state queries, and last hands it to take. take picks a handler by the line's
 * first letter and the model, and the result becomes "+" or " ?". The handlers here finish their
 * checks before they write a member, which keeps a refused line without effect. The events
 * functions are separate from that state and only format text.
 */
#include "tools/panelsim/sim/apm_panel.h"

#include "tools/panelsim/sim/panel_text.h"

#include <algorithm>
#include <cstdio>

namespace panelsim {

namespace {

using namespace text;

constexpr std::size_t kCardText4410 = 9;
constexpr std::size_t kCardText4420 = 12;

// "", "1-7" or day numbers 1-7 joined by ",".
bool isDayList(const std::string &days) {
    // "1,3,5" passes and so does a single "4", but "1-7" is the only range known: "1-5" is refused
    // as a part longer than one character.
    if (days.empty() || days == "1-7")
        return true;
    for (const std::string &day : split(days, ','))
        if (day.size() != 1 || day[0] < '1' || day[0] > '7')
            return false;
    return true;
}

} // namespace

bool ApmPanel::take(const std::string &line) {
    if (kind_ == PanelKind::Plain)
        return true;
    // The layout is a letter, a blank, two address characters and "-", with the body from index 5.
    // The address is not compared here, so the caller must have chosen the right panel. The size
    // test comes first because it guards the indexing; the body may still be empty.
    if (line.size() < 5 || line[1] != ' ' || line[4] != '-')
        return false;
    const std::string body = line.substr(5);
    if (is4420k() && (line[0] == 'w' || line[0] == 'p'))
        return take4420k(line[0], body);
    if (is4420p() && std::string("OIXAMKGB").find(line[0]) != std::string::npos)
        return take4420p(line[0], body);
    switch (line[0]) {
    case 'C': return takeSetUp(body);
    case 'F':
        if (!is4420() || body.empty())
            return false;
        cardFormat_ = body;
        return true;
    case 'L': return is4420() && takeOccupancy(body);
    case 'K':
        if (!is4420() || !allDigits(body) || number(body) < 3 || number(body) > 16)
            return false;
        keypadDigits_ = number(body);
        return true;
    case 'Z': return takeZone(body);
    case 'U': return takeCard(body);
    // A state query sent straight to take counts as readable and changes nothing; only answer
    // reports the point's state.
    case 'O': return queryAnswer(line).has_value() || takeOutput(body);
    case 'I': return queryAnswer(line).has_value();
    case 'S': return takeStatusOrSiteCodes(body);
    case 'H': return is4420e() && takeHoliday(body);
    case 'Q': return is4420e() && takeSchedule(body);
    case 'N': return is4420e() && takeReaderLock(body);
    case 'T':
        if (!isTime(body))
            return false;
        time_ = body;
        return true;
    case 'D':
        // Expects two digits, "/", two digits, ";" and a digit from 1 to 7, as in "01/02;3". Only
        // the form of the first two numbers is tested, not their range.
        if (body.size() != 7 || body[2] != '/' || body[5] != ';' || !allDigits(body.substr(0, 2)) ||
            !allDigits(body.substr(3, 2)) || body[6] < '1' || body[6] > '7')
            return false;
        date_ = body;
        return true;
    case 'Y':
        if (body.size() != 2 || !allDigits(body))
            return false;
        year_ = body;
        return true;
    case 'R': rawTexts_.push_back(body); return true;
    // Accepted without keeping anything.
    case 'G': return body.starts_with("L:");
    default: return false;
    }
}

std::string ApmPanel::answer(const std::string &line) {
    if (is4420p())
        if (const std::optional<std::string> marker = answer4420p(line))
            return *marker;
    // Must come before take, which would give "+" for a query whether its point is on or off.
    // Plain is left out because it answers "+" to everything.
    if (const std::optional<bool> on = kind_ == PanelKind::Plain ? std::nullopt : queryAnswer(line)) {
        ++queriesAnswered_;
        return *on ? "+" : " ?";
    }
    return take(line) ? "+" : " ?";
}

bool ApmPanel::takeSetUp(const std::string &body) {
    // The "O" form replaces the options alone; site code, ring size and initialized_ stay as they
    // are.
    if (body.starts_with("O")) {
        if (!optionsValid(body.substr(1)))
            return false;
        options_ = body.substr(1);
        return true;
    }
    if (!body.starts_with("B,"))
        return false;
    // The search starts behind "B,": in "B,12,1,3" it finds the comma at index 4, giving the site
    // code "12" and the options ",1,3". Without a further comma the rest is all site code.
    const std::size_t siteEnd = body.find(',', 2);
    const std::string options = siteEnd == std::string::npos ? std::string() : body.substr(siteEnd);
    if (!optionsValid(options))
        return false;
    // Written only once the options have passed. On a 4420p or 4420k, ",7:5" then sets a ring of 5
    // * 200 = 1000 lines; a unit count below 1 is raised to 1, and without that option the ring
    // size is unchanged.
    siteCode_ = body.substr(2, siteEnd == std::string::npos ? std::string::npos : siteEnd - 2);
    options_ = options;
    // The event buffer holds 200 events a unit.
    if (const std::size_t buffer = options.find(",7:"); is4420p() && buffer != std::string::npos)
        ringSize_ = static_cast<std::size_t>(std::max(1, number(options.substr(buffer + 3)))) * 200;
    initialized_ = true;
    return true;
}

bool ApmPanel::optionsValid(const std::string &options) const {
    if (options.empty() || options == ",")
        return true;
    if (options[0] != ',')
        return false;
    // Each test only adds to what earlier models accept, and an option that none of them claims
    // refuses the whole list. ",7:10,9" therefore passes on a 4420 but not on a 4410.
    for (const std::string &option : split(options.substr(1), ',')) {
        if (option.size() == 1 && option[0] >= '1' && option[0] <= '4')
            continue;
        if (is4420() && (option == "9" || ((option.starts_with("7:") || option.starts_with("8:")) &&
                                           allDigits(option.substr(2)))))
            continue;
        if (is4420e() && (option == "A" || option == "B"))
            continue;
        if (is4420p() && (option == "C:N" || option == "C:F" || option == "D" ||
                          (option.starts_with("3:") && allDigits(option.substr(2)))))
            continue;
        if (is4420k() && optionValid4420k(option))
            continue;
        return false;
    }
    return true;
}

bool ApmPanel::takeOccupancy(const std::string &body) {
    // "<output>[X],<limit>,<current>"
    const std::vector<std::string> parts = split(body, ',');
    if (parts.size() != 3)
        return false;
    // Filled as a local and stored whole at the end: "12X,50,0" gives output "12" with the entry
    // head disabled, limit "50" and current "0".
    Occupancy occupancy;
    occupancy.output = parts[0];
    if (occupancy.output.ends_with("X")) {
        occupancy.entryHeadDisabled = true;
        occupancy.output.pop_back();
    }
    if (!allDigits(occupancy.output) || !allDigits(parts[1]) || !allDigits(parts[2]))
        return false;
    occupancy.limit = parts[1];
    occupancy.current = parts[2];
    occupancy_ = occupancy;
    return true;
}

bool ApmPanel::takeZone(const std::string &body) {
    // "<letter>;hh:mm-hh:mm,<days>", and on a 4420e "<letter>;hh:mm-hh:mm,H1" or ",H2"
    if (body.size() < 14 || body[0] < 'A' || body[0] > 'Z' || body[1] != ';' || body[7] != '-' || body[13] != ',')
        return false;
    // Has to precede the day check, which would refuse "H1" and "H2".
    if (is4420e() && (body.substr(14) == "H1" || body.substr(14) == "H2"))
        return takeHolidayZone(body[0], body);
    const std::string start = body.substr(2, 5), stop = body.substr(8, 5), days = body.substr(14);
    if (!isTime(start) || !isTime(stop) || !isDayList(days))
        return false;
    // "00:00-00:00" with days still counts as a zone; only without them does it clear.
    const bool cleared = start == "00:00" && stop == "00:00" && days.empty();
    if (!is4420e()) {
        if (cleared)
            zones_.erase(body[0]);
        else
            zones_[body[0]] = Zone{start, stop, days, {}, {}};
        return true;
    }
    // Creates the zone if it is new and leaves its holiday parts alone, unlike the whole
    // replacement for earlier models above. The erase below also removes an entry made here by
    // clearing an unknown zone, and the reference must not be used after it.
    Zone &zone = zones_[body[0]];
    zone.start = cleared ? std::string() : start;
    zone.stop = cleared ? std::string() : stop;
    zone.days = days;
    if (zone.start.empty() && zone.h1.empty() && zone.h2.empty())
        zones_.erase(body[0]);
    return true;
}

bool ApmPanel::takeCard(const std::string &body) {
    // "[P]<card>;<letter>" adds, "<card>;" removes; only a 4420 knows "P", only a 4420e
    // "[P]<card>:<letters>", only a 4420k "[P]<card>:<letters>;L:<from>-<to>".
    if (is4420k() && body.find(";L:") != std::string::npos)
        return takeLimitedCard(body);
    const std::size_t colon = body.find(':');
    // The test for a missing ";" keeps the one-zone form apart from the list of letters.
    if (is4420e() && colon != std::string::npos && body.find(';') == std::string::npos)
        return takeCardLetters(body.substr(0, colon), body.substr(colon + 1));
    const std::size_t semicolon = body.find(';');
    if (semicolon == std::string::npos)
        return false;
    std::string card = body.substr(0, semicolon);
    const std::string letter = body.substr(semicolon + 1);
    // "P1234;A" becomes card "1234" with the override. On a 4410 the "P" stays and fails the digit
    // test.
    const bool overrides = is4420() && card.starts_with("P");
    if (overrides)
        card.erase(0, 1);
    if (!allDigits(card))
        return false;
    if (letter.empty()) {
        if (overrides)
            return false;
        // Removing a card that is not held still counts as taken.
        cards_.erase(card);
        return true;
    }
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z')
        return false;
    // One zone a line: a card sent again with another zone holds both.
    const auto known = cards_.find(card);
    // "1234;A" followed by "1234;B" leaves the letters "AB" with 'A' still first; a repeated
    // letter is not added twice, and the passback flag follows the latest line. A limited-use card
    // skips this branch and is replaced below, losing its date range.
    if (known != cards_.end() && known->second.limitedFrom.empty()) {
        Card &kept = known->second;
        kept.overridesPassback = overrides;
        if (kept.letters.find(letter[0]) == std::string::npos)
            kept.letters += letter[0];
        return true;
    }
    cards_[card] = Card{letter[0], overrides, letter, {}, {}};
    return true;
}

bool ApmPanel::takeOutput(const std::string &body) {
    // "<n>P<seconds>", "<n>N", "<n>F"
    std::size_t digits = 0;
    while (digits < body.size() && isDigit(body[digits]))
        ++digits;
    // "5P3" gives output 5 and the rest "P3", stored as "pulse 3". A body with no leading digit
    // becomes 0 and is refused by the range test.
    const int output = digits == 0 ? 0 : number(body.substr(0, digits));
    if (output < 1 || output > 99)
        return false;
    const std::string rest = body.substr(digits);
    if (rest == "N" || rest == "F") {
        // Shares outputs_ with setOutputOn, so the later of a download line and a reported change
        // wins.
        outputs_[output] = rest == "N" ? "on" : "off";
        return true;
    }
    // A pulse is a single digit from 1 to 9, so "5P10" is refused.
    if (rest.size() != 2 || rest[0] != 'P' || rest[1] < '1' || rest[1] > '9')
        return false;
    outputs_[output] = "pulse " + rest.substr(1);
    return true;
}

namespace events {

std::string CardRead(PanelKind kind, bool exit, char mark, const std::string &card, const std::string &reason,
                     const std::string &text) {
    // On a 4410 "FRONT OFFICE" is cut to "FRONT OFF". Shorter text is neither cut nor padded, and
    // every kind but Apm4410 gets the longer limit.
    const std::size_t length = kind == PanelKind::Apm4410 ? kCardText4410 : kCardText4420;
    return std::string(1, exit ? 'X' : ' ') + mark + "1 " + card + " " + reason + " " + text.substr(0, length);
}

std::string Input(int number, bool alarm) { return "#" + std::to_string(number) + (alarm ? " ALARM" : " NORMAL"); }

// Pads the number with zeros to three digits, so input 5 reads "#005" where Input writes "#5".
std::string Input4420p(int number, const std::string &state) {
    char text[32];
    std::snprintf(text, sizeof text, "#%03d ", number);
    return text + state;
}

std::string Output(int number, const std::string &state) {
    char text[32];
    std::snprintf(text, sizeof text, "OUTPUT  %03d ", number);
    return text + state;
}
std::string DoorContact(bool open) { return open ? "DOOR OPEN" : "DOOR CLOSED"; }
std::string DoorAjar() { return "DOOR AJAR"; }
std::string Egress() { return "EGRESS"; }
std::string Restart() { return "& RESTART"; }
// In Loop, Power, Battery and Tamper, true gives the trouble text and false the text for its end.
std::string Loop(bool failed) { return failed ? "LOOP FAIL" : "LOOP RESTORED"; }
std::string Power(bool lost) { return lost ? "A POWER LOSS" : "A POWER RESTORED"; }
std::string Battery(bool low) { return low ? "BATTERY LOW" : "BATTERY NORMAL"; }
std::string MemoryError(int number) { return "MEMORY ERROR " + std::to_string(number); }
std::string Tamper(bool alarm) { return alarm ? "TAMPER ALARM" : "TAMPER NORMAL"; }

} // namespace events

} // namespace panelsim
