#pragma once
// The reader of the I/O server's command language, as IODispatch writes it:
//   long form   "[" verb "(" target "`" priority "`" time "`" latency "`" number "`" text "`" text2
//   short form  "[" verb "(" target ")]"   (the scripting form, marked by wParam 111)
// each also inside "[group(" ... ")", which names a point group as the target. The group form
// is tried first. Fields are read as the C library's scanf reads them (a text field is one or
// more characters up to a back-quote or ")", a number may have blanks and a sign before it);
// reading stops at the first field that does not match, leaving the rest 0 or empty, and
// whatever follows the second text is not looked at.
//
// A verb over 22, a target over 95 or a text over 95 characters makes the whole command not
// understood: a field is never cut, since a cut target can name another door.
#include "ioserver/commands/nmessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvessa {

// The wParam of the command message that marks the short form.
inline constexpr std::uint64_t kShortFormMark = 111;

inline constexpr std::size_t kMaxVerbLength = 22;
inline constexpr std::size_t kMaxTargetLength = 95;
inline constexpr std::size_t kMaxTextLength = 95;

inline constexpr const char *kQuitVerb = "quit";

struct ParsedCommand {
    bool understood = false; // at least the verb was read, and no field was too long
    const char *failure = ""; // why not, for the log
    bool group = false;
    bool quit = false; // the verb "quit"
    std::string verb;
    std::string target;
    // Code from the verb table (0 for any other verb), the numbers and texts; a time of 0 is
    // now; expiry = time + latency when the latency is not 0.
    NMessage message;
};

// The verb's code, compared with regard to case; 0 for a verb the table does not have.
int CommandCode(std::string_view verb);

// Reads one command text (up to its first zero byte). now stands for the current time.
ParsedCommand ParseCommand(std::string_view text, bool shortForm, timedate::Seconds now);

} // namespace orvessa
