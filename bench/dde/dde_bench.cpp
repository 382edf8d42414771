// Advise fan-out from one server to 5 subscribers, each on a thread of its own with its own
// instance, over the DDE stand-in; against a plain loop that writes length-prefixed frames
// to 5 connected Unix sockets read by 5 blocking threads. Latency: one update at a time, until
// every subscriber has it. Burst: 1,000 updates, until every subscriber has them all. CPU
// time is the whole process's, so both sides' readers count.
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

// A private runtime folder for the run.
void useOwnRuntimeFolder() {
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        setenv("ORVESSA_RUNTIME_DIR", pattern.c_str(), 1);
        return pattern;
    }();
}

// Counts updates per subscriber; tells the publisher when all have reached the target.
struct Arrivals {
    std::atomic<long> target{0};
    std::atomic<int> reached{0};
    void arrived(long count) {
        if (count == target.load(std::memory_order_acquire))
            reached.fetch_add(1, std::memory_order_acq_rel);
    }
};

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
    RawFeed() {
        useOwnRuntimeFolder();
        const std::string path = std::string(std::getenv("ORVESSA_RUNTIME_DIR")) + "/raw-" + std::to_string(getpid());
        unlink(path.c_str());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 8) != 0)
            std::abort();
        for (int i = 0; i < kSubscribers; ++i) {
            const int client = socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
                std::abort();
            clients_.push_back(accept(listener, nullptr, nullptr));
            readers_.emplace_back([this, client] { read(client); });
        }
        close(listener);
        unlink(path.c_str());
    }
    ~RawFeed() {
        for (int fd : clients_)
            close(fd); // the readers see the end and stop
        for (auto &t : readers_)
            t.join();
    }
    void publish(int n) {
        arrivals.reached = 0;
        arrivals.target += n;
        for (int i = 0; i < n; ++i) {
            const std::string text = std::to_string(++value_);
            std::string frame(4, '\0');
            frame[3] = static_cast<char>(text.size());
            frame += text;
            for (int fd : clients_)
                if (write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
                    std::abort();
        }
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return arrivals.reached.load() == kSubscribers; });
    }

    Arrivals arrivals;

private:
    void read(int fd) {
        std::string buffer;
        char chunk[65536];
        long count = 0;
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(got));
            size_t at = 0;
            while (buffer.size() - at >= 4) {
                const size_t length = static_cast<unsigned char>(buffer[at + 3]);
                if (buffer.size() - at - 4 < length)
                    break;
                at += 4 + length;
                const int before = arrivals.reached.load();
                arrivals.arrived(++count);
                if (arrivals.reached.load() != before) {
                    std::lock_guard lock(mutex_);
                    done_.notify_one();
                }
            }
            buffer.erase(0, at);
        }
        close(fd);
    }

    std::vector<int> clients_;
    std::vector<std::thread> readers_;
    std::mutex mutex_;
    std::condition_variable done_;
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
