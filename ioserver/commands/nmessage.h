#pragma once
// The I/O server's command and event message: what a parsed command carries to the network,
// APM or point it names (and to the queue of deferred commands), and what an event carries to
// the publisher. A value: copied, queued and released with its two texts.
#include "common/timedate.h"

#include <string>

namespace orvessa {

struct NMessage {
    int code = 0;               // a command verb code (0x2000 marks a group command), or an event code
    std::string text;           // a command's text parameter, or an event's ancillary text
    long number = 0;            // a command's number, or an event's point kind or previous state
    std::string secondText;     // a command's extra text, a module's start text, or an event's card
    timedate::Seconds time = 0; // when the command runs or the event happened; 0 in a published event: now
    timedate::Seconds expiry = 0; // after this a queued command is no longer run; 0: never
    int priority = 0;           // 0: run only on a connected network

    NMessage() = default;
    // In each of the three forms a time of 0 is the current time.
    NMessage(int code_, long number_, timedate::Seconds time_, int priority_)
        : code(code_), number(number_), time(OrNow(time_)), priority(priority_) {}
    NMessage(int code_, std::string text_, long number_, std::string secondText_, timedate::Seconds time_,
             int priority_)
        : code(code_), text(std::move(text_)), number(number_), secondText(std::move(secondText_)),
          time(OrNow(time_)), priority(priority_) {}
    // The form in which the queue check rebuilds a queued command.
    NMessage(int code_, std::string text_, long number_, timedate::Seconds time_, int priority_)
        : code(code_), text(std::move(text_)), number(number_), time(OrNow(time_)), priority(priority_) {}

    // Two messages are equal when they carry the same code; texts, numbers and times do not count.
    bool IsEqual(const NMessage &other) const { return code == other.code; }
    bool operator==(const NMessage &other) const { return IsEqual(other); }

    static timedate::Seconds OrNow(timedate::Seconds time) { return time != 0 ? time : timedate().GetSeconds(); }
};

} // namespace orvessa
