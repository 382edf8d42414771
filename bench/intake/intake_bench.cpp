// The command intake. "Intake10000": 10,000 distinct commands ("modified" for an APM of a
// running network) written to the mailslot "messages" in bursts, drained by the server's
// window, parsed and dispatched to the network, which takes them; against the same texts
// through a plain Unix datagram socket, read with sscanf and handed to the same network
// directly. "lost" counts commands the network did not take. "Parse10000": the parser alone
// against sscanf with the command language's patterns, group form first, on the same texts.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/plant_network.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/commands/command_parser.h"
#include "ioserver/windows/server_window.h"
#include "platform/ipc/mailslot.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace orvessa;

// Measures command intake over one set of texts, once through the mailslot and the server window
// and once through a socket pair and sscanf. A Site, built on first use and shared by the
// benchmarks here, holds the texts, the window and the running network. Each intake run writes a
// burst and drains it on the same thread, then compares the commands taken with those written. The
// parse pair runs over the same texts without transport or dispatch.
constexpr int kCommands = 10000;
constexpr int kBurst = 100; // as many as the slot's queue holds without the writer waiting
constexpr std::size_t kField = 128;

std::uint32_t benchClock = 1000;

// The server's window, counting what its networks take.
class CountingWindow : public IOServerWindow {
public:
    // The base class does the dispatch and only its true results are counted, so a command that is
    // refused, or never gets here, shows up as lost.
    bool DispatchCommand(const std::string &target, const NMessage &message) override {
        const bool taken = IOServerWindow::DispatchCommand(target, message);
        taken_ += taken ? 1 : 0;
        return taken;
    }
    int taken_ = 0;
};

// The time is read once, so the texts differ only in the number and the OP text: for i = 7 these
// are 7 and OP7, after priority 1, the shared time and latency 0, with an empty second text at the
// end.
std::vector<std::string> commandTexts() {
    std::vector<std::string> texts;
    const std::string now = std::to_string(timedate().GetSeconds());
    for (int i = 0; i < kCommands; ++i)
        texts.push_back("[modified(Plant@Gate`1`" + now + "`0`" + std::to_string(i) + "`OP" + std::to_string(i) +
                        "`)]");
    return texts;
}


struct Site {
    std::filesystem::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<CountingWindow> window;
    IONetwork *network = nullptr;
    bench::PlantNetwork plant;
    std::vector<std::string> texts = commandTexts();

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps a reference to argc and uses argv for its whole life, so both are
        // static and not locals of the constructor.
        static int argc = 1;
        static char name[] = "bench_intake";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite("[IOServer]\n");
        setenv("ORVESSA_RUNTIME_DIR", (dir / "run").c_str(), 1);
        UsingSql = false;
        {
            pxManager manager("Commander");
            ConstructGlobalTables();
            InitializeDatabase();
            DestroyGlobalTables();
            bench::addPlantRows();
        }
        SetTickSource([] { return benchClock; });
        window = std::make_unique<CountingWindow>();
        window->CreateCommandMailslot();
        plant.start(*window, benchClock, "bench_intake");
        network = plant.network;
    }
    ~Site() {
        // The window goes while the application, the tick source and the folder are still there;
        // left to member destruction it would outlast the last two.
        window.reset();
        SetTickSource(nullptr);
        std::filesystem::remove_all(dir);
    }

};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

// Three iterations send 30,000 commands; if 29,998 were taken, lost is 2 and the run is reported
// as an error.
void checkTaken(benchmark::State &state, int taken) {
    const auto sent = static_cast<int>(state.iterations()) * kCommands;
    state.counters["lost"] = sent - taken;
    state.SetItemsProcessed(taken);
    if (taken != sent)
        state.SkipWithError("commands lost");
}

void Intake_ours(benchmark::State &state) {
    Site &s = site();
    ipc::MailslotWriter writer;
    if (!writer.open(R"(\\.\mailslot\messages)")) {
        state.SkipWithError(writer.lastError().text.c_str());
        return;
    }
    // The library may call this function several times with different iteration counts while the
    // window stays the same, so the count starts again from zero.
    s.window->taken_ = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCommands;) {
            // The index advances only here, as the outer loop has no step of its own: 10,000
            // commands make 100 bursts of 100.
            for (int j = 0; j < kBurst && i < kCommands; ++j, ++i) {
                const std::string &text = s.texts[static_cast<std::size_t>(i)];
                writer.write(QByteArray(text.c_str(), static_cast<qsizetype>(text.size() + 1)));
            }
            s.window->ReadCommandMailslot();
            // No event loop runs during the measurement, so events posted to the window are
            // delivered by hand before the next burst.
            QCoreApplication::sendPostedEvents(s.window.get());
        }
    }
    checkTaken(state, s.window->taken_);
}
BENCHMARK(Intake_ours)->Name("Intake10000/ours")->Unit(benchmark::kMillisecond);

// sscanf with the language's patterns, group form first; the fields into the message.
bool scanCommand(const char *text, std::string &target, NMessage &message) {
    // Each buffer holds the 127 characters a pattern allows plus the terminating zero. The last
    // two start empty because sscanf leaves unmatched fields untouched, as happens with the empty
    // second text here.
    char verb[kField], path[kField], first[kField] = "", second[kField] = "";
    unsigned priority = 0;
    long time = 0, latency = 0, number = 0;
    int count = std::sscanf(text, "[group(%127[^(](%127[^`]`%u`%ld`%ld`%ld`%127[^`)]`%127[^`)])]", verb, path,
                            &priority, &time, &latency, &number, first, second);
    // A text without the group prefix fails on the literal before a field is stored and gives 0;
    // an empty text gives EOF, also below 1.
    if (count < 1)
        count = std::sscanf(text, "[%127[^(](%127[^`]`%u`%ld`%ld`%ld`%127[^`)]`%127[^`)]]", verb, path, &priority,
                            &time, &latency, &number, first, second);
    if (count < 1)
        return false;
    target = path;
    message.code = CommandCode(verb);
    message.text = first;
    message.secondText = second;
    message.number = number;
    message.priority = static_cast<int>(priority);
    message.time = time;
    // Latency 60 at time 1000 expires at 1060; latency 0 gives 0 and not the send time.
    message.expiry = latency != 0 ? time + latency : 0;
    return true;
}

void Intake_baseline(benchmark::State &state) {
    Site &s = site();
    int ends[2];
    // Both ends are non-blocking: recv returns -1 on an empty queue, which ends the drain, and
    // send returns instead of waiting for a reader on this same thread.
    if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0, ends) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    char buffer[4096];
    int taken = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCommands;) {
            for (int j = 0; j < kBurst && i < kCommands; ++j, ++i) {
                const std::string &text = s.texts[static_cast<std::size_t>(i)];
                benchmark::DoNotOptimize(::send(ends[1], text.c_str(), text.size() + 1, 0));
            }
            while (::recv(ends[0], buffer, sizeof buffer, 0) > 0) {
                std::string target;
                NMessage message;
                if (scanCommand(buffer, target, message))
                    taken += s.network->DispatchCommand(target, message) ? 1 : 0;
            }
        }
    }
    ::close(ends[0]);
    ::close(ends[1]);
    checkTaken(state, taken);
}
BENCHMARK(Intake_baseline)->Name("Intake10000/baseline")->Unit(benchmark::kMillisecond);

void Parse_ours(benchmark::State &state) {
    const Site &s = site();
    // Read once before the loop, so reading the clock is not part of the parse time.
    const timedate::Seconds now = timedate().GetSeconds();
    for (auto _ : state)
        for (const std::string &text : s.texts)
            benchmark::DoNotOptimize(ParseCommand(text, false, now));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCommands);
}
BENCHMARK(Parse_ours)->Name("Parse10000/ours")->Unit(benchmark::kMicrosecond);

void Parse_baseline(benchmark::State &state) {
    const Site &s = site();
    for (auto _ : state)
        for (const std::string &text : s.texts) {
            std::string target;
            NMessage message;
            benchmark::DoNotOptimize(scanCommand(text.c_str(), target, message));
            // Passing the message as well keeps the compiler from dropping the stores into its
            // fields.
            benchmark::DoNotOptimize(message);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCommands);
}
BENCHMARK(Parse_baseline)->Name("Parse10000/baseline")->Unit(benchmark::kMicrosecond);

} // namespace
