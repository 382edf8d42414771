#pragma once
// Shared pieces of the modem, transport and message-layer tests: a network stand-in that keeps
// what the message layer hands up, a reader of modem results as a network reads them, and a
// stack on a memory line that a test drives tick by tick.
#include "ioserver/lines/memory_line.h"
#include "ioserver/lines/mirp_transport.h"
#include "tests/ioserver/lines/port_fixture.h"

#include <cctype>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace orvessa::test {

// What a packet's callback was told.
struct Outcome {
    std::uint32_t number;
    std::string text;
    int state;
};

// Collects the outcomes of the packets queued with its callback().
class OutcomeLog {
public:
    PacketCallback callback() {
        return [this](const PacketAnswer &answer, int state, void *) {
            outcomes.push_back({answer.number, std::string(answer.text), state});
        };
    }
    int stateOf(std::uint32_t number) const {
        int found = -1;
        for (const Outcome &o : outcomes)
            if (o.number == number)
                found = o.state;
        return found;
    }
    int timesTold(std::uint32_t number) const {
        int count = 0;
        for (const Outcome &o : outcomes)
            count += o.number == number;
        return count;
    }
    std::vector<Outcome> outcomes;
};

// The network's part of the message layer: keeps the lines and results it is handed.
class RecordingNetwork : public MIRPTransport {
public:
    struct Line {
        int address;
        std::string text;
        timedate::Seconds time;
        bool card;
    };
    using MIRPTransport::MIRPTransport;

    void EventLine(int address, const std::string &text, timedate::Seconds time) override {
        lines.push_back({address, text, time, false});
    }
    void CardReportLine(int address, const std::string &text, timedate::Seconds time) override {
        lines.push_back({address, text, time, true});
    }
    void OnCheckResult(int result) override { checkResults.push_back(result); }
    void OnBufferResult(int state) override { bufferResults.push_back(state); }
    void OnUnbufferResult(int state) override { unbufferResults.push_back(state); }

    std::vector<Line> lines;
    std::vector<int> checkResults;
    std::vector<int> bufferResults;
    std::vector<int> unbufferResults;
};

// Reads a modem's numeric results the way the network does: the answer is collected up to a
// CR, the echo of a command string is dropped from its front, and a decimal number is a result.
class ModemAnswerReader {
public:
    // Echoes to drop while the modem may still echo them.
    std::string firstString;
    std::string initString = "ATQ0E0V0X4";

    // Answers true when a result was taken.
    bool add(std::string_view bytes, Modem &modem, int rate) {
        answer_.append(bytes);
        while (answer_.find('\r') != std::string::npos) {
            dropEcho(firstString, modem.hasRequest(Modem::kFirstStringRequests));
            dropEcho(initString, !modem.responded());
            const std::size_t end = answer_.find('\r');
            if (end == std::string::npos)
                return false;
            if (const int code = numberBefore(end); code >= 0) {
                modem.OnResult(code, rate);
                results.push_back(code);
                answer_.clear();
                return true;
            }
            answer_.erase(0, end + 1);
        }
        return false;
    }
    const std::string &held() const { return answer_; }
    std::vector<int> results;

private:
    void dropEcho(const std::string &command, bool expected) {
        const std::string echo = command + "\r";
        if (expected && !command.empty() && answer_.starts_with(echo))
            answer_.erase(0, echo.size());
    }
    int numberBefore(std::size_t end) const {
        std::size_t from = 0;
        while (from < end && (answer_[from] == '\n' || answer_[from] == ' '))
            ++from;
        if (from == end || end - from > 4)
            return -1;
        int value = 0;
        for (std::size_t i = from; i < end; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(answer_[i])))
                return -1;
            value = value * 10 + (answer_[i] - '0');
        }
        return value;
    }
    std::string answer_;
};

// A dial-up network on the message layer: modem results while one is awaited, panel traffic
// otherwise; the settle time after a connect ends the wait for results.
class DialupNetwork : public RecordingNetwork {
public:
    using RecordingNetwork::RecordingNetwork;
    void Receive(std::string_view bytes) override {
        if (awaitingResult()) {
            reader.add(bytes, *this, baudRate);
            return;
        }
        RecordingNetwork::Receive(bytes);
    }
    void Service() override {
        RecordingNetwork::Service();
        if (settleTimer().Expired()) {
            settleTimer().Start(0);
            setAwaitingResult(false);
        }
    }
    ModemAnswerReader reader;
    int baudRate = 9600;
};

// A stack on a memory line, ready to talk: the port is open and takes input.
template <class Stack>
struct MemoryStack {
    explicit MemoryStack(const std::string &type = "Serial", const std::string &portName = "COM1") {
        auto owned = std::make_unique<MemoryLine>();
        line = owned.get();
        if constexpr (std::is_base_of_v<IOTransport, Stack>)
            stack = std::make_unique<Stack>(portName, comPortRow(portName, type), std::move(owned));
        else
            stack = std::make_unique<Stack>(portName, comPortRow(portName, type), IOTransport::kInputQueueSize,
                                            IOTransport::kOutputQueueSize, std::move(owned));
        stack->setTrace([this](const std::string &text) { trace += text + "\n"; });
        stack->Open();
        stack->setAcceptInput(true);
    }
    ~MemoryStack() {
        if (::testing::Test::HasFailure() && !trace.empty())
            std::cerr << "transport trace:\n" << trace;
    }
    // Runs n service calls of the tick cycle.
    void service(int n = 1) {
        for (int i = 0; i < n; ++i)
            stack->Service();
    }
    MemoryLine *line = nullptr;
    std::unique_ptr<Stack> stack;
    std::string trace;
};

// The frame the host writes for a packet, spelled out byte by byte.
inline std::string frameOf(const std::string &hexNumber, const std::string &text) {
    return std::string("\x02\x01") + hexNumber + "\x09\x03\x0A\x01" + text + "\x0D\x0A";
}
// A reply as the panels send it: header naming the packet, then the echo and its marker.
inline std::string replyHeader(const std::string &hexNumber) { return std::string("\x02\x01") + hexNumber + "\x09\x03\x0A"; }
inline std::string replyMessage(const std::string &echoAndMarker) { return "\x01" + echoAndMarker + "\x0D\x0A"; }
inline std::string reportLine(const std::string &body) { return "\x02" + body + "\x03\x0A"; }

} // namespace orvessa::test
