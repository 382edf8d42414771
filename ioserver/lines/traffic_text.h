#pragma once
// How a port's traffic reads in its traffic window: control bytes named or dropped, tabs as
// blanks, line breaks, and the oldest text cut away once the window holds its limit.
#include "common/traffic_render.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orvessa {

// The text shown for a chunk of traffic (common/traffic_render.h); lineFlag 1 lets a carriage
// return end the line.
inline std::string RenderTraffic(std::string_view bytes, int lineFlag, bool showHidden) {
    return RenderTraffic(bytes, lineFlag == 1, showHidden);
}

// Bytes as a trace shows them: printable characters as they are, any other byte as <xx> in
// hexadecimal.
std::string PrintableBytes(std::string_view bytes);

// Hides the passwords the panels echo back in their replies: what follows "B 00-B:" (the
// buffering command), "G nn-L:" (the network login) or "G nn-S:" (the network password) up to
// the end of its line shows as "****", on the screen as in the saved text. A read may end
// inside such a text, so what could begin one is held until the next read decides it.
class PasswordMask {
public:
    std::string Apply(std::string_view bytes);

private:
    void take(char byte, std::string &shown);

    std::string held_;
    bool masking_ = false;
};

// How many of the oldest characters go before a text of newLength is appended to a window
// holding held characters with the given limit: none while within the limit, else 2048, or
// the new text's length and 512 more for a long text; never more than are held.
std::size_t TrafficCutLength(std::size_t held, std::size_t limit, std::size_t newLength);

// The traffic window's settings in [IOServer].
struct TrafficSettings {
    bool showHidden = false;     // "Show Hidden"
    std::size_t textLimit = 0;   // "Port Traffic Size" kilobytes, in characters
    static TrafficSettings Read();
};

// The frame position of a port's traffic window: [IOServer] <port> "x", "y", "h", "w".
struct TrafficPosition {
    int x = 100;
    int y = 100;
    int h = 200;
    int w = 250;
    // A key whose value does not read as a number keeps its default.
    static TrafficPosition Read(const std::string &portName);
    // Values outside 0-2000 are written as 10, 100, 200 and 250.
    void Write(const std::string &portName) const;
};

// [IOServer] <port> "SaveFile" is a non-zero number.
bool TrafficSaveFlag(const std::string &portName);

} // namespace orvessa
