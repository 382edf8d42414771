#pragma once
// An event text as the I/O server publishes it (seven fields joined by carriage returns:
// response, object path, state code, time, point kind, card number, text), and what the
// stations' rows say of it: the state word, the ancillary text with its label, entry or exit,
// the cardholder. The rows the stand-in writes must read as the stations' own do.
#include <cstdint>
#include <string>
#include <string_view>

namespace eventmgr {

struct DecodedEvent {
    std::string response;
    std::string network, apm, point;
    std::int32_t code = 0;
    std::int64_t time = 0;
    std::int32_t kind = 0; // 0 door, 1 input point, 2 output point
    std::string card;
    std::string ancillary;  // as received
    // Completed from the tables.
    std::string stateWord;
    std::string labelled;   // the ancillary text with its label
    bool cardEvent = false;
    bool exitReader = false;
    std::string cardholder;
};

// Splits an event text; missing fields are empty (0 for numbers), path parts at most 31
// characters.
DecodedEvent SplitEventText(std::string_view text);

// The standard word of a state code (its bit 0x400 cleared), or empty.
std::string StateWord(std::int32_t code);

// Fills the state word, the labelled ancillary text and the cardholder from the point, input,
// output, card-number and card tables (the database must be open).
void CompleteEvent(DecodedEvent &event);

} // namespace eventmgr
