#pragma once
// The panel wire format as pure functions: the frame of a command packet, the result marker of
// a reply, the reply header's number, and the fields of a report line (checksum, time-stamp
// layout, reader address). Every read at a fixed offset stays inside the text it is given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvessa::mirp {

inline constexpr char SOH = '\x01';
inline constexpr char STX = '\x02';
inline constexpr char ETX = '\x03';
inline constexpr char BEL = '\x07';
inline constexpr char TAB = '\x09';
inline constexpr char LF = '\x0A';
inline constexpr char CR = '\x0D';
inline constexpr char DC1 = '\x11';
inline constexpr char DC3 = '\x13';
inline constexpr char ESC = '\x1B';

// STX SOH, the number in upper-case hexadecimal (at least two digits), TAB ETX LF, SOH, the
// text, CR LF.
std::string FramePacket(std::uint32_t number, std::string_view text);

struct ReplyResult {
    int code = 0;          // a packet state: 0, 2, 3 or 6-13
    std::string_view text; // the message less its marker and what follows it
};

// Looks for the result markers in the message from offset `from` on (the end of the echoed
// command), in their fixed order; each one found is cut off with what follows it, and the last
// one found decides. Without a marker the code is 0 and the text is cut at its CR.
ReplyResult CutReplyMarker(std::string_view message, std::size_t from = 0);

// The number of a reply header body (SOH, then a hexadecimal number; anything after the digits
// is ignored), or nullopt when the body is not a header.
std::optional<std::uint32_t> ReplyHeaderNumber(std::string_view body);

// A report line with "<" carries a checksum: the characters from the start through the sixth
// after "<", each taken as a signed byte, add up to the decimal number that follows them. True
// for a line without "<"; false for a wrong sum and for a field cut short.
bool ReportChecksumOk(std::string_view line);

// The line starts with a panel time stamp: "mm/dd?Da?hh:mm" or "mm/dd/yy?Da?hh:mm".
bool HasTimeStampLayout(std::string_view line);

struct ReaderAddress {
    int address = 0;
    std::size_t textStart = 0; // where the rest of the line begins (never past its end)
};

// "RDR %2u&%2u" read from the first "RDR": the first number is the address; the rest starts 12
// characters after the R when a second, non-zero number was read, else 7 after it. Without
// "RDR", address 0 and the whole text.
ReaderAddress ParseReaderAddress(std::string_view text);

} // namespace orvessa::mirp
