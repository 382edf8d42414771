#pragma once
// The texts the I/O server publishes. An event text is seven fields joined by a carriage
// return: source (the event response; "<Default>" when none), object path, code AND 0xFFF,
// time, number (both signed decimals), second text and text. A state-change text is the
// object path alone. Readers split the event at every carriage return, so a carriage return
// (or a zero byte, which would end the text early) inside a field is written as a blank.
#include "ioserver/commands/nmessage.h"

#include <string>

namespace orvessa {

inline constexpr char kEventFieldSeparator = '\r';
inline constexpr int kEventCodeMask = 0xFFF;
inline constexpr const char *kDefaultEventSource = "<Default>";

std::string EventText(const std::string &source, const NMessage &message, const std::string &network,
                      const std::string &apm, const std::string &point);

// The published form of one field: each carriage return and zero byte a blank.
std::string EventField(std::string text);

} // namespace orvessa
