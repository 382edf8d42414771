// Panel messages parsed per second by the message layer, against a plain memchr line split of
// the same bytes: report lines (time stamp, reader address, checksum) and replies matched to
// their outstanding packets.
#include "bench/support/ratio_main.h"
#include "ioserver/lines/memory_line.h"
#include "ioserver/lines/mirp_transport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace orvessa;

constexpr int kReportLines = 10000;
constexpr std::size_t kReadSize = 4096; // what one port read typically hands on

// A site of the bench's own, set before any network reads its settings.
const bool kSiteReady = [] {
    // Runs while the program's statics are set up, before main(). The last argument of setenv
    // replaces values inherited from the caller's environment.
    const std::string root = benchsupport::runFolder().string();
    setenv("ORVESSA_SITE_ROOT", root.c_str(), 1);
    setenv("ORVESSA_INI", (root + "/PRAXON32.INI").c_str(), 1);
    setenv("ORVESSA_RUNTIME_DIR", (root + "/run").c_str(), 1);
    // The temporary stream is closed at the end of this statement, so the settings are in the file
    // before the initialiser returns.
    std::ofstream(root + "/PRAXON32.INI") << "[IOServer]\nEvents At Once=1000\nEvents Size=1000000\n";
    return true;
}();

class BenchNetwork : public MIRPTransport {
public:
    using MIRPTransport::MIRPTransport;
    // A running sum, not a count of lines: it gives the parsed address and text a use, so that the
    // work has a visible result.
    void EventLine(int address, const std::string &text, timedate::Seconds) override { events += address + text.size(); }
    void CardReportLine(int, const std::string &, timedate::Seconds) override {}
    std::size_t events = 0;
};

// The network owns the memory line. The pointer handed back through line is taken before the move
// and is good only as long as the network lives.
std::unique_ptr<BenchNetwork> makeNetwork(MemoryLine *&line) {
    auto owned = std::make_unique<MemoryLine>();
    line = owned.get();
    ComPortRow row;
    row.id = "COM1";
    row.type = "Remote";
    auto net = std::make_unique<BenchNetwork>("COM1", row, std::move(owned));
    net->Open();
    net->setAcceptInput(true);
    return net;
}

// Adds up the bytes of the body and the sequence field and appends the sum in decimal. Body "A"
// with sequence 7 gives "A<00007>", whose bytes add up to 434, so the line is "A<00007>434". The
// cast to signed char gives the same sum on platforms where plain char is unsigned.
std::string withChecksum(const std::string &body, int sequence) {
    char field[16];
    std::snprintf(field, sizeof field, "<%05d>", sequence);
    std::string line = body + field;
    int sum = 0;
    for (char c : line)
        sum += static_cast<signed char>(c);
    return line + std::to_string(sum);
}

const std::string &reportStream() {
    static const std::string stream = [] {
        static const char *const kTexts[] = {"DOOR FORCED", "VALID ACCESS 0012345", "INPUT 101 ALARM", "DOOR AJAR"};
        std::string bytes;
        for (int i = 0; i < kReportLines; ++i) {
            char body[96];
            std::snprintf(body, sizeof body, "%02d/%02d WE %02d:%02d RDR %02d %s", i % 12 + 1, i % 28 + 1, i % 24,
                          i % 60, i % 99, kTexts[i % 4]);
            // Odd lines carry a checksum and even ones do not, so the parser meets both forms in
            // turn.
            bytes += '\x02' + (i % 2 ? withChecksum(body, i) : std::string(body)) + "\x03\x0A";
        }
        return bytes;
    }();
    return stream;
}

// Counts pieces that end in a line feed. Bytes after the last one are not counted, and an empty
// input gives 0.
std::size_t splitLines(const std::string &bytes) {
    std::size_t lines = 0;
    const char *at = bytes.data();
    const char *end = at + bytes.size();
    while (const void *lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        const char *next = static_cast<const char *>(lf) + 1;
        benchmark::DoNotOptimize(std::string_view(at, static_cast<std::size_t>(next - at)));
        at = next;
        ++lines;
    }
    return lines;
}

void ReportLines_ours(benchmark::State &state) {
    MemoryLine *line = nullptr;
    auto net = makeNetwork(line);
    const std::string &stream = reportStream();
    for (auto _ : state) {
        // Blocks of 4096 bytes cut through lines, so the transport has to join the parts. The last
        // block is shorter and ends with a whole line, so the next round starts clean.
        for (std::size_t at = 0; at < stream.size(); at += kReadSize)
            net->Receive(std::string_view(stream).substr(at, kReadSize));
    }
    benchmark::DoNotOptimize(net->events);
    state.SetItemsProcessed(state.iterations() * kReportLines);
}

void ReportLines_baseline(benchmark::State &state) {
    const std::string &stream = reportStream();
    for (auto _ : state)
        benchmark::DoNotOptimize(splitLines(stream));
    state.SetItemsProcessed(state.iterations() * kReportLines);
}

// One round: as many replies as the transport lets be outstanding, each a header and a message.
constexpr int kRepliesPerRound = static_cast<int>(IOTransport::kMaxOutstanding);

// Each reply holds two line feeds, one ending the header and one the message, which is why the
// cases count two items per reply. The number is hexadecimal with at least two digits: first
// number 14 and i = 3 give "11".
std::string replyStream(std::uint32_t firstNumber) {
    std::string bytes;
    for (int i = 0; i < kRepliesPerRound; ++i) {
        char header[32];
        std::snprintf(header, sizeof header, "\x02\x01%02X\x09\x03\x0A", firstNumber + static_cast<std::uint32_t>(i));
        bytes += header;
        bytes += "\x01U 05-0012345;A+\r\n";
    }
    return bytes;
}

void Replies_ours(benchmark::State &state) {
    MemoryLine *line = nullptr;
    auto net = makeNetwork(line);
    int settled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Read before the packets are queued, because the replies must carry the numbers these
        // packets are about to get.
        const std::uint32_t first = net->nextNumber();
        for (int i = 0; i < kRepliesPerRound; ++i)
            net->Queue("U 05-0012345;A", [&settled](const PacketAnswer &, int, void *) { ++settled; });
        // Queueing, sending and building the replies are all untimed; only Receive is measured.
        net->SendNow();
        line->takeSent();
        const std::string replies = replyStream(first);
        state.ResumeTiming();
        net->Receive(replies);
    }
    // Each packet must have had its answer exactly once, or the speed would be that of replies
    // passed over.
    if (settled != static_cast<int>(state.iterations()) * kRepliesPerRound)
        state.SkipWithError("replies were not all matched");
    state.SetItemsProcessed(state.iterations() * kRepliesPerRound * 2);
}

void Replies_baseline(benchmark::State &state) {
    // One stream serves all rounds, as splitLines looks only for line feeds and not at the
    // numbers.
    const std::string replies = replyStream(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(splitLines(replies));
    state.SetItemsProcessed(state.iterations() * kRepliesPerRound * 2);
}

BENCHMARK(ReportLines_ours)->Name("ReportLines/ours");
BENCHMARK(ReportLines_baseline)->Name("ReportLines/baseline");
BENCHMARK(Replies_ours)->Name("Replies/ours");
BENCHMARK(Replies_baseline)->Name("Replies/baseline");

} // namespace
