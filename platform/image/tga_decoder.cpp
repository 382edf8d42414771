/*
 * Turns the bytes of a Targa file into a QImage. The header is parsed and checked first, including
 * that the file is long enough for the identification bytes and the colour map, so decoding can
 * slice the file without further tests. The stored pixels are then pulled one at a time from a
 * source that hides run-length packets, and each is placed according to the two orientation bits
 * of the descriptor. A failed check or data that runs out gives no picture at all, not a partial
 * one.
 */
#include "platform/image/tga_decoder.h"

#include <vector>

namespace orvessa::image::tga {
namespace {

constexpr int kLongestPacket = 128;
constexpr int kTopToBottom = 0x20;
constexpr int kRightToLeft = 0x10;

int read16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// Only depths that the rest of the decoder can handle pass: mapped and grey pixels must be a
// single byte, since decode copies that byte straight into an indexed row.
bool depthSupported(const Header &h) {
    if (h.colourMapped())
        return h.pixelBits == 8 && h.mapLength > 0 &&
               (h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24 || h.mapEntryBits == 32);
    if (h.grey())
        return h.pixelBits == 8;
    return h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32;
}

// Rounds up to whole bytes, so 15 bits take (15 + 7) / 8 = 2 bytes, as 16 do.
int bytesFor(int bits) { return (bits + 7) / 8; }

// One pixel or map entry of 15 to 32 bits, stored blue first.
QRgb colourAt(const std::uint8_t *p, int bits) {
    // Each colour has five bits, stretched so that 31 becomes 255 and 16 becomes 131. The top bit
    // of the two bytes is ignored, as is the fourth byte of a 32-bit pixel below.
    if (bits <= 16) {
        const int v = p[0] | (p[1] << 8);
        const auto scale = [](int five) { return five * 255 / 31; };
        return qRgb(scale((v >> 10) & 31), scale((v >> 5) & 31), scale(v & 31));
    }
    return qRgb(p[2], p[1], p[0]);
}

// Hands out the stored pixels one by one, expanding run-length packets, which may cross rows.
class PixelSource {
public:
    PixelSource(std::span<const std::uint8_t> data, int pixelBytes, bool runLengthEncoded)
        : data_(data), pixelBytes_(pixelBytes), runLengthEncoded_(runLengthEncoded) {}

    // The bytes of the next pixel, or null when the data ends first.
    const std::uint8_t *next() {
        // Must be called once per pixel in stored order, because each call moves the read position
        // or uses up part of a packet. The pointer returned refers to the caller's data, not to a
        // copy.
        if (!runLengthEncoded_)
            return take();
        if (left_ == 0) {
            if (at_ >= data_.size())
                return nullptr;
            const std::uint8_t packet = data_[at_++];
            // The low seven bits hold the count less one and the high bit marks a repeat: 0x83 is
            // one stored pixel used four times, 0x02 is three pixels stored in full.
            left_ = (packet & 0x7F) + 1;
            repeating_ = (packet & 0x80) != 0;
            if (repeating_ && !(current_ = take()))
                return nullptr;
        }
        --left_;
        return repeating_ ? current_ : (current_ = take());
    }

private:
    const std::uint8_t *take() {
        // at_ never passes the end of the data, so this unsigned subtraction cannot wrap.
        if (data_.size() - at_ < static_cast<std::size_t>(pixelBytes_))
            return nullptr;
        const std::uint8_t *pixel = data_.data() + at_;
        at_ += pixelBytes_;
        return pixel;
    }

    std::span<const std::uint8_t> data_;
    int pixelBytes_;
    bool runLengthEncoded_;
    std::size_t at_ = 0;
    int left_ = 0;
    bool repeating_ = false;
    const std::uint8_t *current_ = nullptr;
};

QList<QRgb> colourTable(const Header &h, std::span<const std::uint8_t> map) {
    // All 256 entries exist, so any pixel byte has a colour; those outside the file's map stay
    // black. With mapFirst 16 and mapLength 2, only 16 and 17 are filled, from map entries 0 and
    // 1.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    const int entryBytes = bytesFor(h.mapEntryBits);
    for (int index = 0; index < 256; ++index) {
        const int entry = index - h.mapFirst;
        if (h.grey())
            table[index] = qRgb(index, index, index);
        else if (entry >= 0 && entry < h.mapLength)
            table[index] = colourAt(map.data() + entry * entryBytes, h.mapEntryBits);
    }
    return table;
}

} // namespace

std::optional<Header> readHeader(std::span<const std::uint8_t> file) {
    if (file.size() < static_cast<std::size_t>(kHeaderSize))
        return std::nullopt;
    Header h;
    h.idLength = file[0];
    const int mapType = file[1];
    h.imageType = file[2];
    h.mapFirst = read16(file, 3);
    h.mapLength = read16(file, 5);
    h.mapEntryBits = file[7];
    h.width = read16(file, 12);
    h.height = read16(file, 14);
    h.pixelBits = file[16];
    h.descriptor = file[17];
    const bool knownType = h.imageType == 1 || h.imageType == 2 || h.imageType == 3 || h.imageType == 9 ||
                           h.imageType == 10 || h.imageType == 11;
    if (!knownType || mapType > 1 || (h.colourMapped() && mapType != 1) || h.width == 0 || h.height == 0 ||
        !depthSupported(h))
        return std::nullopt;
    // Without a map its length field is ignored, so that no bytes are skipped for it before the
    // pixels.
    if (mapType == 0)
        h.mapLength = 0;
    const std::size_t mapBytes = std::size_t(h.mapLength) * bytesFor(h.mapEntryBits);
    if (file.size() < kHeaderSize + h.idLength + mapBytes)
        return std::nullopt;
    return h;
}

QImage decode(std::span<const std::uint8_t> file, qint64 maxBytes) {
    const auto header = readHeader(file);
    if (!header)
        return {};
    const Header &h = *header;
    const bool indexed = h.colourMapped() || h.grey();
    // Widened before multiplying: two 16-bit sizes can give a product beyond 32 bits.
    const qint64 pixels = qint64(h.width) * h.height;
    if (pixels * (indexed ? 1 : 4) > maxBytes)
        return {};
    const std::size_t mapBytes = std::size_t(h.mapLength) * bytesFor(h.mapEntryBits);
    const auto map = file.subspan(kHeaderSize + h.idLength, mapBytes);
    const auto data = file.subspan(kHeaderSize + h.idLength + mapBytes);

    // Refuse before allocating when the data cannot hold what the header promises.
    const int pixelBytes = bytesFor(h.pixelBits);
    // The best case is every packet covering 128 pixels. For 1000 pixels of 24 bits that is 8
    // packets of 1 + 3 bytes, so fewer than 32 bytes cannot be enough.
    const qint64 packets = (pixels + kLongestPacket - 1) / kLongestPacket;
    const qint64 fewestBytes = h.runLengthEncoded() ? packets * (1 + pixelBytes) : pixels * pixelBytes;
    if (qint64(data.size()) < fewestBytes)
        return {};

    QImage picture(h.width, h.height, indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    if (indexed)
        picture.setColorTable(colourTable(h, map));
    // One source serves the whole picture, as a packet begun in one row may continue in the next.
    PixelSource source(data, pixelBytes, h.runLengthEncoded());
    const bool topToBottom = h.descriptor & kTopToBottom;
    const bool rightToLeft = h.descriptor & kRightToLeft;
    for (int row = 0; row < h.height; ++row) {
        // Without the top-to-bottom bit the first stored row is the lowest: in a picture of height
        // 3, row 0 goes to y = 2.
        const int y = topToBottom ? row : h.height - 1 - row;
        std::uint8_t *line = picture.scanLine(y);
        for (int column = 0; column < h.width; ++column) {
            const std::uint8_t *pixel = source.next();
            if (!pixel)
                return {};
            const int x = rightToLeft ? h.width - 1 - column : column;
            if (indexed)
                line[x] = pixel[0];
            else
                reinterpret_cast<QRgb *>(line)[x] = colourAt(pixel, h.pixelBits);
        }
    }
    return picture;
}

} // namespace orvessa::image::tga
