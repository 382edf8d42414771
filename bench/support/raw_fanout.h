#pragma once
// The plain fan-out that the DDE benchmarks are measured against: one loop that writes each
// text as a length-prefixed frame to n connected Unix stream sockets, read by n blocking
// threads that count whole frames. publish() returns when every reader has every frame.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

// Counts arrivals per subscriber; tells the publisher when all have reached the target.
struct Arrivals {
    std::atomic<long> target{0};
    std::atomic<int> reached{0};
    void arrived(long count) {
        if (count == target.load(std::memory_order_acquire))
            reached.fetch_add(1, std::memory_order_acq_rel);
    }
};

class RawFanOut {
public:
    // The listening socket lives in folder (a runtime folder of the benchmark's own).
    RawFanOut(int subscribers, const std::filesystem::path &folder) : subscribers_(subscribers) {
        const std::string path = (folder / ("raw-" + std::to_string(getpid()))).string();
        unlink(path.c_str());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 32) != 0)
            std::abort();
        for (int i = 0; i < subscribers; ++i) {
            const int client = socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
                std::abort();
            clients_.push_back(accept(listener, nullptr, nullptr));
            readers_.emplace_back([this, client] { read(client); });
        }
        close(listener);
        unlink(path.c_str());
    }
    ~RawFanOut() {
        for (int fd : clients_)
            close(fd); // the readers see the end and stop
        for (auto &t : readers_)
            t.join();
    }
    RawFanOut(const RawFanOut &) = delete;
    RawFanOut &operator=(const RawFanOut &) = delete;

    // Sends every text to every subscriber; returns when all have them.
    void publish(const std::vector<std::string> &texts) {
        arrivals.reached = 0;
        arrivals.target += static_cast<long>(texts.size());
        for (const std::string &text : texts) {
            std::string frame(4, '\0');
            const auto size = static_cast<std::uint32_t>(text.size());
            for (int b = 0; b < 4; ++b)
                frame[static_cast<std::size_t>(b)] = static_cast<char>(size >> (24 - 8 * b));
            frame += text;
            for (int fd : clients_)
                if (write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
                    std::abort();
        }
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return arrivals.reached.load() == subscribers_; });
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
                std::size_t length = 0;
                for (int b = 0; b < 4; ++b)
                    length = length << 8 | static_cast<unsigned char>(buffer[at + static_cast<std::size_t>(b)]);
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

    int subscribers_;
    std::vector<int> clients_;
    std::vector<std::thread> readers_;
    std::mutex mutex_;
    std::condition_variable done_;
};

} // namespace bench
