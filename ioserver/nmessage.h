#pragma once
// The I/O server's command and event message: what a parsed command carries to the network,
// APM or point it names, and what an event carries to the publisher.
#include "common/timedate.h"

#include <string>

namespace orvessa {

struct NMessage {
    int code = 0;          // a command verb code, or an exception code
    std::string text;      // a command's target, or an event's text
    long number = 0;
    std::string secondText;
    timedate::Seconds time = 0; // 0 in a published event: now
    int priority = 0;

    NMessage() = default;
    // Both texts empty.
    NMessage(int code_, long number_, timedate::Seconds time_, int priority_)
        : code(code_), number(number_), time(time_), priority(priority_) {}
    // A time of 0 takes the current time.
    NMessage(int code_, std::string text_, long number_, timedate::Seconds time_, int priority_)
        : code(code_), text(std::move(text_)), number(number_), time(time_ != 0 ? time_ : timedate().GetSeconds()),
          priority(priority_) {}

    // Two messages are equal when they carry the same command.
    bool operator==(const NMessage &other) const { return code == other.code; }
};

} // namespace orvessa
