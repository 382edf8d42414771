#pragma once
// Drives the event-manager link's readers with the bytes of one input: the command scanner as
// the station's pipe reader uses it (the stream in one piece and in pieces the bytes choose)
// and as its datagram handler does (whole), and the field split of every command found; then
// a command written from the input's bytes, with junk round it, read back. Whatever comes:
// both stream readings find the same commands; a command found starts with "[[", ends with
// "]]", holds no zero byte and keeps to the limit; what waits for the next read stays within
// one command; the fields keep to their limits; and a written command is found whole and its
// fields read back as written. Used by a seeded random test and by the libFuzzer target.
#include "common/ex_command.h"
#include "common/ex_command_scanner.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvessa::fuzz {

class ExCommandFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit ExCommandFuzzDriver(Failure fail) : fail_(std::move(fail)) {}

    void Run(const std::uint8_t *data, std::size_t size) {
        const std::string_view bytes(reinterpret_cast<const char *>(data), size);
        const std::vector<std::string> whole = stream(bytes, {size});
        std::vector<std::size_t> pieces;
        for (std::size_t at = 0, i = 0; at < size; ++i) {
            pieces.push_back(1 + data[i % size] % 61);
            at += pieces.back();
        }
        if (stream(bytes, pieces) != whole)
            fail_("a stream read in pieces gives other commands than the same stream in one piece");
        ExCommandScanner datagrams;
        datagrams.FeedWhole(bytes, [&](std::string_view command) { found(command); });
        if (datagrams.Waiting() != 0)
            fail_("a datagram left bytes waiting");
        roundTrip(data, size);
    }

    std::size_t commands() const { return commands_; }

private:
    static constexpr std::size_t kMax = 255;

    std::vector<std::string> stream(std::string_view bytes, const std::vector<std::size_t> &pieces) {
        ExCommandScanner scanner(kMax);
        std::vector<std::string> out;
        std::size_t at = 0;
        for (std::size_t piece : pieces) {
            const std::size_t n = std::min(piece, bytes.size() - at);
            scanner.Feed(bytes.substr(at, n), [&](std::string_view command) {
                found(command);
                out.emplace_back(command);
            });
            at += n;
            if (scanner.Waiting() > kMax + 2)
                fail_(std::to_string(scanner.Waiting()) + " bytes wait for the next read");
        }
        out.push_back("refused " + std::to_string(scanner.TakeRefused()) + ", waiting " +
                      std::to_string(scanner.Waiting()));
        return out;
    }

    void found(std::string_view command) {
        ++commands_;
        if (!command.starts_with("[[") || !command.ends_with("]]") || command.size() > kMax ||
            command.find('\0') != std::string_view::npos)
            fail_("a command found as \"" + std::string(command) + "\"");
        ExCommand c;
        ParseExCommand(command, c);
        const ExLimits limits;
        if (c.verb.size() > limits.verb || c.handle.size() > limits.handle || c.text1.size() > limits.text1 ||
            c.text2.size() > limits.text2)
            fail_("a field past its limit in \"" + std::string(command) + "\"");
    }

    // A command of the input's bytes: a verb, a handle, the numbers and the texts.
    void roundTrip(const std::uint8_t *data, std::size_t size) {
        std::size_t at = 0;
        auto byte = [&] { return at < size ? data[at++] : std::uint8_t{0}; };
        auto text = [&](std::size_t most) {
            const std::size_t n = std::min<std::size_t>(byte() % (most + 1), size - std::min(at, size));
            std::string out(reinterpret_cast<const char *>(data) + at, n);
            at += n;
            return out;
        };
        auto number = [&] {
            std::int64_t v = 0;
            for (int i = 0; i < 8; ++i)
                v = static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << 8 | byte());
            return v;
        };
        const char *verb = ExVerbName(ExAck + byte() % 15);
        const std::string handle = text(40), text1 = text(60), text2 = text(40);
        const auto flag = static_cast<std::int32_t>(number());
        const std::int64_t time = number() % 10'000'000'000, interval = byte(), value = number();
        const std::string command = ExCommandText(verb, handle, flag, time, interval, value, text1, text2);
        ExCommand c;
        const ExParse parse = ParseExCommand(command, c);
        if (!parse.understood || parse.cut || c.verb != verb || c.handle != ExFieldText(handle) ||
            c.flag != static_cast<std::uint32_t>(flag) || c.time != time || c.interval != interval || c.number != value ||
            c.text1 != ExFieldText(text1) || c.text2 != ExFieldText(text2))
            fail_("a written command reads back otherwise: " + command);
        if (command.size() > kMax)
            return;
        // On the pipe: junk before it, its zero byte after it, then more junk. (An unended "[["
        // in the junk would be a command that runs on into this one, as the framing has it.)
        std::string junk = text(8);
        std::replace(junk.begin(), junk.end(), '[', '.');
        const std::string wire = junk + command + std::string(1, '\0') + junk;
        ExCommandScanner scanner(kMax);
        std::vector<std::string> got;
        scanner.Feed(wire, [&](std::string_view found) { got.emplace_back(found); });
        if (got.empty() || got.back() != command)
            fail_("a written command is not found whole on the pipe: " + command + " in " + wire + " found as " +
                  (got.empty() ? std::string("nothing") : got.back()));
    }

    Failure fail_;
    std::size_t commands_ = 0;
};

} // namespace orvessa::fuzz
