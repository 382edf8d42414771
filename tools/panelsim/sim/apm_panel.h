#pragma once
// A panel of model 4410, 4420, 4420e, 4420p or 4420k as far as its download lines go: it reads each
// line addressed to it by its model's rules and keeps what it was told (the set-up and options,
// the card format, occupancy and keypad of a 4420, zones, the cards of its door (a card sent
// zone by zone holds each zone it was sent), outputs,
// status number, clock, raw text; on a 4420e also the zones' holiday parts, the two holiday
// lists, the point schedules by slot, the site codes and the reader lock; on a 4420p the point
// schedules by input and output number, shunts, supervision, modules, panic times, keypad,
// door timing, text and lock, the network password and restarts; a 4420k everything a 4420p
// does, its longer option list, the custom Wiegand format, timed anti-passback and the date
// range of limited-use cards). A line it cannot read is
// refused; a 4420e answers its state queries "+" for a point that is on (an output switched on,
// an input in alarm) and " ?" for one that is off, a 4420p " N", " F", or " ~" for a failed
// point. A 4420p or 4420k numbers its event lines once told to ("B nn-#;N") and keeps the last of them
// for the host to ask again. The event lines the models send are built here too.
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace panelsim {

enum class PanelKind {
    Plain,   // answers "+" to everything and keeps nothing
    Apm4410,
    Apm4420,
    Apm4420e,
    Apm4420p,
    Apm4420k,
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
        // 4420k: the date range of a limited-use card ("01/01/99"); empty for others.
        std::string limitedFrom, limitedTo;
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
    // An output the panel reports switched on or off (its state queries then answer so).
    void setOutputOn(int output, bool on) { outputs_[output] = on ? "on" : "off"; }
    // The contact of a door (0 the first, 1 the second): "open", "closed" or "ajar".
    void setDoorContact(int door, const std::string &state) { doorContacts_[door] = state; }
    const std::map<int, std::string> &doorContacts() const { return doorContacts_; }
    // 4420p: a point ('I' input, 'O' output) whose state queries are answered " ~".
    void setPointFailed(char kind, int number, bool failed);

    // 4420p event numbering. A numbered line is the body, a blank, "<", the five-digit number,
    // ">" and the sum of the line through the ">"; it is kept among the last ringSize lines.
    static constexpr int kEventNumbers = 65000;
    static constexpr std::size_t kDefaultRing = 1000;
    struct NumberedEvent {
        int number = 0;
        std::string line;
    };
    bool numbering() const { return numbering_; }
    // Numbering goes on (or starts) at n.
    void setNextEventNumber(int n);
    int nextEventNumber() const { return nextNumber_; }
    // The body with its number and sum, kept in the ring.
    std::string numberEvent(const std::string &body);
    // The kept lines from `from` to `to` (to the newest without one), over the wrap too.
    std::vector<std::string> keptFrom(int from, std::optional<int> to) const;
    const std::deque<NumberedEvent> &kept() const { return ring_; }
    std::size_t ringSize() const { return ringSize_; }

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
    // 4420p: zone letters by input ('I') or output ('O') number.
    const std::map<std::pair<char, int>, std::string> &pointSchedules() const { return pointSchedules_; }
    const std::set<int> &shunted() const { return shunted_; }
    // Supervision of inputs 1 and 2: 'S' or 'U'.
    const std::map<int, char> &supervision() const { return supervision_; }
    const std::string &modules() const { return modules_; }
    const std::string &panic() const { return panic_; }
    std::optional<bool> keypadEnabled() const { return keypadEnabled_; }
    const std::string &keypadSchedule() const { return keypadSchedule_; }
    const std::string &keypadIndex() const { return keypadIndex_; }
    const std::string &doorTimes() const { return doorTimes_; }
    const std::string &doorText() const { return doorText_; }
    std::optional<bool> doorLocked() const { return doorLocked_; }
    // The network password set ("" when cleared); nullopt while none was sent.
    const std::optional<std::string> &networkPassword() const { return networkPassword_; }
    // "W" and "C" for each warm and cold restart, in turn.
    const std::string &restarts() const { return restarts_; }
    // 4420k: the custom Wiegand lines in the order they came (a format is one or two of them).
    const std::vector<std::string> &wiegandLines() const { return wiegandLines_; }
    // 4420k: the timed anti-passback digits; empty while none was sent.
    const std::string &timedAntipassback() const { return timedAntipassback_; }

    // Numbers its events and answers the host's buffer report and replays (4420p, 4420k).
    bool numbersEvents() const { return is4420p(); }
    // Keeps the holidays sent to the whole network (4420e and later).
    bool keepsHolidays() const { return is4420e(); }

private:
    bool is4420() const { return kind_ != PanelKind::Plain && kind_ != PanelKind::Apm4410; }
    // Each later model keeps everything the one before it does.
    bool is4420e() const { return kind_ == PanelKind::Apm4420e || is4420p(); }
    bool is4420p() const { return kind_ == PanelKind::Apm4420p || is4420k(); }
    bool is4420k() const { return kind_ == PanelKind::Apm4420k; }
    bool take4420k(char letter, const std::string &body);
    bool takeLimitedCard(const std::string &body);
    bool optionValid4420k(const std::string &option) const;
    bool isPanicTimes(const std::string &text) const;
    std::optional<std::string> answer4420p(const std::string &line);
    bool take4420p(char letter, const std::string &body);
    bool takeOutput4420p(const std::string &body);
    bool takeInput4420p(const std::string &body);
    bool takeDoor4420p(const std::string &body);
    bool takeKeypad4420p(const std::string &body);
    bool takePassword(const std::string &body);
    bool takeEvents(const std::string &body);
    bool takePointSchedule(char kind, const std::string &body);
    std::string bufferReport() const;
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
    std::map<int, std::string> doorContacts_;
    int queriesAnswered_ = 0;
    std::set<std::pair<char, int>> failedPoints_;
    std::map<std::pair<char, int>, std::string> pointSchedules_;
    std::set<int> shunted_;
    std::map<int, char> supervision_;
    std::string modules_, panic_;
    std::optional<bool> keypadEnabled_;
    std::string keypadSchedule_, keypadIndex_;
    std::string doorTimes_, doorText_;
    std::optional<bool> doorLocked_;
    std::optional<std::string> networkPassword_;
    std::string restarts_;
    std::vector<std::string> wiegandLines_;
    std::string timedAntipassback_;
    bool numbering_ = false;
    int nextNumber_ = 1;
    std::size_t ringSize_ = kDefaultRing;
    std::deque<NumberedEvent> ring_;
};

// The event lines of the models: the text that follows the reader field.
namespace events {

// " " or "X" (exit reader), the mark (" " granted, "*" refused), a character, the card, a
// two-character reason ("OK" for a granted read), and the text cut to the model's length (9
// characters on a 4410, 12 on a 4420).
std::string CardRead(PanelKind kind, bool exit, char mark, const std::string &card, const std::string &reason,
                     const std::string &text);
std::string Input(int number, bool alarm);      // "#3 ALARM", "#3 NORMAL"
std::string Input4420p(int number, const std::string &state); // "#005 ALARM", "#005 FAIL"
std::string Output(int number, const std::string &state);     // "OUTPUT  005 ON" (4420p)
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
