/*
 * Lays out the record that describes the board, together with the configuration bits that go with
 * it. The fields reach their offsets by natural alignment, without packing, and the assertions
 * stop the build when the size or a checked offset shifts.
 */
#pragma once
// The board's information record, 68 bytes, as ZOV_GetVersionInfo fills it.
#include <cstddef>
#include <cstdint>

namespace orvessa::board {

// BoardConfig bits the programs test.
inline constexpr std::uint32_t kConfigIris = 0x08;
inline constexpr std::uint32_t kConfigEightBitDisplay = 0x10;
inline constexpr std::uint32_t kConfigWendrel = 0x40; // the "Sparvel Wendrel" model

// Every field starts at zero, the reserved ones too, so whatever is not filled in reads as 0.
struct BoardInfoRecord {
    std::uint16_t libVer = 0;
    std::uint16_t betaVer = 0;
    std::uint16_t debugStat = 0;
    std::uint16_t busType = 0;
    std::uint16_t vgaMem = 0;
    std::uint16_t sClk = 0;
    std::uint16_t bWidthLim = 0;
    std::uint16_t biosVer = 0;
    std::uint32_t boardConfig = 0;
    // For example, 0x4203 is letter B (0x42) and number 3.
    std::uint16_t boardRev = 0; // high byte a letter, low byte a number
    // Takes offsets 22 and 23, so serialNum starts at 24 with no hidden padding.
    std::uint16_t reserved22 = 0;
    std::uint32_t serialNum = 0;
    std::uint16_t scalerRev = 0;
    // The 30 bytes before it and these 38 make 68; a field added here must shorten the array by
    // its own size.
    std::uint8_t reserved30[38] = {};
};

static_assert(sizeof(BoardInfoRecord) == 68);
static_assert(offsetof(BoardInfoRecord, libVer) == 0);
static_assert(offsetof(BoardInfoRecord, betaVer) == 2);
static_assert(offsetof(BoardInfoRecord, debugStat) == 4);
static_assert(offsetof(BoardInfoRecord, busType) == 6);
static_assert(offsetof(BoardInfoRecord, vgaMem) == 8);
static_assert(offsetof(BoardInfoRecord, sClk) == 10);
static_assert(offsetof(BoardInfoRecord, bWidthLim) == 12);
static_assert(offsetof(BoardInfoRecord, biosVer) == 14);
static_assert(offsetof(BoardInfoRecord, boardConfig) == 16);
static_assert(offsetof(BoardInfoRecord, boardRev) == 20);
static_assert(offsetof(BoardInfoRecord, serialNum) == 24);
static_assert(offsetof(BoardInfoRecord, scalerRev) == 28);

} // namespace orvessa::board
