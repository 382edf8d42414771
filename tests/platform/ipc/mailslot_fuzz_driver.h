#pragma once
// Drives a mailslot reader's record framing with the bytes of one input, read as a script:
// records sent on up to three writers' connections as they come off the wire (the writers'
// mark and a message, or any bytes at all, of any size against the slot's limit), a writer's
// connection closed, the slot read. Whatever comes: the reader hands out exactly the messages
// of the marked records within the limit, each writer's in its order, and loses none of them;
// everything else is dropped whole. Used by a seeded random test and by the libFuzzer target;
// the caller provides the runtime folder.
#include "platform/ipc/mailslot.h"
#include "platform/ipc/unix_socket.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

namespace orvessa::fuzz {

class MailslotFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit MailslotFuzzDriver(Failure fail) : fail_(std::move(fail)) {}

    void Run(const std::uint8_t *data, std::size_t size) {
        if (size == 0)
            return;
        ipc::MailslotReader reader;
        reader.setSignalDelivery(false);
        const std::size_t limit = 1 + data[0] % 64;
        if (!reader.open("fuzz", limit)) {
            fail_("the slot did not open: " + reader.lastError().text);
            return;
        }
        const auto path = ipc::detail::endpointOrError("mailslot", "fuzz", nullptr);
        std::array<Writer, 3> writers;
        std::vector<std::string> read;
        std::size_t at = 1, sent = 0;
        auto byte = [&] { return at < size ? data[at++] : std::uint8_t{0}; };
        while (at < size && sent < 48) {
            const std::uint8_t op = byte();
            Writer &w = writers[op % 3];
            switch (op / 3 % 4) {
            case 0:
            case 1: {
                if (w.fd < 0 && !w.ended)
                    w.fd = ipc::detail::connectRecordSocket(*path, 200, nullptr);
                if (w.fd < 0)
                    break;
                const bool marked = op / 3 % 4 == 0;
                const std::size_t n = std::min<std::size_t>(byte() % (limit + 8), size - std::min(at, size));
                std::string record = marked ? "M" : "";
                record.append(reinterpret_cast<const char *>(data) + at, n);
                at += n;
                if (!ipc::detail::sendRecord(w.fd, record.data(), record.size(), nullptr))
                    break;

                ++sent;
                // An empty record reads as the writer's end: nothing after it on that connection
                // is taken.
                if (record.empty())
                    w.ended = true;
                else if (!w.ended && record[0] == 'M' && record.size() - 1 <= limit)
                    w.expected.push_back(record.substr(1));
                break;
            }
            case 2:

                if (w.fd >= 0)
                    ::close(w.fd);
                w.fd = -1;
                break;
            case 3: drain(reader, read); break;
            }
        }
        for (Writer &w : writers)
            if (w.fd >= 0)
                ::close(w.fd), w.fd = -1;
        drain(reader, read);
        if (!interleaves(read, writers)) {
            std::string sentCount;
            for (const Writer &w : writers)
                sentCount += " " + std::to_string(w.expected.size());
            fail_("the messages handed out (" + std::to_string(read.size()) +
                  ") are not the writers' (" + sentCount + " ) in their orders");
        }
    }

    std::size_t messages() const { return messages_; }

private:
    struct Writer {
        int fd = -1;
        bool ended = false;
        std::deque<std::string> expected;
    };

    void drain(ipc::MailslotReader &reader, std::vector<std::string> &read) {
        while (const auto message = reader.readMessage()) {
            ++messages_;
            read.emplace_back(message->constData(), static_cast<std::size_t>(message->size()));
        }
    }

    // Whether read is the writers' messages, each writer's in its order, and all of them.
    static bool interleaves(const std::vector<std::string> &read, const std::array<Writer, 3> &writers) {
        std::set<std::array<std::size_t, 3>> tried;
        std::function<bool(std::array<std::size_t, 3>)> from = [&](std::array<std::size_t, 3> at) {
            const std::size_t done = at[0] + at[1] + at[2];
            if (done == read.size())
                return at[0] == writers[0].expected.size() && at[1] == writers[1].expected.size() &&
                       at[2] == writers[2].expected.size();
            if (!tried.insert(at).second)
                return false;
            for (std::size_t w = 0; w < 3; ++w) {
                if (at[w] < writers[w].expected.size() && writers[w].expected[at[w]] == read[done]) {
                    auto next = at;
                    ++next[w];
                    if (from(next))
                        return true;
                }
            }
            return false;
        };
        return from({0, 0, 0});
    }

    Failure fail_;
    std::size_t messages_ = 0;
};

} // namespace orvessa::fuzz
