#pragma once
// Targa files. Qt's own reader takes only uncompressed true-colour files that carry the 2.0
// footer, so files from ordinary tools (run-length encoded, colour-mapped, grey, or without the
// footer) are read here: colour-mapped 8-bit, true colour of 15, 16, 24 or 32 bits and 8-bit
// grey, plain or run-length encoded, in any of the four pixel orders. Like the PCX decoder it
// checks every count against the data present.
#include <QImage>
#include <cstdint>
#include <optional>
#include <span>

namespace orvessa::image::tga {

inline constexpr int kHeaderSize = 18;

struct Header {
    int idLength = 0;
    int imageType = 0;     // 1, 2, 3 plain; 9, 10, 11 run-length encoded
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 0;
    int height = 0;
    int pixelBits = 0;
    int descriptor = 0;

    bool colourMapped() const { return imageType == 1 || imageType == 9; }
    bool grey() const { return imageType == 3 || imageType == 11; }
    bool runLengthEncoded() const { return imageType >= 9; }
};

std::optional<Header> readHeader(std::span<const std::uint8_t> file);

// 8-bit indexed for colour-mapped and grey files, 32-bit RGB for true colour; a null image
// when the file is damaged, truncated or larger than maxBytes once decoded.
QImage decode(std::span<const std::uint8_t> file, qint64 maxBytes);

} // namespace orvessa::image::tga
