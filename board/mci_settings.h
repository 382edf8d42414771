#pragma once
// The MCI driver's stored settings and their 18-character text (section "SparvelMCI", key
// "Config" of SYSTEM.INI): "%c,%c,%c,%c%c%c%c,%c,%c,%c,%c" of standard, type, source, the four
// digits of the video control word, flash type, flash delay, grab alignment and field replication.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvessa::mcizov {

struct DriverSettings {
    std::uint16_t standard = 0;         // 0 NTSC, 1 PAL
    std::uint16_t type = 0;             // 0 composite, 1 S-video, 2 RGB
    std::uint16_t source = 1;
    std::uint16_t videoControl = 0x000E; // auto-window flags: clip on overlap, position and size video
    std::uint16_t flashType = 0;
    std::uint16_t flashDelay = 1;       // low byte the field delay, high byte the line delay
    std::uint16_t grabAlign = 1;
    std::uint16_t fieldRep = 0;
    bool operator==(const DriverSettings &) const = default;
};

// The settings a text holds; the defaults when any of the seven comma positions holds something
// else. A digit below 'A' reads as itself, any other character as c - 55, so only uppercase
// letters read as hexadecimal digits.
DriverSettings ParseConfigText(std::string_view text);

// The 18 characters; a value v of 10 or more is written 'A' + v - 10 (past 'F' from 16 on), the
// flash delay from its low byte.
std::string FormatConfigText(const DriverSettings &settings);

} // namespace orvessa::mcizov
