// One tick of the I/O server's clock with 50 port windows (idle networks on memory lines): the
// main window's tick posts the port windows their work and the posted events run, against a
// bare Qt object that posts the same 50 events to 50 plain receivers doing the same ports' work.
// The ratio is the price of the server's tick around the ports' own work.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "ioserver/networks/network.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/lines/memory_line.h"
#include "ioserver/windows/port_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace orvessa;

constexpr int kPorts = 50;

// A plain receiver: on its event, the port's work.
class PlainReceiver : public QObject {
public:
    explicit PlainReceiver(IOPort &port) : port_(port) {}
    bool event(QEvent *event) override {
        if (event->type() == QEvent::User) {
            port_.Service();
            return true;
        }
        return QObject::event(event);
    }

private:
    IOPort &port_;
};

struct Site {
    std::filesystem::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<IOServerWindow> window;
    std::vector<std::unique_ptr<IOPort>> plainPorts;
    std::vector<std::unique_ptr<PlainReceiver>> receivers;

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_server";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite("[IOServer]\n");
        {
            pxManager manager("Commander");
            ConstructGlobalTables();
            InitializeDatabase();
            DestroyGlobalTables();
        }
        window = std::make_unique<IOServerWindow>();
        for (int i = 0; i < kPorts; ++i) {
            window->AddPort(makePort(i), false);
            plainPorts.push_back(makePort(i));
            receivers.push_back(std::make_unique<PlainReceiver>(*plainPorts.back()));
        }
    }
    ~Site() {
        receivers.clear();
        plainPorts.clear();
        window.reset();
        std::filesystem::remove_all(dir);
    }

    static std::unique_ptr<IOPort> makePort(int i) {
        ComPortRow row;
        row.id = "COM" + std::to_string(i + 1);
        row.type = "Serial";
        row.useDefaults = "Y";
        return std::make_unique<IONetwork>(row.id, row, std::make_unique<MemoryLine>());
    }
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

void ServerTick_ours(benchmark::State &state) {
    IOServerWindow &window = *site().window;
    for (auto _ : state) {
        window.EvTimer();
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(ServerTick_ours)->Name("ServerTick50Ports/ours")->Unit(benchmark::kMicrosecond);

void ServerTick_baseline(benchmark::State &state) {
    auto &receivers = site().receivers;
    for (auto _ : state) {
        for (auto &receiver : receivers)
            QCoreApplication::postEvent(receiver.get(), new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(ServerTick_baseline)->Name("ServerTick50Ports/baseline")->Unit(benchmark::kMicrosecond);

} // namespace
