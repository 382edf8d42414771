// Publishing events from the I/O server.
//
// PostExceptionN: 1,000 events through PostException of a running server window (event text,
// the "Exception" item, its hot links) to N operator stations, each a thread with its own DDE
// instance, until every station has every event; against the raw Unix-socket fan-out of the
// same 1,000 texts to N reading threads (bench/support/raw_fanout.h). CPU time is the whole
// process's, so the readers count on both sides.
//
// EventDatagrams: 1,000 events through PostException in TCP/IP mode, each one datagram to a
// UDP port; against plain QUdpSocket sends of the same texts to the same port.
#include "bench/support/bench_site.h"
#include "bench/support/raw_fanout.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/publishing/event_text.h"
#include "ioserver/app/server_app.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/publishing/services.h"
#include "platform/dde/instance.h"
#include "platform/ini/ini.h"

#include <QCoreApplication>
#include <QThread>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvessa;
namespace dde = orvessa::dde;

constexpr int kBurst = 1000;

// The events of one burst, as messages and as the texts they become.
struct Burst {
    std::vector<NMessage> messages;
    std::vector<std::string> texts;
    Burst() {
        for (int i = 0; i < kBurst; ++i) {
            messages.emplace_back(2048, "Main entrance", 6, std::to_string(100000 + i), 1700000000 + i, 0);
            texts.push_back(EventText("Valid Access", messages.back(), "Plant", "APM1", "Door" + std::to_string(i % 8)));
        }
    }
    void post() const {
        for (int i = 0; i < kBurst; ++i)
            PostException("Valid Access", messages[static_cast<std::size_t>(i)], "Plant", "APM1",
                          "Door" + std::to_string(i % 8));
    }
};

const Burst &burst() {
    static const Burst b;
    return b;
}

// The process's application and site, made once.
class Process {
public:
    Process() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        dir_ = makeBenchSite("[IOServer]\n");
        setenv("ORVESSA_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        {
            pxManager manager("Commander");
            ConstructGlobalTables();
            InitializeDatabase();
            DestroyGlobalTables();
        }
        app_ = std::make_unique<IOServerApp>(argc_, argv_);
    }
    ~Process() {
        app_.reset();
        std::filesystem::remove_all(dir_);
    }

private:
    int argc_ = 1;
    char name_[14] = "bench_publish";
    char *argv_[2] = {name_, nullptr};
    std::filesystem::path dir_;
    std::unique_ptr<IOServerApp> app_;
};

// A running I/O server window for one case; in TCP/IP mode its events go to udpPort.
class Server {
public:
    explicit Server(bool tcpIp, quint16 udpPort = 0) {
        benchsupport::keptForRun<Process>();
        ServerModes().tcpIp = tcpIp;
        ini::writeProfileString("Network", "ServerAddress", "127.0.0.1");
        ini::writeProfileString("IPC", "Event Manager Port", std::to_string(udpPort));
        window_ = std::make_unique<IOServerWindow>();
        window_->show();
    }
    ~Server() {
        window_.reset();
        ServerModes().tcpIp = false;
    }

private:
    std::unique_ptr<IOServerWindow> window_;
};

// An operator station: a hot link on "Exception" in a thread of its own.
class Station : public QThread {
public:
    Station(bench::Arrivals &arrivals, QObject *wake) : arrivals_(arrivals), wake_(wake) {}
    std::atomic<bool> linked{false};

protected:
    void run() override {
        unsigned error = 0;
        long count = 0;
        auto instance = dde::Instance::create(
            [&](dde::Transaction &t) {
                if (t.type != dde::xtyp::kAdviseData)
                    return;
                t.result = dde::kAck;
                const long before = arrivals_.reached.load();
                arrivals_.arrived(++count);
                if (arrivals_.reached.load() != before)
                    QMetaObject::invokeMethod(wake_, [] {}, Qt::QueuedConnection);
            },
            0, error);
        const auto c = instance->connect(dde::Name("IOServer"), dde::Name("Event"));
        if (!c || !instance->transact(c, dde::xtyp::kAdviseStart, dde::Name("Exception"), 1, {}, 5000).ok)
            std::abort();
        linked = true;
        exec();
    }

private:
    bench::Arrivals &arrivals_;
    QObject *wake_;
};

void PostExceptionToStations(benchmark::State &state) {
    const int stations = static_cast<int>(state.range(0));
    Server server(false);
    bench::Arrivals arrivals;
    QObject wake;
    std::vector<std::unique_ptr<Station>> threads;
    for (int i = 0; i < stations; ++i) {
        threads.push_back(std::make_unique<Station>(arrivals, &wake));
        threads.back()->start();
    }
    for (auto &t : threads)
        while (!t->linked)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto _ : state) {
        arrivals.reached = 0;
        arrivals.target += kBurst;
        burst().post();
        while (arrivals.reached.load() < stations)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    for (auto &t : threads) {
        t->quit();
        t->wait();
    }
    state.SetItemsProcessed(state.iterations() * kBurst * stations);
}

void RawFanOutToStations(benchmark::State &state) {
    const int stations = static_cast<int>(state.range(0));
    char pattern[] = "/tmp/orvessa-bench-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    {
        bench::RawFanOut fanOut(stations, folder);
        for (auto _ : state)
            fanOut.publish(burst().texts);
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kBurst * stations);
}

// The event manager's port: bound, never read, so the kernel drops what does not fit.
QUdpSocket &eventManagerPort() {
    benchsupport::keptForRun<Process>(); // first, so the socket goes before the application
    QUdpSocket &socket = benchsupport::keptForRun<QUdpSocket>();
    if (socket.state() != QAbstractSocket::BoundState)
        socket.bind(QHostAddress::LocalHost, 0);
    return socket;
}

void EventDatagrams(benchmark::State &state) {
    Server server(true, eventManagerPort().localPort());
    for (auto _ : state)
        burst().post();
    state.SetItemsProcessed(state.iterations() * kBurst);
}

void PlainUdpSends(benchmark::State &state) {
    // The same process state as ours: a server is running, only its sends are not measured.
    Server server(false);
    QUdpSocket socket;
    const QHostAddress host("127.0.0.1");
    const quint16 port = eventManagerPort().localPort();
    std::vector<QByteArray> datagrams;
    for (const std::string &text : burst().texts)
        datagrams.push_back(QByteArray::fromStdString(text));
    for (auto _ : state)
        for (const QByteArray &d : datagrams)
            socket.writeDatagram(d, host, port);
    state.SetItemsProcessed(state.iterations() * kBurst);
}

} // namespace

BENCHMARK(PostExceptionToStations)->Name("PostException1000ToStations/ours")->Arg(1)->Arg(5)->Arg(20)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RawFanOutToStations)->Name("PostException1000ToStations/baseline")->Arg(1)->Arg(5)->Arg(20)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EventDatagrams)->Name("EventDatagrams1000/ours")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainUdpSends)->Name("EventDatagrams1000/baseline")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
