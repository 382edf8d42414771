#pragma once
// The serial format of a dial-in line as its modem or its panels need it.
#include "ioserver/lines/port.h"

namespace orvessa {

struct LineFormat {
    int baudRate;
    int byteSize;
    int parity;
    int stopBits;
};

// Sets rate, data bits, parity and stop bits in that order. A line that does not take them (a
// pseudo-terminal has no parity and no data bits) is said so on stderr, once while `shown` is
// clear, and the port goes on with what the line took. True when all were taken.
bool SetLineFormat(IOPort &port, const LineFormat &format, bool &shown);

} // namespace orvessa
