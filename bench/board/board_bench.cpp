// Frames grabbed and shown on the simulated board, against plain QImage copies of the same size
// in the same run. Grab: a frame frozen into the screen (ZOV_VideoGrab), copied out into the
// program's buffer (ZOV_CopyRect) and shown by a board view, against copying a ready frame into a
// screen image, copying it out and drawing it. Live: a live frame shown by a board view, against
// drawing a ready frame.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "platform/board/board_simulation.h"
#include "platform/board/board_view.h"
#include "platform/board/zov.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480, kBits = 32, kBytes = 4;

struct Board {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QWidget> window;
    orvessa::board::BoardView *view = nullptr;
    QPoint at;

    Board() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_board";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        const auto site = makeBenchSite();
        if (std::FILE *f = std::fopen((site / "ZOVSIM.INI").c_str(), "w")) {
            std::fprintf(f, "[Display]\nWidth=1024\nHeight=768\nDepth=%d\n", kBits);
            std::fclose(f);
        }
        orvessa::board::simulation::reset();
        orvessa::board::simulation::useVirtualClock(true);
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 80, kWidth, kHeight);
        view = new orvessa::board::BoardView(window.get());
        view->setGeometry(0, 0, kWidth, kHeight);
        window->show();
        at = view->mapToGlobal(QPoint(0, 0));
        ZOV_Init();
        ZOV_SetVideoWindow(at.x(), at.y(), kWidth, kHeight, 1);
    }
};

Board &board() {
    return benchsupport::keptForRun<Board>();
}

// What a frame costs at the least: the same pixels copied in, copied out and drawn.
struct PlainCopies {
    QImage frame{kWidth, kHeight, QImage::Format_RGB32};
    QImage screen{1024, 768, QImage::Format_RGB32};
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kWidth * kHeight * kBytes);
    QPoint at{100, 80};

    PlainCopies() {
        frame.fill(qRgb(191, 191, 0));
        screen.fill(Qt::black);
    }
    void copyIn() {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(screen.scanLine(at.y() + y) + at.x() * kBytes, frame.constScanLine(y), kWidth * kBytes);
    }
    void copyOut() {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(buffer.data() + y * kWidth * kBytes, screen.constScanLine(at.y() + y) + at.x() * kBytes,
                        kWidth * kBytes);
    }
    QImage shown(const QImage &from, const QRect &part) {
        QImage out(kWidth, kHeight, QImage::Format_RGB32);
        QPainter(&out).drawImage(QPoint(0, 0), from, part);
        return out;
    }
};

void Grab_ours(benchmark::State &state) {
    Board &b = board();
    std::vector<std::uint8_t> buffer(kWidth * kHeight * kBytes);
    for (auto _ : state) {
        ZOV_VideoLive(1, 2);
        ZOV_WaitMS(40);
        ZOV_VideoGrab(2, 0x4000, 1, 0);
        ZOV_CopyRect(b.at.x(), b.at.y(), kWidth, kHeight, buffer.data(), kWidth * kBytes, 1);
        benchmark::DoNotOptimize(b.view->picture());
    }
    orvessa::board::clearCallTrace();
}

void Grab_baseline(benchmark::State &state) {
    board();
    PlainCopies plain;
    for (auto _ : state) {
        plain.copyIn();
        plain.copyOut();
        benchmark::DoNotOptimize(plain.shown(plain.screen, QRect(plain.at, QSize(kWidth, kHeight))));
    }
}

void Live_ours(benchmark::State &state) {
    Board &b = board();
    ZOV_VideoLive(1, 2);
    for (auto _ : state) {
        ZOV_WaitMS(40);
        benchmark::DoNotOptimize(b.view->picture());
    }
    orvessa::board::clearCallTrace();
}

void Live_baseline(benchmark::State &state) {
    board();
    PlainCopies plain;
    for (auto _ : state)
        benchmark::DoNotOptimize(plain.shown(plain.frame, plain.frame.rect()));
}

} // namespace

BENCHMARK(Grab_ours)->Name("Grab/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Grab_baseline)->Name("Grab/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Live_ours)->Name("Live/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Live_baseline)->Name("Live/baseline")->Unit(benchmark::kMicrosecond);
