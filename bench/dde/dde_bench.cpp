// Advise fan-out from one server to 5 subscribers, each on a thread of its own with its own
// instance, over the DDE stand-in; against a plain loop that writes length-prefixed frames
// to 5 connected Unix sockets read by 5 blocking threads (bench/support/raw_fanout.h). Latency: one update at a time, until
// every subscriber has it. Burst: 1,000 updates, until every subscriber has them all. CPU
// time is the whole process's, so both sides' readers count.
#include "bench/support/ratio_main.h"
#include "bench/support/raw_fanout.h"
#include "platform/dde/instance.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dde = orvessa::dde;

namespace {

constexpr int kSubscribers = 5;
constexpr int kBurst = 1000;

QCoreApplication &qtApplication() {
    static int argc = 1;
    static char name[] = "bench_dde";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A private runtime folder for the run, set up by whichever side runs first.
const std::string &useOwnRuntimeFolder() {
    static const std::string dir = [] {
        const std::string folder = benchsupport::runFolder().string();
        setenv("ORVESSA_RUNTIME_DIR", folder.c_str(), 1);
        return folder;
    }();
    return dir;
}

using bench::Arrivals;

// --- ours

class Subscriber : public QThread {
public:
    Subscriber(Arrivals &arrivals, QObject *wake) : arrivals_(arrivals), wake_(wake) {}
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
                arrivals_.arrived(++count);
                QMetaObject::invokeMethod(wake_, [] {}, Qt::QueuedConnection);
            },
            0, error);
        const auto c = instance->connect(dde::Name("BenchFeed"), dde::Name("T"));
        if (!c || !instance->transact(c, dde::xtyp::kAdviseStart, dde::Name("Counter"), 1, {}, 5000).ok)
            std::abort();
        linked = true;
        exec();
    }

private:
    Arrivals &arrivals_;
    QObject *wake_;
};

class DdeFeed {
public:
    DdeFeed() {
        qtApplication();
        useOwnRuntimeFolder();
        unsigned error = 0;
        server_ = dde::Instance::create(
            [this](dde::Transaction &t) {
                if (t.type == dde::xtyp::kConnect)
                    t.result = t.name1 == dde::Name("T");
                else if ((t.type & ~dde::xtyp::kModifierMask) == dde::xtyp::kAdviseStart)
                    t.result = 1;
                else if (t.type == dde::xtyp::kAdviseRequest)
                    t.resultData = dde::Data{std::to_string(value_), dde::kFormatText};
            },
            0, error);
        server_->registerService(dde::Name("BenchFeed"));
        for (int i = 0; i < kSubscribers; ++i) {
            subscribers_.push_back(std::make_unique<Subscriber>(arrivals, &wake_));
            subscribers_.back()->start();
        }
        for (auto &s : subscribers_)
            while (!s->linked)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~DdeFeed() {
        for (auto &s : subscribers_) {
            s->quit();
            s->wait();
        }
    }
    // Sends n updates and returns when every subscriber has them.
    void publish(int n) {
        arrivals.reached = 0;
        arrivals.target += n;
        for (int i = 0; i < n; ++i) {
            ++value_;
            server_->postAdvise(dde::Name("T"), dde::Name("Counter"));
        }
        while (arrivals.reached.load() < kSubscribers)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    Arrivals arrivals;

private:
    std::unique_ptr<dde::Instance> server_;
    std::vector<std::unique_ptr<Subscriber>> subscribers_;
    QObject wake_;
    long value_ = 0;
};

// --- baseline: the same fan-out written by hand

class RawFeed {
public:
    RawFeed() : fanOut_(kSubscribers, useOwnRuntimeFolder()) {}
    void publish(int n) {
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i)
            texts.push_back(std::to_string(++value_));
        fanOut_.publish(texts);
    }

private:
    bench::RawFanOut fanOut_;
    long value_ = 0;
};

template <typename Feed> void adviseLatency(benchmark::State &state) {
    Feed feed;
    for (auto _ : state)
        feed.publish(1);
    state.SetItemsProcessed(state.iterations() * kSubscribers);
}

template <typename Feed> void adviseBurst(benchmark::State &state) {
    Feed feed;
    for (auto _ : state)
        feed.publish(kBurst);
    state.SetItemsProcessed(state.iterations() * kBurst * kSubscribers);
}

} // namespace

BENCHMARK(adviseLatency<DdeFeed>)->Name("AdviseLatency5/ours")->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(adviseLatency<RawFeed>)->Name("AdviseLatency5/baseline")->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(adviseBurst<DdeFeed>)->Name("AdviseBurst1000x5/ours")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(adviseBurst<RawFeed>)->Name("AdviseBurst1000x5/baseline")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
