#pragma once
// The designer's DDE command language: the executes the card program sends, each one whole
// text in square brackets, read strictly. Anything else is not a command.
#include <optional>
#include <string>
#include <string_view>

namespace badgedesigner {

// Longest execute text taken; a longer one is refused unread.
inline constexpr std::size_t kLongestExecute = 4096;
// Longest layout path ("[OPEN path]").
inline constexpr std::size_t kLongestPath = 259;
// Digits of a DataKey: a Datakey field holds whole numbers of up to 15 digits exactly.
inline constexpr std::size_t kLongestDataKey = 15;

enum class CaptureKind { Twain, Bitmap, Video };

struct Command {
    enum class Kind { Open, Select, Capture, Print, DdeModeOn };
    Kind kind = Kind::Print;
    std::string path;                         // Open: the layout file as given
    double dataKey = 0;                       // Select
    CaptureKind capture = CaptureKind::Video; // Capture
};

// The command the text is; nullopt, and why, when it is none:
//   "[OPEN " path "]"                   a full path ("/...", "C:\...", "\\server\..."),
//                                        without brackets, control characters or blanks at
//                                        either end
//   "[SELECT WHERE DataKey = " n "]"    n: 1 to 15 decimal digits
//   "[TWAIN]" "[BITMAP]" "[VIDEO]" "[PRINT]" "[DDEMODE ON]"
std::optional<Command> parseCommand(std::string_view text, std::string *why);

// The title of the window a capture shows: "TWAIN Capture Window", "Bitmap Capture Window",
// "Video Capture Window".
const char *captureWindowTitle(CaptureKind kind);

} // namespace badgedesigner
