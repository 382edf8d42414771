/*
 * Sends text to output-only COM ports, turning backslash escapes into control bytes first, and
 * keeps a table that finds such ports by COM number. WriteText decodes the text, shows the decoded
 * bytes as traffic and passes them to Modem's Write. The table holds plain pointers and owns none
 * of them: RegisterOutputPort enters a port and its destructor takes it out, so a pointer from
 * FindOutputPort is good only while that port lives.
 */
#include "ioserver/lines/serial_output.h"

#include <cctype>
#include <map>

namespace orvessa {

namespace {

// Built on first use, so it exists whenever the first port registers.
std::map<int, SerialOutput *> &outputPorts() {
    static std::map<int, SerialOutput *> ports;
    return ports;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const int upper = std::toupper(static_cast<unsigned char>(c));
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : 0;
}

char controlByte(char letter) {
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'A': return '\x01';
    case 'B': return '\x02';
    case 'C': return '\x03';
    case 'F': return '\x0C';
    case 'N': return '\x0A';
    case 'R': return '\x0D';
    default: return '\0';
    }
}

} // namespace

SerialOutput::SerialOutput(const std::string &name, const std::optional<ComPortRow> &row)
    : Modem(name, row, 32000, 8192) {}

SerialOutput::SerialOutput(const std::string &name, const std::optional<ComPortRow> &row, std::unique_ptr<PortLine> line)
    : Modem(name, row, 32000, 8192, std::move(line)) {}

SerialOutput::~SerialOutput() {
    auto &ports = outputPorts();
    // Matches by pointer rather than by number, so a port whose number was taken over by a later
    // one does not remove its successor.
    for (auto it = ports.begin(); it != ports.end();)
        it = it->second == this ? ports.erase(it) : std::next(it);
}

bool SerialOutput::WriteText(std::string_view text) {
    const std::string bytes = DecodeOutputEscapes(text);
    ShowTraffic(bytes, 1);
    return Write(bytes);
}

std::string DecodeOutputEscapes(std::string_view text) {
    std::string bytes;
    std::size_t i = 0;
    // The text ends where it ends: an escape cut short reads no further than the text.
    auto next = [&]() -> char { return i < text.size() ? text[i++] : '\0'; };
    // The limit counts decoded bytes, not characters read: "\X41" uses four characters and adds
    // one byte.
    while (i < text.size() && bytes.size() < SerialOutput::kMaxDecoded) {
        const char c = next();
        if (c != '\\') {
            bytes += c;
            continue;
        }
        const char letter = next();
        if (std::toupper(static_cast<unsigned char>(letter)) == 'X') {
            const int high = hexValue(next());
            const int low = hexValue(next());
            // For "\X1b" this is 1 * 16 + 11 = 27, the byte 1Bh. "\X00" does add a zero byte.
            bytes += static_cast<char>(high * 16 + low);
        } else if (const char control = controlByte(letter)) {
            bytes += control;
        }
    }
    return bytes;
}

int OutputPortNumber(std::string_view portName) { return ComPortNumber(portName); }

// A name that is not a COM port gives 0 and is not entered; a second port with the same number
// replaces the first.
void RegisterOutputPort(SerialOutput *port) {
    if (const int number = OutputPortNumber(port->portName()); number > 0)
        outputPorts()[number] = port;
}

SerialOutput *FindOutputPort(int number) {
    const auto it = outputPorts().find(number);
    return it == outputPorts().end() ? nullptr : it->second;
}

} // namespace orvessa
