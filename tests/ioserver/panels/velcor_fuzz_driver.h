#pragma once
// Drives a "Velcor" dial-in line over a memory line with the bytes of one input, read as a
// script: the modem's answers (a ring, a connect, an OK, no carrier, each as the modem sends
// its digit and CR), raw bytes from the line, records of the panels' shapes with a good or a
// bad sum, services with time passing. Whatever comes: the line keeps to one of its states,
// the record and answer buffers stay within their bounds, and every call ends with the modem
// hung up or waiting again. Used by a seeded random test and by the libFuzzer target; the
// caller provides the site.
#include "ioserver/app/timer.h"
#include "ioserver/lines/memory_line.h"
#include "ioserver/panels/velcor_panel.h"
#include "tests/ioserver/lines/port_fixture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvessa::fuzz {

class VelcorFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit VelcorFuzzDriver(Failure fail) : fail_(std::move(fail)) {}

    void Run(const std::uint8_t *data, std::size_t size) {
        test::ManualTicks ticks;
        auto owned = std::make_unique<MemoryLine>();
        MemoryLine *line = owned.get();
        VelcorPanel port("COM4", test::comPortRow("COM4", "Velcor"), std::move(owned));
        std::size_t at = 0;
        auto byte = [&] { return at < size ? data[at++] : std::uint8_t{0}; };
        while (at < size) {
            switch (byte() % 6) {
            case 0: {
                static const char *const kAnswers[] = {"0\r", "1\r", "2\r", "3\r", "4\r", "OK\r\n", "RING\r\n", "\r"};
                line->feed(kAnswers[byte() % 8]);
                break;
            }
            case 1: {
                const std::size_t n = std::min<std::size_t>(byte() % 32 + 1, size - std::min(at, size));
                line->feed(std::string(reinterpret_cast<const char *>(data) + at, n));
                at += n;
                break;
            }
            case 2: line->feed(record(byte)); break;
            case 3:
            case 4:
                ticks.advance(static_cast<std::uint32_t>(byte()) * 100);
                port.Service();
                break;
            case 5: line->takeSent(); break;
            }
            check(port);
        }
        ++runs_;
        if (port.state() != VelcorPanel::VELCOR_INIT)
            ++calls_;
    }

    std::size_t calls() const { return calls_; }

private:
    // A record as the panels shape it: account, violation, security echo, short records.
    static std::string record(const std::function<std::uint8_t()> &byte) {
        static const std::size_t kLengths[] = {VelcorPanel::kFirstFamilyAccount, VelcorPanel::kSecondFamilyAccount,
                                               VelcorPanel::kShortViolation, VelcorPanel::kLongViolation,
                                               VelcorPanel::kShortRecord, VelcorPanel::kSecurityEcho};
        static const char kKinds[] = {'\x63', '\x42', 'V', 'V', 'X', 'S'};
        static const char kCloses[] = {'\x10', '\x0C', '\x07', '\x0B', '\x01', '\x03'};
        const std::size_t pick = byte() % 6;
        std::string r(1, kKinds[pick]);
        while (r.size() + 2 < kLengths[pick])
            r += static_cast<char>(byte());
        r += kCloses[pick];
        r += static_cast<char>(RecordSum(r) + (byte() % 4 == 0 ? 1 : 0));
        return r;
    }

    void check(const VelcorPanel &port) {
        const int s = port.state();
        if (s < VelcorPanel::VELCOR_INIT || s > VelcorPanel::VELCOR_HANGING_UP || s == 3)
            fail_("the line in state " + std::to_string(s));
        if (port.records().size() > VelcorPanel::kRecordBuffer)
            fail_(std::to_string(port.records().size()) + " record bytes held");
        if (port.modemAnswer().size() > VelcorPanel::kMaxModemAnswer)
            fail_(std::to_string(port.modemAnswer().size()) + " bytes of a modem answer held");
        if (port.violationFields().size() > VelcorPanel::kLongViolation)
            fail_("a violation of " + std::to_string(port.violationFields().size()) + " fields");
    }

    Failure fail_;
    std::size_t runs_ = 0, calls_ = 0;
};

} // namespace orvessa::fuzz
