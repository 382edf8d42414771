// What a 4420k panel keeps beyond the 4420p: the custom Wiegand format in up to two lines, the
// timed anti-passback, the date range of limited-use cards, and the options of its longer list
// (egress opening the door or not, limited use, timed anti-passback, sentinel messages).
#include "tools/panelsim/sim/apm_panel.h"

#include "tools/panelsim/sim/panel_text.h"

#include <algorithm>
#include <cctype>

namespace panelsim {

namespace {

using namespace text;

constexpr std::size_t kMaxWiegandLine = 60;
constexpr std::size_t kMaxAntipassbackDigits = 3;

// An empty string fails here: takeLimitedCard reads letters[0] and relies on this check for at
// least one letter.
bool isZoneLetters(const std::string &letters) {
    for (char c : letters)
        if (c < 'A' || c > 'Z')
            return false;
    return !letters.empty();
}

// "mm/dd/yy".
bool isShortDate(const std::string &text) {
    return text.size() == 8 && text[5] == '/' && isMonthDay(text.substr(0, 5)) && allDigits(text.substr(6));
}

} // namespace

// A letter other than 'w' is handled as the timed anti-passback, so the caller must pass on only
// letters meant for one of the two. Accepted 'w' parts pile up in order of arrival, while a new
// anti-passback time replaces the old one.
bool ApmPanel::take4420k(char letter, const std::string &body) {
    if (letter == 'w') {
        // One ";"-part of a custom format: never empty, never another ";".
        if (body.empty() || body.size() > kMaxWiegandLine || body.find(';') != std::string::npos)
            return false;
        wiegandLines_.push_back(body);
        return true;
    }
    // "p nn-<seconds>"
    if (body.size() > kMaxAntipassbackDigits || !allDigits(body))
        return false;
    // Kept as text, so leading zeros survive: "005" stays "005".
    timedAntipassback_ = body;
    return true;
}

bool ApmPanel::takeLimitedCard(const std::string &body) {
    // "[P]<card>:<letters>;L:mm/dd/yy-mm/dd/yy"
    const std::size_t colon = body.find(':'), limit = body.find(";L:");
    // The marker ";L:" has a colon of its own. Without a colon ahead of it, find() hits that one,
    // at limit + 2, and the body is refused here.
    if (colon == std::string::npos || colon > limit)
        return false;
    std::string card = body.substr(0, colon);
    const bool overrides = card.starts_with("P");
    if (overrides)
        card.erase(0, 1);
    // In "P123:AB;L:01/01/30-12/31/30" the colon is at 4 and the marker at 7, so 7 - 4 - 1 = 2
    // letters are cut out and the dates start at 10.
    const std::string letters = body.substr(colon + 1, limit - colon - 1);
    const std::vector<std::string> range = split(body.substr(limit + 3), '-');
    if (!allDigits(card) || !isZoneLetters(letters) || range.size() != 2 || !isShortDate(range[0]) ||
        !isShortDate(range[1]))
        return false;
    // The key is the card number without its "P"; an entry already under that number is replaced
    // whole, dates included.
    cards_[card] = Card{letters[0], overrides, letters, range[0], range[1]};
    return true;
}

bool ApmPanel::optionValid4420k(const std::string &option) const {
    // The digit test comes first, so number() is given digits only. "G:1" and "G:64" pass, "G:0"
    // and "G:65" do not.
    if (option.starts_with("G:"))
        return allDigits(option.substr(2)) && number(option.substr(2)) >= 1 && number(option.substr(2)) <= 64;
    return option == "1:N" || option == "1:F" || option == "E" || option == "F" || option == "H";
}

bool ApmPanel::takeElevator(const std::string &body) {
    // "A;*:<pulse seconds>" or "B;<letter>:<zones>:<eight bytes 000-255>"
    if (body.starts_with("A;*:")) {
        if (!allDigits(body.substr(4)))
            return false;
        floorPulse_ = body.substr(4);
        return true;
    }
    const std::vector<std::string> parts = split(body, ':');
    // With parts[0] held to three characters starting "B;", its index 2 is the schedule letter;
    // the size test has to come before that read.
    if (!body.starts_with("B;") || body.size() < 3 || parts.size() != 3 || parts[0].size() != 3 ||
        !std::isalpha(static_cast<unsigned char>(parts[0][2])))
        return false;
    const std::vector<std::string> bytes = split(parts[2], ',');
    if (bytes.size() != 8)
        return false;
    for (const std::string &byte : bytes)
        if (byte.size() != 3 || !allDigits(byte) || number(byte) > 255)
            return false;
    // The letter becomes the key and the rest is joined again as "<zones>:<bytes>", replacing what
    // that letter had.
    floorSchedules_[parts[0][2]] = parts[1] + ":" + parts[2];
    return true;
}

bool ApmPanel::takeFloorCard(const std::string &body) {
    // "<card>:[S];[L:mm/dd/yy-mm/dd/yy;]O;<letters>" loads, "<card>:;OD;<letters>" takes letters away.
    const std::size_t colon = body.find(':');
    const std::string card = body.substr(0, colon);
    if (colon == std::string::npos || !allDigits(card))
        return false;
    const std::vector<std::string> parts = split(body.substr(colon + 1), ';');
    // At least three parts are needed before the command can be read as the last but one, whether
    // or not a date range stands ahead of it.
    if (parts.size() < 3 || (parts[0] != "" && parts[0] != "S") || parts.back().empty())
        return false;
    const std::string &letters = parts.back();
    if (parts[parts.size() - 2] == "OD") {
        // A card not loaded before gets an empty entry here, and the command is still accepted.
        std::string &kept = floorCards_[card];
        for (char letter : letters)
            kept.erase(std::remove(kept.begin(), kept.end(), letter), kept.end());
        return true;
    }
    if (parts[parts.size() - 2] != "O" || (parts.size() == 4 && !parts[1].starts_with("L:")) || parts.size() > 4)
        return false;
    // The "S" mark is put straight ahead of the letters: "12:S;O;AB" is kept as "SAB" under card
    // 12. A date range is accepted but not stored.
    floorCards_[card] = parts[0] + letters;
    return true;
}

} // namespace panelsim
