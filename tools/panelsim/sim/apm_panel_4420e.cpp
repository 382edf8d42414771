// What a 4420e panel keeps beyond the 4420: the holiday parts of its zones, the two holiday
// lists, the point schedules by slot, the site codes, cards with their interval letters and
// the reader lock; and how it answers the state queries of its doors, inputs and outputs.
#include "tools/panelsim/sim/apm_panel.h"

#include "tools/panelsim/sim/panel_text.h"

namespace panelsim {

namespace {

using namespace text;

constexpr int kListEntries = 10;
constexpr int kMaxSlot = 24;
constexpr int kMaxQueriedOutput = 64;
constexpr int kMaxQueriedInput = 99;

bool isZoneLetters(const std::string &letters) {
    for (char c : letters)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

} // namespace

void ApmPanel::setInputAlarm(int input, bool alarm) { inputAlarms_[input] = alarm; }

std::optional<bool> ApmPanel::queryAnswer(const std::string &line) const {
    // "O nn-<output>Q" (a door by its lock output: 1 and 3) and "I nn-<input - 1, two digits>Q"
    if (kind_ != PanelKind::Apm4420e || line.size() < 7 || line.back() != 'Q')
        return std::nullopt;
    const std::string digits = line.substr(5, line.size() - 6);
    if (!allDigits(digits))
        return std::nullopt;
    const int n = number(digits);
    if (line[0] == 'O' && n <= kMaxQueriedOutput) {
        const auto output = outputs_.find(n);
        return output != outputs_.end() && output->second == "on";
    }
    if (line[0] == 'I' && digits.size() == 2 && n < kMaxQueriedInput) {
        const auto input = inputAlarms_.find(n + 1);
        return input != inputAlarms_.end() && input->second;
    }
    return std::nullopt;
}

bool ApmPanel::takeStatusOrSiteCodes(const std::string &body) {
    // "nnn", or on a 4420e "<site code>,<site codes>"
    if (body.size() == 3 && allDigits(body)) {
        statusNumber_ = number(body);
        return true;
    }
    if (!is4420e() || body.find(',') == std::string::npos)
        return false;
    siteCodes_ = body;
    return true;
}

bool ApmPanel::takeHolidayZone(char letter, const std::string &body) {
    // "<letter>;hh:mm-hh:mm,H1"
    const std::string start = body.substr(2, 5), stop = body.substr(8, 5);
    if (!isTime(start) || !isTime(stop))
        return false;
    const auto found = zones_.find(letter);
    Zone zone = found == zones_.end() ? Zone{} : found->second;
    std::string &part = body.substr(14) == "H1" ? zone.h1 : zone.h2;
    part = start == "00:00" && stop == "00:00" ? std::string() : start + "-" + stop;
    if (zone.start.empty() && zone.h1.empty() && zone.h2.empty())
        zones_.erase(letter);
    else
        zones_[letter] = zone;
    return true;
}

bool ApmPanel::takeHoliday(const std::string &body) {
    // "<list><entry>;hh:mm,mm/dd-hh:mm,mm/dd"; all zeros clear the entry
    if (body.size() != 26 || body[2] != ';' || body[8] != ',' || body[14] != '-' || body[20] != ',')
        return false;
    const int list = body[0] - '0', entry = body[1] - '0';
    if (list < 1 || list > 2 || entry < 0 || entry >= kListEntries)
        return false;
    const Holiday holiday{body.substr(3, 5), body.substr(9, 5), body.substr(15, 5), body.substr(21, 5)};
    if (!isTime(holiday.startTime) || !isMonthDay(holiday.startDate) || !isTime(holiday.stopTime) ||
        !isMonthDay(holiday.stopDate))
        return false;
    if (holiday.startDate == "00/00" && holiday.stopDate == "00/00")
        holidays_.erase({list, entry});
    else
        holidays_[{list, entry}] = holiday;
    return true;
}

bool ApmPanel::takeSchedule(const std::string &body) {
    // "<slot, two digits>;<zone letters>"; no letters clear the slot
    if (body.size() < 3 || body[2] != ';' || !allDigits(body.substr(0, 2)))
        return false;
    const int slot = number(body.substr(0, 2));
    const std::string letters = body.substr(3);
    if (slot < 1 || slot > kMaxSlot || !isZoneLetters(letters))
        return false;
    if (letters.empty())
        schedules_.erase(slot);
    else
        schedules_[slot] = letters;
    return true;
}

bool ApmPanel::takeReaderLock(const std::string &body) {
    if (body != "N" && body != "F")
        return false;
    readerLocked_ = body == "N";
    return true;
}

bool ApmPanel::takeCardLetters(std::string card, const std::string &letters) {
    const bool overrides = card.starts_with("P");
    if (overrides)
        card.erase(0, 1);
    if (!allDigits(card) || letters.empty() || !isZoneLetters(letters))
        return false;
    cards_[card] = Card{letters[0], overrides, letters, {}, {}};
    return true;
}

} // namespace panelsim
