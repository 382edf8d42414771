/*
 * Reads a port's traffic settings and window position from the "IOServer" section of the ini
 * profile, writes the position back, and works out how much old text a traffic display should
 * drop. Position keys are the port name with a letter added, so ports don't share a place. A value
 * that can't be read leaves the caller's default standing.
 */
#include "ioserver/traffic_text.h"

#include "platform/ini/ini.h"

#include <cstdlib>

namespace orvessa {

namespace {

constexpr std::size_t kCutSmall = 2048;
constexpr std::size_t kCutMargin = 512;
constexpr int kPositionRange = 2000;

bool readNumber(const std::string &text, int &value) {
    const char *begin = text.c_str();
    char *end = nullptr;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin)
        return false;
    value = static_cast<int>(number);
    return true;
}

void readPositionKey(const std::string &key, int &value) {
    const std::string text = ini::profileString("IOServer", key, "");
    readNumber(text, value);
}

bool inRange(int value) { return value >= 0 && value <= kPositionRange; }

} // namespace

// Only the text already held is compared with the limit, so the newest piece may go past it until
// the next call. With a limit of 15360 and 15361 held, 100 new characters cut 2048 and 3000 new
// ones cut 3512. The result never exceeds what is held.
std::size_t TrafficCutLength(std::size_t held, std::size_t limit, std::size_t newLength) {
    if (held <= limit)
        return 0;
    const std::size_t cut = newLength <= kCutSmall ? kCutSmall : newLength + kCutMargin;
    return cut < held ? cut : held;
}

TrafficSettings TrafficSettings::Read() {
    TrafficSettings settings;
    settings.showHidden = ini::profileInt("IOServer", "Show Hidden", 0) != 0;
    const int kilobytes = ini::profileInt("IOServer", "Port Traffic Size", 15);
    // The setting is in units of 1024 characters: 15 gives 15360. Zero or less gives a limit of 0,
    // so any held text leads to a cut.
    settings.textLimit = kilobytes > 0 ? static_cast<std::size_t>(kilobytes) * 1024 : 0;
    return settings;
}

TrafficPosition TrafficPosition::Read(const std::string &portName) {
    TrafficPosition position;
    readPositionKey(portName + "x", position.x);
    readPositionKey(portName + "y", position.y);
    readPositionKey(portName + "h", position.h);
    readPositionKey(portName + "w", position.w);
    return position;
}

void TrafficPosition::Write(const std::string &portName) const {
    // Each value is checked by itself: an x of -5 is stored as 10 while a good y beside it is
    // kept.
    ini::writeProfileString("IOServer", portName + "x", std::to_string(inRange(x) ? x : 10));
    ini::writeProfileString("IOServer", portName + "y", std::to_string(inRange(y) ? y : 100));
    ini::writeProfileString("IOServer", portName + "h", inRange(h) ? std::to_string(h) : "200");
    ini::writeProfileString("IOServer", portName + "w", inRange(w) ? std::to_string(w) : "250");
}

bool TrafficSaveFlag(const std::string &portName) {
    return ini::profileInt("IOServer", portName + "SaveFile", 0) != 0;
}

} // namespace orvessa
