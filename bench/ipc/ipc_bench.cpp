// 10,000 commands to the I/O server through the local mailslot "messages", against a plain
// Unix datagram socket carrying the same texts in the same run. Both send in bursts as long
// as a plain datagram socket's queue (net.unix.max_dgram_qlen) holds, then drain the reader,
// on one thread; "lost" counts texts that did not arrive whole.
#include "bench/support/ratio_main.h"
#include "common/iodispatch.h"
#include "platform/ipc/mailslot.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Sends one command text 10,000 times per iteration, through the dispatcher into a mailslot or
// through a bound datagram socket, and compares each received text byte for byte. Both runs take
// the burst length and the expected text from the same helpers and set up the private site first.
// Sender and reader share one thread, so each burst is drained before the next is sent.
constexpr int kCommands = 10000;

// Reads the limit once: 512 becomes 200, 0 or 1 becomes 1, and a file that cannot be opened leaves
// the 10 set beforehand.
int burst() {
    static const int size = [] {
        int queue = 10;
        std::ifstream("/proc/sys/net/unix/max_dgram_qlen") >> queue;
        return queue > 1 ? std::min(queue, 200) : 1;
    }();
    return size;
}

// These values must match the ones given to SendCommandText below; if only one side changes,
// arriving texts no longer compare equal and count as lost.
const std::string &commandText() {
    static const std::string text = *IODispatch::CommandText(17, "North@Lobby@Front Door", 0, "ADMIN", nullptr,
                                                             946702800, 1, 0);
    return text;
}

// A private runtime folder and INI file naming this computer as the I/O server.
const std::filesystem::path &privateSite() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path made = benchsupport::runFolder();
        // The stream is a temporary, so the file is written and closed before its path goes into
        // the environment.
        std::ofstream(made / "PRAXON32.INI") << "[Network]\nServerName=.\n";
        setenv("ORVESSA_INI", (made / "PRAXON32.INI").c_str(), 1);
        setenv("ORVESSA_RUNTIME_DIR", (made / "run").c_str(), 1);
        return made;
    }();
    return dir;
}

void checkArrived(benchmark::State &state, int arrived, int sent) {
    state.counters["lost"] = sent - arrived;
    state.SetItemsProcessed(static_cast<int64_t>(arrived));
    if (arrived != sent)
        state.SkipWithError("commands lost");
}

void Commands10000_ours(benchmark::State &state) {
    privateSite();
    orvessa::ipc::MailslotReader reader;
    reader.setSignalDelivery(false);
    if (!reader.open("messages")) {
        state.SkipWithError(reader.lastError().text.c_str());
        return;
    }
    IODispatch dispatch;
    const std::string expected = commandText() + '\0';
    int arrived = 0, sent = 0;
    state.counters["burst"] = burst();
    for (auto _ : state) {
        for (int i = 0; i < kCommands;) {
            // A refused send is merely not added to the sent count; the final check uses the
            // number attempted, so it still counts as lost.
            for (int j = 0; j < burst() && i < kCommands; ++j, ++i)
                sent += dispatch.SendCommandText(17, "North@Lobby@Front Door", "ADMIN", 1, 946702800, 0) ? 1 : 0;
            while (auto message = reader.readMessage())
                arrived += message->toStdString() == expected ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(sent);
    checkArrived(state, arrived, static_cast<int>(state.iterations()) * kCommands);
}

void Commands10000_baseline(benchmark::State &state) {
    const std::string path = (privateSite() / "baseline.sock").string();
    ::unlink(path.c_str());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and its last byte is left out of the copy, so the path stays
    // terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // Only the reader is non-blocking: recv returns -1 on an empty queue, which ends the drain.
    // The writer waits when the queue is full, and since nothing else reads it, a burst must fit
    // the queue.
    const int reader = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const int writer = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    if (::bind(reader, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::connect(writer, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        state.SkipWithError("baseline socket");
        return;
    }
    const std::string expected = commandText() + '\0';
    char buffer[65536];
    int arrived = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCommands;) {
            for (int j = 0; j < burst() && i < kCommands; ++j, ++i)
                benchmark::DoNotOptimize(::send(writer, expected.data(), expected.size(), 0));
            ssize_t n;
            while ((n = ::recv(reader, buffer, sizeof buffer, 0)) >= 0)
                arrived += std::string(buffer, static_cast<std::size_t>(n)) == expected ? 1 : 0;
        }
    }
    ::close(reader);
    ::close(writer);
    ::unlink(path.c_str());
    checkArrived(state, arrived, static_cast<int>(state.iterations()) * kCommands);
}

} // namespace

BENCHMARK(Commands10000_ours)->Name("Commands10000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Commands10000_baseline)->Name("Commands10000/baseline")->Unit(benchmark::kMillisecond);
