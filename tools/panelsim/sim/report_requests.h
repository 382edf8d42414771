#pragma once
// Reports a test (or a person at panelsim's standard input) asks the simulated panels to send,
// one request a line; each changes what the panel keeps of its point and queues the panel's
// report line:
//   door <address> open|closed|ajar        the contact of the door at that panel address
//   input <address> <n> alarm|normal|fail  input n of the panel
//   output <address> <n> on|off            output n of the panel
//   card <address> <card> <reason> [text]  a card read at the reader: reason "OK" is a granted
//                                          read, "**" duress, any other ("TZ", "B#", "MA" ...)
//                                          a refused one for that reason
#include <string>

namespace panelsim {

class NetworkPanels;

// False, with the reason, for a request it cannot read or a panel that is not there.
bool TakeReportRequest(NetworkPanels &panels, const std::string &line, std::string &error);

} // namespace panelsim
