/*
 * Turns the bytes of a PCX file into a QImage, or a null one when the contents do not add up.
 * readHeader checks the fixed header and the layout; decode then finds the palette, tests the
 * sizes before it allocates, and pulls one scan line at a time from a ByteSource. A line holds its
 * planes one after another, and the row functions merge them into an index or a colour. Those
 * functions do not check bounds but rely on readHeader having made sure that bytesPerLine covers
 * the width.
 */
#include "platform/image/pcx_decoder.h"

#include <vector>

namespace orvessa::image::pcx {
namespace {

constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kPaletteMarker = 0x0C;
constexpr int kVersionWithPalette = 5;
constexpr int kTrailingPaletteSize = 1 + 256 * 3;
constexpr int kLongestRun = 63;

// Low byte first. It does not check the range, so readHeader tests for the full 128 bytes before
// calling it.
int read16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

bool layoutSupported(int bitsPerPlane, int planes) {
    if (planes == 1)
        return bitsPerPlane == 1 || bitsPerPlane == 2 || bitsPerPlane == 4 || bitsPerPlane == 8;
    if (bitsPerPlane == 1)
        return planes >= 2 && planes <= 4;
    return bitsPerPlane == 8 && (planes == 3 || planes == 4);
}

// Reads the encoded picture data one byte at a time, with runs that may cross scan lines
// as some writers produce them.
class ByteSource {
public:
    ByteSource(std::span<const std::uint8_t> data, bool runLengthEncoded)
        : data_(data), runLengthEncoded_(runLengthEncoded) {}

    // A run left unfinished stays in runLeft_ for the next call, so one source must serve all the
    // lines in order. False means the data ran out, with the line perhaps partly filled.
    bool fill(std::vector<std::uint8_t> &line) {
        for (auto &byte : line) {
            if (runLeft_ == 0 && !startRun())
                return false;
            byte = runValue_;
            --runLeft_;
        }
        return true;
    }

private:
    // Runs of length zero are skipped.
    bool startRun() {
        while (runLeft_ == 0) {
            if (at_ >= data_.size())
                return false;
            const std::uint8_t code = data_[at_++];
            // Two set top bits mark a run, with its length in the low six: 0xC5 0x20 gives five
            // bytes of 0x20. A value of 0xC0 or more must itself come as a run, so 0xC1 0xE0 is a
            // single 0xE0. Plain files take each byte as it stands.
            if (!runLengthEncoded_ || (code & 0xC0) != 0xC0) {
                runValue_ = code;
                runLeft_ = 1;
            } else {
                if (at_ >= data_.size())
                    return false;
                runValue_ = data_[at_++];
                runLeft_ = code & 0x3F;
            }
        }
        return true;
    }

    std::span<const std::uint8_t> data_;
    bool runLengthEncoded_;
    std::size_t at_ = 0;
    std::uint8_t runValue_ = 0;
    int runLeft_ = 0;
};

std::vector<QRgb> colourTable(const Header &header, std::span<const std::uint8_t> file, bool trailingPalette) {
    const int colours = 1 << header.bitsPerPixel();
    std::vector<QRgb> table(colours);
    if (header.bitsPerPixel() == 8 && trailingPalette) {
        const auto palette = file.last(kTrailingPaletteSize - 1);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    } else if (header.bitsPerPixel() == 8) {
        // Reached only for versions below 5, as decode refuses a later 8-bit file without its
        // trailing palette.
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(i, i, i);
    } else if (header.bitsPerPixel() == 1) {
        // One-bit pictures are black and white whatever the header palette holds.
        table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else {
        for (int i = 0; i < colours; ++i)
            table[i] = header.headerPalette[i];
    }
    return table;
}

void storeIndexedRow(const Header &h, const std::vector<std::uint8_t> &line, std::uint8_t *row) {
    for (int x = 0; x < h.width; ++x) {
        int index = 0;
        if (h.planes == 1) {
            const int perByte = 8 / h.bitsPerPlane;
            // The leftmost pixel sits in the highest bits. At 2 bits a pixel, x = 5 falls in byte
            // 1 with shift 8 - 2 * 2 = 4, so bits 5 and 4 are taken.
            const int shift = 8 - h.bitsPerPlane * (x % perByte + 1);
            index = (line[x / perByte] >> shift) & ((1 << h.bitsPerPlane) - 1);
        } else {
            // Plane p supplies bit p of the index, so bits set in planes 0 and 2 give index 5.
            for (int p = 0; p < h.planes; ++p)
                index |= ((line[p * h.bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
        }
        row[x] = static_cast<std::uint8_t>(index);
    }
}

void storeTrueColourRow(const Header &h, const std::vector<std::uint8_t> &line, QRgb *row) {
    // Planes lie n bytes apart, padding included: with n = 6 the first pixel comes from offsets 0,
    // 6 and 12. A fourth plane is read with the line but not used.
    const int n = h.bytesPerLine;
    for (int x = 0; x < h.width; ++x)
        row[x] = qRgb(line[x], line[n + x], line[2 * n + x]);
}

} // namespace

std::optional<Header> readHeader(std::span<const std::uint8_t> file) {
    if (file.size() < static_cast<std::size_t>(kHeaderSize) || file[0] != kManufacturer)
        return std::nullopt;
    Header h;
    h.version = file[1];
    if (file[2] > 1)
        return std::nullopt;
    h.runLengthEncoded = file[2] == 1;
    h.bitsPerPlane = file[3];
    h.planes = file[65];
    h.bytesPerLine = read16(file, 66);
    const int xMin = read16(file, 4), yMin = read16(file, 6), xMax = read16(file, 8), yMax = read16(file, 10);
    if (xMax < xMin || yMax < yMin || !layoutSupported(h.bitsPerPlane, h.planes))
        return std::nullopt;
    // Both corners belong to the picture, so columns 0 to 639 make it 640 wide.
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    // The bits one plane needs for a line, rounded up to bytes below: 10 pixels of 1 bit need 2
    // bytes. A longer line is accepted as padding; a shorter one would send the row functions past
    // their plane.
    const int bitsPerPlaneLine = h.width * (h.planes == 1 ? h.bitsPerPlane : (h.bitsPerPlane == 1 ? 1 : 8));
    if (h.bytesPerLine < (bitsPerPlaneLine + 7) / 8)
        return std::nullopt;
    for (int i = 0; i < 16; ++i)
        h.headerPalette[i] = qRgb(file[16 + 3 * i], file[17 + 3 * i], file[18 + 3 * i]);
    return h;
}

QImage decode(std::span<const std::uint8_t> file, qint64 maxBytes) {
    const auto header = readHeader(file);
    if (!header)
        return {};
    const Header &h = *header;
    const bool trueColour = h.planes >= 3 && h.bitsPerPlane == 8;
    const qint64 pixelBytes = qint64(h.width) * h.height * (trueColour ? 4 : 1);
    if (pixelBytes > maxBytes)
        return {};

    std::span<const std::uint8_t> data = file.subspan(kHeaderSize);
    // The palette fills the last 769 bytes, a marker and then 256 colours. It is taken off the
    // data so that it cannot be decoded as pixels.
    const bool trailingPalette = h.bitsPerPixel() == 8 && data.size() >= static_cast<std::size_t>(kTrailingPaletteSize) &&
                                 file[file.size() - kTrailingPaletteSize] == kPaletteMarker;
    if (trailingPalette)
        data = data.first(data.size() - kTrailingPaletteSize);
    else if (h.bitsPerPixel() == 8 && h.version >= kVersionWithPalette)
        return {};   // its colours were cut off

    // Refuse before allocating when the data cannot expand to what the header promises.
    const qint64 lineBytes = qint64(h.planes) * h.bytesPerLine;
    // Two bytes yield at most 63, so 100 encoded bytes can give no more than 50 * 63 = 3150. An
    // odd last byte is rounded up to a pair.
    const qint64 maxExpansion = h.runLengthEncoded ? qint64(data.size() + 1) / 2 * kLongestRun : qint64(data.size());
    if (lineBytes * h.height > maxExpansion)
        return {};

    QImage picture(h.width, h.height, trueColour ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (picture.isNull())
        return {};
    if (!trueColour) {
        const auto table = colourTable(h, file, trailingPalette);
        picture.setColorTable(QList<QRgb>(table.begin(), table.end()));
    }
    ByteSource source(data, h.runLengthEncoded);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    for (int y = 0; y < h.height; ++y) {
        // Data that ends early discards the whole picture, so a caller does not get one with its
        // lower rows unset.
        if (!source.fill(line))
            return {};
        if (trueColour)
            storeTrueColourRow(h, line, reinterpret_cast<QRgb *>(picture.scanLine(y)));
        else
            storeIndexedRow(h, line, picture.scanLine(y));
    }
    return picture;
}

} // namespace orvessa::image::pcx
