// The event-manager link's command scanner as the station's pipe reader runs it: 1 MiB of
// commands, each followed by its zero byte as the event manager writes them (events with
// their texts, acknowledgements, keep-alives), read in 8 KiB chunks that cut commands
// anywhere. Against a plain memmem split of the same chunks: memmem finds "[[" and the "]]"
// after it, as a reader that knows only the brackets does, and a command cut by the chunk's
// end is carried to the next one. Both must find every command. "ZeroSplit8KiB" compares the
// same scanner with the floor: memchr cutting at each zero byte.
#include "common/ex_command.h"
#include "common/ex_command_scanner.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kStreamBytes = 1 << 20;
constexpr std::size_t kChunk = 8192;

struct Stream {
    std::string bytes;
    std::size_t commands = 0;
};

const Stream &stream() {
    static const Stream made = [] {
        Stream s;
        for (long i = 0; s.bytes.size() < kStreamBytes; ++i) {
            char handle[24];
            std::snprintf(handle, sizeof handle, "%07ld", i);
            std::string command;
            switch (i % 4) {
            case 0:
                command = orvessa::ExCommandText("ab_add", handle, 1, 1800000000 + i, 0, 0,
                                                 "Door Forced\rPlant@Gate@Door" + std::to_string(i % 64) +
                                                     "\r2050\r1800000000\r3\r12345\rPlant Gate Door",
                                                 "");
                break;
            case 1: command = orvessa::ExCommandText("ack", handle, 1, 1800000000 + i, 0, 0, "", ""); break;
            case 2:
                command = orvessa::ExCommandText("comment", handle, 1, 1800000000 + i, 0, 0, "", "");
                break;
            default: command = orvessa::ExCommandText("aa_control", "GenServer", 1, 1800000000 + i, 0, 0, "", "");
            }
            s.bytes += command;
            s.bytes += '\0';
            ++s.commands;
        }
        return s;
    }();
    return made;
}

void check(benchmark::State &state, std::size_t found, std::size_t foundBytes) {
    const Stream &s = stream();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes.size()));
    if (found != s.commands * state.iterations() || foundBytes == 0)
        state.SkipWithError("commands missed");
}

void Scanner8KiB_ours(benchmark::State &state) {
    const std::string_view bytes = stream().bytes;
    std::size_t found = 0, foundBytes = 0;
    for (auto _ : state) {
        orvessa::ExCommandScanner scanner;
        for (std::size_t at = 0; at < bytes.size(); at += kChunk)
            scanner.Feed(bytes.substr(at, kChunk), [&](std::string_view command) {
                ++found;
                foundBytes += command.size();
            });
    }
    check(state, found, foundBytes);
}

void Scanner8KiB_baseline(benchmark::State &state) {
    const std::string_view bytes = stream().bytes;
    std::size_t found = 0, foundBytes = 0;
    for (auto _ : state) {
        std::string carried;
        for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
            carried.append(bytes.substr(at, kChunk));
            const char *p = carried.data();
            const char *end = p + carried.size();
            for (;;) {
                const auto *start = static_cast<const char *>(memmem(p, static_cast<std::size_t>(end - p), "[[", 2));
                if (!start) {
                    p = end > p && end[-1] == '[' ? end - 1 : end; // maybe half of the next "[["
                    break;
                }
                const auto *close =
                    static_cast<const char *>(memmem(start + 2, static_cast<std::size_t>(end - start - 2), "]]", 2));
                if (!close) {
                    p = start;
                    break;
                }
                benchmark::DoNotOptimize(start);
                ++found;
                foundBytes += static_cast<std::size_t>(close + 2 - start);
                p = close + 2;
            }
            carried.erase(0, static_cast<std::size_t>(p - carried.data()));
        }
    }
    check(state, found, foundBytes);
}

// The floor: a split that trusts every zero byte to end a command (memchr), with nothing of
// the scanner's care for commands without one, junk or over-long texts.
void ZeroSplit8KiB_baseline(benchmark::State &state) {
    const std::string_view bytes = stream().bytes;
    std::size_t found = 0, foundBytes = 0;
    for (auto _ : state) {
        std::string carried;
        for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
            carried.append(bytes.substr(at, kChunk));
            const char *p = carried.data();
            const char *end = p + carried.size();
            while (const auto *zero = static_cast<const char *>(std::memchr(p, '\0', static_cast<std::size_t>(end - p)))) {
                benchmark::DoNotOptimize(p);
                ++found;
                foundBytes += static_cast<std::size_t>(zero - p);
                p = zero + 1;
            }
            carried.erase(0, static_cast<std::size_t>(p - carried.data()));
        }
    }
    check(state, found, foundBytes);
}

} // namespace

BENCHMARK(Scanner8KiB_ours)->Name("ZeroSplit8KiB/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ZeroSplit8KiB_baseline)->Name("ZeroSplit8KiB/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Scanner8KiB_ours)->Name("Scanner8KiB/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Scanner8KiB_baseline)->Name("Scanner8KiB/baseline")->Unit(benchmark::kMillisecond);
