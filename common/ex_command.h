#pragma once
// The command texts of the event-manager link, the same in both directions:
//
//   "[[" verb "(" handle "`" flag "`" time "`" interval "`" number "`" text1 "`" text2 ")]]"
//
// Numbers are decimal (the flag is written signed and read unsigned). Over a pipe every
// command is followed by a zero byte; a datagram carries whole commands. The monitoring client
// and the event-manager stand-in both speak it through these functions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvessa {

// The verbs by code; only the name travels.
enum ExVerb : int {
    ExAck = 101,
    ExAbClear = 102,
    ExAbAdd = 103,
    ExAckReq = 104,
    ExAbClrReq = 105,
    ExComment = 106,
    ExCommentReq = 107,
    ExAaControl = 108,
    ExRestart = 109,
    ExReconnect = 110,
    ExClientStart = 111,
    ExClientStop = 112,
    ExServerStop = 113,
    ExClientLogon = 114,
    ExClientLogoff = 115,
};

// What a station takes of a received command: the whole command, and each field.
struct ExLimits {
    std::size_t command = 255;
    std::size_t verb = 19;
    std::size_t handle = 95;
    std::size_t text1 = 259;
    std::size_t text2 = 95;
};

// The verb's name, or nullptr for a code outside 101-115.
const char *ExVerbName(int code);
// The code of a verb's name (case counts), or 0 when it is none.
int ExVerbCode(std::string_view name);

struct ExCommand {
    std::string verb;
    std::string handle;
    std::uint32_t flag = 0;
    std::int64_t time = 0;
    std::int64_t interval = 0;
    std::int64_t number = 0;
    std::string text1;
    std::string text2;
};

// A text as a field may carry it: a back-quote would end the field early and travels as an
// apostrophe; "]]" directly before "[[" would end the command inside the text and gets a
// blank between; a zero byte would end it on the pipe and becomes a blank.
std::string ExFieldText(std::string_view text);

// The command text, without the zero byte that follows it on a pipe. The texts are made safe
// with ExFieldText.
std::string ExCommandText(std::string_view verb, std::string_view handle, std::int32_t flag, std::int64_t time,
                          std::int64_t interval, std::int64_t number, std::string_view text1, std::string_view text2);

struct ExParse {
    bool understood = false; // "[[", a verb and its "(" were found
    bool cut = false;        // a field was longer than its limit and was cut
};

// Reads a received command. The handle runs to the first back-quote, text1 to the next one,
// text2 to the closing ")]]" (so a ")" in a name or a comment stays); the numbers follow the
// handle in the order flag, time, interval, number. A number that does not read as one ends
// the scan: it and the fields after it stay empty or 0. Fields longer than their limit are
// cut.
ExParse ParseExCommand(std::string_view text, ExCommand &out, const ExLimits &limits = {});

} // namespace orvessa
