#pragma once
// A panel of model 4410, 4420 or 4420e as far as its download lines go: it reads each line
// addressed to it by its model's rules and keeps what it was told (the set-up and options, the
// card format, occupancy and keypad of a 4420, zones, the cards of its door, outputs, status
// number, clock, raw text; on a 4420e also the zones' holiday parts, the two holiday lists,
// the point schedules by slot, the site codes and the reader lock). A line it cannot read is
// refused; a 4420e answers its state queries "+" for a point that is on (an output switched on,
// an input in alarm) and " ?" for one that is off. The event lines the models send are built
// here too.
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace panelsim {

enum class PanelKind {
    Plain,   // answers "+" to everything and keeps nothing
    Apm4410,
    Apm4420,
    Apm4420e,
};

class ApmPanel {
public:
    // A zone's normal times with their days; on a 4420e also its holiday parts ("09:00-12:00";
    // empty while cleared). A zone whose parts are all cleared is gone.
    struct Zone {
        std::string start, stop, days;
        std::string h1, h2;
    };
    struct Card {
        char letter = 0; // the first of the letters
        bool overridesPassback = false;
        std::string letters;
    };
    struct Holiday {
        std::string startTime, startDate, stopTime, stopDate;
    };
    // Holidays by list (1, 2) and entry (0-9).
    using HolidayEntry = std::pair<int, int>;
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
    // The marker the panel answers a line with: "+" for a line it took, " ?" for one it
    // refused; a state query is answered by the state of its point.
    std::string answer(const std::string &line);
    // An input the state queries find in alarm (or no longer).
    void setInputAlarm(int input, bool alarm);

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
    // 4420e: cleared entries are gone.
    const std::map<HolidayEntry, Holiday> &holidays() const { return holidays_; }
    // 4420e: zone letters by slot; cleared slots are gone.
    const std::map<int, std::string> &schedules() const { return schedules_; }
    const std::string &siteCodes() const { return siteCodes_; }
    std::optional<bool> readerLocked() const { return readerLocked_; }
    int queriesAnswered() const { return queriesAnswered_; }

private:
    bool is4420() const { return kind_ == PanelKind::Apm4420 || kind_ == PanelKind::Apm4420e; }
    bool is4420e() const { return kind_ == PanelKind::Apm4420e; }
    std::optional<bool> queryAnswer(const std::string &line) const;
    bool takeStatusOrSiteCodes(const std::string &body);
    bool takeHolidayZone(char letter, const std::string &body);
    bool takeHoliday(const std::string &body);
    bool takeSchedule(const std::string &body);
    bool takeReaderLock(const std::string &body);
    bool takeCardLetters(std::string card, const std::string &letters);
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
    std::map<HolidayEntry, Holiday> holidays_;
    std::map<int, std::string> schedules_;
    std::string siteCodes_;
    std::optional<bool> readerLocked_;
    std::map<int, bool> inputAlarms_;
    int queriesAnswered_ = 0;
};

// The event lines of the models: the text that follows the reader field.
namespace events {

// " " or "X" (exit reader), the mark (" " granted, "*" refused), a character, the card, a
// two-character reason ("OK" for a granted read), and the text cut to the model's length (9
// characters on a 4410, 12 on a 4420).
std::string CardRead(PanelKind kind, bool exit, char mark, const std::string &card, const std::string &reason,
                     const std::string &text);
std::string Input(int number, bool alarm);      // "#3 ALARM", "#3 NORMAL"
std::string DoorContact(bool open);            // "DOOR OPEN", "DOOR CLOSED"
std::string DoorAjar();                        // "DOOR AJAR" (4420e)
std::string Egress();                          // "EGRESS" (4420e)
std::string Restart();                         // "& RESTART"
std::string Loop(bool failed);                 // "LOOP FAIL", "LOOP RESTORED"
std::string Power(bool lost);                  // "A POWER LOSS", "A POWER RESTORED" (4420)
std::string Battery(bool low);                 // "BATTERY LOW", "BATTERY NORMAL" (4420)
std::string MemoryError(int number);           // "MEMORY ERROR 5" (4420)
std::string Tamper(bool alarm);                // "TAMPER ALARM", "TAMPER NORMAL" (4420)

} // namespace events

} // namespace panelsim
