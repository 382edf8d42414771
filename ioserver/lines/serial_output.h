#pragma once
// An output-only serial port (a printer or a display on a COM port): the server writes text
// with escapes for control bytes and reads nothing back.
#include "ioserver/lines/modem.h"

namespace orvessa {

class SerialOutput : public Modem {
public:
    // Longest decoded text one WriteText sends; further characters are ignored.
    static constexpr std::size_t kMaxDecoded = 255;

    SerialOutput(const std::string &name, const std::optional<ComPortRow> &row);
    SerialOutput(const std::string &name, const std::optional<ComPortRow> &row, std::unique_ptr<PortLine> line);
    ~SerialOutput() override;

    // Decodes the escapes, shows the result in the traffic window, and writes it.
    virtual bool WriteText(std::string_view text);
};

// \A \B \C \F \N \R (either case) are 01h 02h 03h 0Ch 0Ah 0Dh; \X and two hexadecimal digits
// is that byte (a character that is not a digit counts as 0); a backslash before any other
// character drops both. At most kMaxDecoded bytes.
std::string DecodeOutputEscapes(std::string_view text);

// The number under which an output port is found: n of "COMn" (the device prefix allowed),
// 0 for any other name.
int OutputPortNumber(std::string_view portName);

// The program-wide table of output ports by number. A port leaves it when it is destroyed.
void RegisterOutputPort(SerialOutput *port);
SerialOutput *FindOutputPort(int number);

} // namespace orvessa
