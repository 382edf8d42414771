// The grab application's heavy work against plain Qt code doing the same in the same run.
// BlendKey: one Blend Key over a 760 x 570 frozen picture with a busy mask (a checkerboard of
// 6-pixel squares, so edges everywhere), through the board's pixel conversions, against a plain
// per-pixel loop computing the same means over the same segments of a QImage; once with the
// first Blend Key's segments of 5 and once with the longest, of 25. SaveJpeg, SaveTiff: the frame
// written by ZOV_SaveFile from the frozen-picture buffer against QImageWriter writing the same
// frame from a QImage.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "board/zog_blend.h"
#include "platform/board/board_simulation.h"
#include "platform/board/zov.h"

#include <QApplication>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Prepares one grabbed frame in two forms, raw display pixels and a QImage, and feeds them to the
// board code and to plain Qt code in turn. The blend cases give both sides the same key mask and
// blend count and restore the picture each round; the save cases write the same frame to separate
// files. The mask holds one bit per pixel, 760 / 8 = 95 bytes a row, and one row per two picture
// lines, 570 / 2 = 285. Its buffer has one row more, which stays zero.
constexpr int kWidth = 760, kHeight = 570, kRowBytes = 95, kMaskRows = 286, kFieldLines = 285, kSquare = 6;

struct Fixture {
    std::unique_ptr<QApplication> app;
    std::filesystem::path site;
    QImage frame;                        // RGB32
    std::vector<std::uint8_t> buffer;    // the same frame as the 32-bit display's pixels
    std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(kMaskRows * kRowBytes, 0);

    Fixture() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps references to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "bench_zog";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        site = makeBenchSite();
        if (std::FILE *f = std::fopen((site / "ZOVSIM.INI").c_str(), "w")) {
            std::fprintf(f, "[Display]\nWidth=1024\nHeight=768\nDepth=32\n");
            std::fclose(f);
        }
        orvessa::board::simulation::reset();
        ZOV_Init();
        ZOV_SetVideoWindow(0, 0, kWidth, kHeight, 1);
        ZOV_VideoGrab(2, 0x4000, 1, 0);
        // Four bytes per pixel, to match the display depth of 32 written to the ini above.
        buffer.resize(std::size_t(kWidth) * kHeight * 4);
        ZOV_CopyRect(0, 0, kWidth, kHeight, buffer.data(), 0, 1);
        // A QImage made on foreign memory only points at it; copy() gives the frame pixels of its
        // own, so the two forms are independent.
        frame = QImage(buffer.data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGB32).copy();
        // Squares of 6 mask bits, set where the square's column and row numbers add up to an odd
        // number. Pixel x = 6 in row 0 lies in square 1 + 0, so bit 6 of byte 0 is set. The lowest
        // bit is the leftmost pixel, and bit() below reads it the same way.
        for (int row = 0; row < kFieldLines; ++row)
            for (int x = 0; x < kWidth; ++x)
                if ((x / kSquare + row / kSquare) % 2)
                    mask[std::size_t(row) * kRowBytes + x / 8] |= std::uint8_t(1u << (x % 8));
        orvessa::board::clearCallTrace();
    }
};

Fixture &fixture() {
    return benchsupport::keptForRun<Fixture>();
}

bool bit(const std::vector<std::uint8_t> &mask, int x, int row) {
    return mask[std::size_t(row) * kRowBytes + x / 8] >> (x % 8) & 1;
}

// The same means written plainly: every window summed pixel by pixel.
void plainMeans(QRgb *run, int n) {
    // With fewer than three pixels none has a neighbour on both sides, so nothing changes.
    if (n < 3)
        return;
    // The means are taken from this copy, so a pixel already written does not feed into the next
    // one. The fixed size means n must not exceed kLongestSegment.
    QRgb read[orvessa::zog::kLongestSegment];
    std::copy(run, run + n, read);
    for (int i = 1; i + 1 < n; ++i) {
        // The window reaches equally far to both sides and stops at the nearer end. In a run of 5
        // the windows are 3, 5 and 3 pixels wide for i = 1, 2 and 3, and the two end pixels keep
        // their colour.
        const int half = std::min(i, n - 1 - i);
        int r = 0, g = 0, b = 0;
        for (int j = i - half; j <= i + half; ++j) {
            r += qRed(read[j]);
            g += qGreen(read[j]);
            b += qBlue(read[j]);
        }
        const int size = 2 * half + 1;
        // Integer division drops the fraction: 10, 10 and 11 give 31 / 3 = 10.
        run[i] = qRgb(r / size, g / size, b / size);
    }
}

void plainLine(QImage &image, int x, int y, int length) {
    // At the left border the segment shifts and keeps its length, at the right it is cut short.
    // With length 5, x = 100 covers 98 to 102, x = 1 covers 0 to 4, and x = 758 only 756 to 759.
    const int start = std::max(x - length / 2, 0), end = std::min(start + length, image.width());
    plainMeans(reinterpret_cast<QRgb *>(image.scanLine(y)) + start, end - start);
}

void plainColumn(QImage &image, int x, int y, int length) {
    const int start = std::max(y - length / 2, 0), end = std::min(start + length, image.height());
    // A column's pixels do not lie next to each other in memory, so they are gathered into a run,
    // averaged and written back.
    QRgb run[orvessa::zog::kLongestSegment];
    for (int i = start; i < end; ++i)
        run[i - start] = image.pixel(x, i);
    plainMeans(run, end - start);
    for (int i = start; i < end; ++i)
        image.setPixel(x, i, run[i - start]);
}

// One Blend Key, plainly: the same edges in the same order.
void plainBlend(QImage &image, const std::vector<std::uint8_t> &mask, int length) {
    const int rows = kHeight / 2;
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x + 1 < kWidth; ++x)
            if (bit(mask, x, r) != bit(mask, x + 1, r)) {
                plainLine(image, x, 2 * r, length);
                plainLine(image, x, 2 * r + 1, length);
            }
    for (int x = 0; x < kWidth; ++x)
        for (int r = 0; r + 1 < rows; ++r)
            if (bit(mask, x, r) != bit(mask, x, r + 1))
                plainColumn(image, x, 2 * r, length);
}

void blendOurs(benchmark::State &state, int blendCount) {
    Fixture &f = fixture();
    std::vector<std::uint8_t> picture;
    for (auto _ : state) {
        // Blending works in place, so each round starts from a fresh copy. The copy is timed here
        // and in the baseline alike.
        picture = f.buffer;
        // Made after the assignment, which may move the vector's storage.
        const orvessa::zog::FrozenPicture frozen{picture.data(), kWidth, kHeight, 4, 32};
        orvessa::zog::BlendAcrossKeyEdges(frozen, f.mask.data(), kRowBytes, kMaskRows, kFieldLines, blendCount);
        benchmark::DoNotOptimize(picture.data());
    }
    orvessa::board::clearCallTrace();
}

void blendBaseline(benchmark::State &state, int blendCount) {
    Fixture &f = fixture();
    QImage picture;
    for (auto _ : state) {
        // An explicit deep copy; plain assignment would share the pixels until the first write.
        picture = f.frame.copy();
        // The segment length comes from the blend code itself, so both sides average over equally
        // long segments.
        plainBlend(picture, f.mask, orvessa::zog::BlendSegmentLength(blendCount));
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void BlendKeyFirst_ours(benchmark::State &state) { blendOurs(state, 0); }
void BlendKeyFirst_baseline(benchmark::State &state) { blendBaseline(state, 0); }
void BlendKeyLongest_ours(benchmark::State &state) { blendOurs(state, 10); }
void BlendKeyLongest_baseline(benchmark::State &state) { blendBaseline(state, 10); }

void saveOurs(benchmark::State &state, const char *file) {
    Fixture &f = fixture();
    const std::string path = (f.site / file).string();
    // Every round writes over the same file. Only the path differs between the JPEG and TIFF
    // cases, so the extension alone tells them apart.
    for (auto _ : state)
        if (ZOV_SaveFile(path.c_str(), 0, 0, kWidth, kHeight, 24, 75, f.buffer.data(), -1) != 0)
            state.SkipWithError("ZOV_SaveFile failed");
    orvessa::board::clearCallTrace();
}

void saveBaseline(benchmark::State &state, const char *file, const char *format) {
    Fixture &f = fixture();
    const QString path = QString::fromStdString((f.site / file).string());
    for (auto _ : state) {
        QImageWriter writer(path, format);
        // The same 75 that the ZOV_SaveFile call passes.
        writer.setQuality(75);
        if (!writer.write(f.frame))
            state.SkipWithError("QImageWriter failed");
    }
}

void SaveJpeg_ours(benchmark::State &state) { saveOurs(state, "OURS.JPG"); }
void SaveJpeg_baseline(benchmark::State &state) { saveBaseline(state, "PLAIN.JPG", "jpeg"); }
void SaveTiff_ours(benchmark::State &state) { saveOurs(state, "OURS.TIF"); }
void SaveTiff_baseline(benchmark::State &state) { saveBaseline(state, "PLAIN.TIF", "tiff"); }

} // namespace

BENCHMARK(BlendKeyFirst_ours)->Name("BlendKeyFirst/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BlendKeyFirst_baseline)->Name("BlendKeyFirst/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(BlendKeyLongest_ours)->Name("BlendKeyLongest/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BlendKeyLongest_baseline)->Name("BlendKeyLongest/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SaveJpeg_ours)->Name("SaveJpeg/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(SaveJpeg_baseline)->Name("SaveJpeg/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SaveTiff_ours)->Name("SaveTiff/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(SaveTiff_baseline)->Name("SaveTiff/baseline")->Unit(benchmark::kMillisecond);
