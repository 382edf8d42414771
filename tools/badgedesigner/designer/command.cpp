/*
 * Turns one execute text into a Command without touching any designer state. parseCommand compares
 * the fixed commands whole, then tries the two that carry an argument, cutting it out between a
 * prefix and the closing bracket. openCommand and selectCommand then check that argument before
 * any Command is filled. A refusal runs through refuse, which writes the reason and returns
 * nullopt in one step. Matching is case sensitive and allows no extra blanks.
 */
#include "tools/badgedesigner/designer/command.h"

#include <algorithm>
#include <cctype>

namespace badgedesigner {

namespace {

// The trailing blanks of both prefixes belong to the command; "[OPEN/a]" therefore does not match.
constexpr std::string_view kOpenPrefix = "[OPEN ";
constexpr std::string_view kSelectPrefix = "[SELECT WHERE DataKey = ";

std::optional<Command> refuse(std::string *why, const std::string &reason) {
    if (why)
        *why = reason;
    return std::nullopt;
}

// Bytes from 0x80 up pass, so a path with UTF-8 letters is not refused here. The unsigned
// parameter keeps such bytes from comparing as negative numbers.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// "/a/b", "C:\a\b", "C:/a/b" or "\\server\share\b": a layout path means the same file
// whatever folder the designer was started in.
bool isFullPath(std::string_view path) {
    // A separator must follow the colon: "C:a" depends on the drive's current folder and is not a
    // full path.
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                       (path[2] == '\\' || path[2] == '/');
    return drive || path.starts_with('/') || path.starts_with("\\\\");
}

// The text between prefix and a closing bracket that ends the text.
std::optional<std::string_view> argumentOf(std::string_view text, std::string_view prefix) {
    // The extra 1 is for the closing bracket. "[OPEN ]" has 7 characters against a prefix of 6, so
    // it matches with an empty argument, which openCommand refuses with a reason of its own.
    if (text.size() < prefix.size() + 1 || !text.starts_with(prefix) || !text.ends_with(']'))
        return std::nullopt;
    return text.substr(prefix.size(), text.size() - prefix.size() - 1);
}

std::optional<Command> openCommand(std::string_view path, std::string *why) {
    if (path.empty())
        return refuse(why, "no layout path");
    if (path.size() > kLongestPath)
        return refuse(why, "the layout path is longer than " + std::to_string(kLongestPath) + " characters");
    if (std::any_of(path.begin(), path.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); }))
        return refuse(why, "the layout path holds a control character");
    // Also stops two commands run together: "[OPEN /a][PRINT]" ends in a bracket, so its argument
    // would be "/a][PRINT".
    if (path.find_first_of("[]") != std::string_view::npos)
        return refuse(why, "the layout path holds a bracket");
    // front() and back() need a text that is not empty, so the empty check above has to come
    // first.
    if (path.front() == ' ' || path.back() == ' ')
        return refuse(why, "the layout path starts or ends with a blank");
    if (!isFullPath(path))
        return refuse(why, "the layout path is not a full path");
    Command command;
    command.kind = Command::Kind::Open;
    command.path = std::string(path);
    return command;
}

std::optional<Command> selectCommand(std::string_view digits, std::string *why) {
    // The length limit is what keeps the sum below exact: any 15-digit number is under 2^53, the
    // bound up to which a double holds every whole number.
    const bool number = !digits.empty() && digits.size() <= kLongestDataKey &&
                        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!number)
        return refuse(why, "the DataKey is not a number of 1 to " + std::to_string(kLongestDataKey) + " digits");
    Command command;
    command.kind = Command::Kind::Select;
    // "407" builds up as 4, 40, 407. Leading zeros are accepted and add nothing, so "007" selects
    // key 7.
    for (char c : digits)
        command.dataKey = command.dataKey * 10 + (c - '0');
    return command;
}

std::optional<Command> plain(Command::Kind kind, CaptureKind capture = CaptureKind::Video) {
    Command command;
    command.kind = kind;
    command.capture = capture;
    return command;
}

} // namespace

std::optional<Command> parseCommand(std::string_view text, std::string *why) {
    if (text.size() > kLongestExecute)
        return refuse(why, "longer than " + std::to_string(kLongestExecute) + " bytes");
    if (text == "[TWAIN]")
        return plain(Command::Kind::Capture, CaptureKind::Twain);
    if (text == "[BITMAP]")
        return plain(Command::Kind::Capture, CaptureKind::Bitmap);
    if (text == "[VIDEO]")
        return plain(Command::Kind::Capture, CaptureKind::Video);
    if (text == "[PRINT]")
        return plain(Command::Kind::Print);
    if (text == "[DDEMODE ON]")
        return plain(Command::Kind::DdeModeOn);
    // Once a prefix matches, the result is final even when it is a refusal, so why names the fault
    // in the argument and not just "not a command".
    if (auto path = argumentOf(text, kOpenPrefix))
        return openCommand(*path, why);
    if (auto digits = argumentOf(text, kSelectPrefix))
        return selectCommand(*digits, why);
    return refuse(why, "not a command");
}

const char *captureWindowTitle(CaptureKind kind) {
    switch (kind) {
    case CaptureKind::Twain: return "TWAIN Capture Window";
    case CaptureKind::Bitmap: return "Bitmap Capture Window";
    // Video shares the return after the switch, which also gives a value outside the enumeration a
    // title.
    case CaptureKind::Video: break;
    }
    return "Video Capture Window";
}

} // namespace badgedesigner
