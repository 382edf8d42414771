#pragma once
// A panel of one of the two oldest models as far as its download lines go: it reads each line
// addressed to it by its model's rules and keeps what it was told (the set-up and options, the
// card format, occupancy and keypad of a 4420, zones, the cards of its door, outputs, status
// number, clock, raw text). A line it cannot read is refused. The event lines the two models
// send are built here too.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace panelsim {

enum class PanelKind {
    Plain,   // answers "+" to everything and keeps nothing
    Apm4410,
    Apm4420,
};

class ApmPanel {
public:
    struct Zone {
        std::string start, stop, days;
    };
    struct Card {
        char letter = 0;
        bool overridesPassback = false;
    };
    struct Occupancy {
        std::string output;
        bool entryHeadDisabled = false;
        std::string limit, current;
    };
    // "on", "off", or "pulse <seconds>".
    using OutputState = std::string;

    explicit ApmPanel(PanelKind kind = PanelKind::Plain) : kind_(kind) {}

    // One download line of this panel ("U 05-1234;A"); false for a line its model cannot read,
    // which leaves everything as it was.
    bool take(const std::string &line);

    PanelKind kind() const { return kind_; }
    // Set by "C nn-B,<site code><options>".
    bool initialized() const { return initialized_; }
    const std::string &siteCode() const { return siteCode_; }
    // The option list as sent (",1,3", ",7:10,9", ",", or empty).
    const std::string &options() const { return options_; }
    const std::string &cardFormat() const { return cardFormat_; }
    const std::optional<Occupancy> &occupancy() const { return occupancy_; }
    int keypadDigits() const { return keypadDigits_; }
    // Cleared zones are gone.
    const std::map<char, Zone> &zones() const { return zones_; }
    const std::map<std::string, Card> &cards() const { return cards_; }
    const std::map<int, OutputState> &outputs() const { return outputs_; }
    int statusNumber() const { return statusNumber_; }
    const std::string &time() const { return time_; }
    const std::string &date() const { return date_; }
    const std::string &year() const { return year_; }
    const std::vector<std::string> &rawTexts() const { return rawTexts_; }

private:
    bool is4420() const { return kind_ == PanelKind::Apm4420; }
    bool takeSetUp(const std::string &body);
    bool optionsValid(const std::string &options) const;
    bool takeOccupancy(const std::string &body);
    bool takeZone(const std::string &body);
    bool takeCard(const std::string &body);
    bool takeOutput(const std::string &body);

    PanelKind kind_;
    bool initialized_ = false;
    std::string siteCode_;
    std::string options_;
    std::string cardFormat_;
    std::optional<Occupancy> occupancy_;
    int keypadDigits_ = 0;
    std::map<char, Zone> zones_;
    std::map<std::string, Card> cards_;
    std::map<int, OutputState> outputs_;
    int statusNumber_ = -1;
    std::string time_, date_, year_;
    std::vector<std::string> rawTexts_;
};

// The event lines of the two models: the text that follows the reader field.
namespace events {

// " " or "X" (exit reader), the mark (" " granted, "*" refused), a character, the card, a
// two-character reason ("OK" for a granted read), and the text cut to the model's length (9
// characters on a 4410, 12 on a 4420).
std::string CardRead(PanelKind kind, bool exit, char mark, const std::string &card, const std::string &reason,
                     const std::string &text);
std::string Input(int number, bool alarm);      // "#3 ALARM", "#3 NORMAL"
std::string DoorContact(bool open);            // "DOOR OPEN", "DOOR CLOSED"
std::string Restart();                         // "& RESTART"
std::string Loop(bool failed);                 // "LOOP FAIL", "LOOP RESTORED"
std::string Power(bool lost);                  // "A POWER LOSS", "A POWER RESTORED" (4420)
std::string Battery(bool low);                 // "BATTERY LOW", "BATTERY NORMAL" (4420)
std::string MemoryError(int number);           // "MEMORY ERROR 5" (4420)
std::string Tamper(bool alarm);                // "TAMPER ALARM", "TAMPER NORMAL" (4420)

} // namespace events

} // namespace panelsim
