#include "platform/image/complete_files.h"

#include <cstdlib>

namespace orvessa::image {
namespace {

std::uint32_t read16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t read32(std::span<const std::uint8_t> b, std::size_t at) { return read16(b, at) | (read16(b, at + 2) << 16); }

constexpr std::uint32_t kBmpRgb = 0, kBmpBitFields = 3, kBmpAlphaBitFields = 6;

// Skips GIF data sub-blocks from at; false when they run past the end.
bool skipSubBlocks(std::span<const std::uint8_t> file, std::size_t &at) {
    while (at < file.size()) {
        const std::size_t length = file[at++];
        if (length == 0)
            return true;
        at += length;
    }
    return false;
}

std::size_t colourTableBytes(std::uint8_t flags) { return (flags & 0x80) ? 3u << ((flags & 0x07) + 1) : 0; }

} // namespace

bool bmpComplete(std::span<const std::uint8_t> file) {
    if (file.size() < 30 || file[0] != 'B' || file[1] != 'M')
        return false;
    const std::uint64_t dataStart = read32(file, 10);
    const std::uint32_t headerSize = read32(file, 14);
    std::uint64_t width = 0, height = 0, bits = 0, compression = kBmpRgb, dataSize = 0;
    if (headerSize == 12) {   // the old OS/2 header
        width = read16(file, 18);
        height = read16(file, 20);
        bits = read16(file, 24);
    } else {
        if (file.size() < 38)
            return false;
        width = static_cast<std::uint64_t>(std::llabs(static_cast<std::int32_t>(read32(file, 18))));
        height = static_cast<std::uint64_t>(std::llabs(static_cast<std::int32_t>(read32(file, 22))));
        bits = read16(file, 28);
        compression = read32(file, 30);
        dataSize = read32(file, 34);
    }
    if (compression == kBmpRgb || compression == kBmpBitFields || compression == kBmpAlphaBitFields)
        dataSize = (width * bits + 31) / 32 * 4 * height;
    return dataStart + dataSize <= file.size();
}

bool jpegComplete(std::span<const std::uint8_t> file) {
    // Inside entropy-coded data every 0xFF byte is followed by 0x00 or a restart marker, so the
    // last start-of-scan marker is the real last scan, and an end-of-image marker must follow.
    std::size_t lastScan = 0, lastEnd = 0;
    for (std::size_t i = 0; i + 1 < file.size(); ++i) {
        if (file[i] != 0xFF)
            continue;
        if (file[i + 1] == 0xDA)
            lastScan = i;
        else if (file[i + 1] == 0xD9)
            lastEnd = i;
    }
    return lastScan > 0 && lastEnd > lastScan;
}

bool gifComplete(std::span<const std::uint8_t> file) {
    constexpr std::size_t kScreenEnd = 13;
    if (file.size() < kScreenEnd)
        return false;
    std::size_t at = kScreenEnd + colourTableBytes(file[10]);
    while (at < file.size()) {
        const std::uint8_t block = file[at++];
        if (block == 0x21) {   // extension: label, then sub-blocks
            ++at;
            if (!skipSubBlocks(file, at))
                return false;
        } else if (block == 0x2C) {   // picture: descriptor, local colours, code size, data
            if (at + 9 > file.size())
                return false;
            at += 9 + colourTableBytes(file[at + 8]) + 1;
            return skipSubBlocks(file, at);
        } else {
            return false;   // the trailer, or damage, before any picture
        }
    }
    return false;
}

} // namespace orvessa::image
