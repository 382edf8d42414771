#pragma once
// Drives the command parser with the bytes of one input, in both forms, and checks what must
// hold whatever comes: no field beyond its limit, a command understood only with its verb, and
// the same fields the C library's sscanf reads with the patterns of the command language
// (with buffers large enough for any field) wherever those fields are within their limits.
// Used by a seeded random test and by the libFuzzer target.
#include "ioserver/commands/command_parser.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace orvessa::fuzz {

class CommandFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;

    explicit CommandFuzzDriver(Failure fail) : fail_(std::move(fail)) {}

    void Run(const std::uint8_t *data, std::size_t size) {
        const std::string input(reinterpret_cast<const char *>(data), size);
        for (const bool shortForm : {false, true}) {
            const ParsedCommand parsed = ParseCommand(input, shortForm, kNow);
            checkLimits(parsed, input);
            compareWithScanf(parsed, input, shortForm);
        }
        ++runs_;
    }
    std::size_t runs() const { return runs_; }
    std::size_t understood() const { return understood_; }

private:
    static constexpr timedate::Seconds kNow = 1'000'000;

    // What sscanf reads of the text with the patterns, for one form.
    struct Scanned {
        int count = 0;
        std::string verb, target, text, text2;
        unsigned priority = 0;
        long time = 0, latency = 0, number = 0;
    };

    void checkLimits(const ParsedCommand &p, const std::string &input) {
        if (p.target.size() > kMaxTargetLength || p.verb.size() > kMaxVerbLength ||
            p.message.text.size() > kMaxTextLength || p.message.secondText.size() > kMaxTextLength)
            fail("a field beyond its limit", input);
        if (p.understood && p.verb.empty())
            fail("understood without a verb", input);
        if (p.understood)
            ++understood_;
    }

    static Scanned scan(const std::string &input, bool group, bool shortForm) {
        const char *text = input.c_str(); // up to the first zero byte, as the server takes it
        const std::size_t room = input.size() + 1;
        std::vector<char> verb(room), target(room), text1(room), text2(room);
        Scanned s;
        if (shortForm)
            s.count = std::sscanf(text, group ? "[group(%[^(](%[^)])]" : "[%[^(](%[^)]]", verb.data(), target.data());
        else
            s.count = std::sscanf(text,
                                  group ? "[group(%[^(](%[^`]`%u`%ld`%ld`%ld`%[^`)]`%[^`)])]"
                                        : "[%[^(](%[^`]`%u`%ld`%ld`%ld`%[^`)]`%[^`)]]",
                                  verb.data(), target.data(), &s.priority, &s.time, &s.latency, &s.number,
                                  text1.data(), text2.data());
        s.verb = verb.data();
        s.target = target.data();
        s.text = text1.data();
        s.text2 = text2.data();
        return s;
    }

    void compareWithScanf(const ParsedCommand &p, const std::string &input, bool shortForm) {
        Scanned s = scan(input, true, shortForm);
        const bool group = s.count >= 1;
        if (!group)
            s = scan(input, false, shortForm);
        if (s.count < 1) {
            if (p.understood)
                fail("understood where sscanf reads no verb", input);
            return;
        }
        const bool withinLimits = s.verb.size() <= kMaxVerbLength && s.target.size() <= kMaxTargetLength &&
                                  s.text.size() <= kMaxTextLength && s.text2.size() <= kMaxTextLength;
        if (p.understood != withinLimits) {
            fail(p.understood ? "understood with a field beyond its limit" : "not understood within the limits",
                 input);
            return;
        }
        if (!p.understood)
            return;
        const NMessage &m = p.message;
        const timedate::Seconds time = shortForm || s.time == 0 ? kNow : s.time;
        if (p.group != group || p.verb != s.verb || p.target != s.target || m.text != s.text ||
            m.secondText != s.text2 || m.priority != static_cast<int>(s.priority) || m.time != time ||
            m.number != s.number || m.expiry != expiry(time, s.latency))
            fail("fields differ from sscanf's", input);
    }

    static timedate::Seconds expiry(timedate::Seconds time, long latency) {
        if (latency == 0)
            return 0;
        timedate::Seconds sum = 0;
        if (__builtin_add_overflow(time, latency, &sum))
            return latency > 0 ? INT64_MAX : INT64_MIN;
        return sum;
    }

    void fail(const std::string &what, const std::string &input) {
        std::string shown;
        for (const char c : input.substr(0, 200))
            shown += (c >= 0x20 && c < 0x7F) ? std::string(1, c) : "\\x" + std::to_string(static_cast<unsigned char>(c));
        fail_(what + ": " + shown);
    }

    Failure fail_;
    std::size_t runs_ = 0;
    std::size_t understood_ = 0;
};

} // namespace orvessa::fuzz
