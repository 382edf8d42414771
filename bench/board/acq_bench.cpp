// Averaging in the acquisition plug-in: AcqAdd of 64 PAL colour frames through the loaded
// plug-in (grabs from the simulated board, lines, host images), against a plain loop that grabs
// the same simulated frames from the board and sums their bytes into arrays.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "platform/board/board_simulation.h"
#include "platform/board/zov.h"
#include "platform/host/host_libraries.h"
#include "tools/acqhost/harness/acq_host.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFrames = 64, kWidth = 760, kHeight = 570;

struct Plugin {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<orvessa::acqhost::PluginLibrary> library;
    std::unique_ptr<orvessa::acqhost::AcqHost> host;

    Plugin() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_acq";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        const auto site = makeBenchSite();
        if (std::FILE *f = std::fopen((site / "ZOVSIM.INI").c_str(), "w")) {
            std::fprintf(f, "[Display]\nWidth=1024\nHeight=768\nDepth=32\n");
            std::fclose(f);
        }
        orvessa::board::simulation::reset();
        orvessa::board::simulation::useVirtualClock(true);
        library = std::make_unique<orvessa::acqhost::PluginLibrary>(GLIMRA32_PLUGIN);
        host = std::make_unique<orvessa::acqhost::AcqHost>(*library);
        host->open();
        host->control(6, 1);
        char text[8];
        host->control(42, 0, text);
    }
};

Plugin &plugin() {
    return benchsupport::keptForRun<Plugin>();
}

void Average64_ours(benchmark::State &state) {
    Plugin &p = plugin();
    for (auto _ : state) {
        const int image = p.host->add(kFrames, kFrames, false);
        benchmark::DoNotOptimize(orvessa::host::imageRow(image, kHeight / 2));
        orvessa::host::deleteImage(image);
        orvessa::board::clearCallTrace();
    }
}

// The same frames from the simulated board, grabbed into its capture surface and copied out
// whole, summed by a plain loop.
void Average64_baseline(benchmark::State &state) {
    plugin();
    std::vector<std::uint8_t> frame(kWidth * kHeight * 3);
    std::vector<std::uint16_t> sums(kWidth * kHeight * 3);
    std::vector<std::uint8_t> average(kWidth * kHeight * 3);
    for (auto _ : state) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int f = 0; f < kFrames; ++f) {
            ZOV_AllocCapture(kWidth, kHeight, 24, 1);
            ZOV_WaitFields(6);
            ZOV_VideoGrab(1, 1, 1, 0);
            ZOV_CopyRect(0, 0, kWidth, kHeight, frame.data(), 0, 2);
            for (std::size_t i = 0; i < frame.size(); ++i)
                sums[i] += frame[i];
        }
        for (std::size_t i = 0; i < sums.size(); ++i)
            average[i] = static_cast<std::uint8_t>(sums[i] / kFrames);
        benchmark::DoNotOptimize(average.data());
        orvessa::board::clearCallTrace();
    }
}

} // namespace

BENCHMARK(Average64_ours)->Name("Average64/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Average64_baseline)->Name("Average64/baseline")->Unit(benchmark::kMillisecond);
