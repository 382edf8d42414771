#pragma once
// Drives the message layer and the reply matcher with the bytes of one input, read as a script:
// feed raw bytes, queue a packet, answer one with a well-formed or a damaged reply, send a report
// line, service a tick, let time pass. Checks what must hold whatever comes: every packet is
// told at most once and with a settled state, the queues and the held bytes stay bounded, and the
// wire-format readers never read outside their text. Used by a seeded random test and by the
// libFuzzer target. The caller provides the site (INI file) the network reads.
#include "ioserver/app/timer.h"
#include "ioserver/lines/memory_line.h"
#include "ioserver/lines/mirp_lines.h"
#include "ioserver/lines/mirp_transport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvessa::fuzz {

class FuzzNetwork : public MIRPTransport {
public:
    using MIRPTransport::MIRPTransport;
    void EventLine(int, const std::string &, timedate::Seconds) override { ++lines; }
    void CardReportLine(int, const std::string &, timedate::Seconds) override { ++lines; }
    int lines = 0;
};

class MirpFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;

    explicit MirpFuzzDriver(Failure fail) : fail_(std::move(fail)) {}

    void Run(const std::uint8_t *data, std::size_t size) {
        std::uint32_t now = 1000;
        SetTickSource([&now] { return now; });
        {
            auto owned = std::make_unique<MemoryLine>();
            MemoryLine *line = owned.get();
            ComPortRow row;
            row.id = "COM1";
            row.type = "Remote"; // unfiltered: every byte value reaches the parser
            FuzzNetwork net("COM1", row, std::move(owned));
            net.Open();
            net.setAcceptInput(true);
            Input in{data, size, 0};
            CheckWireReaders(std::string_view(reinterpret_cast<const char *>(data), size));
            while (!in.done())
                step(in, net, *line, now);
            check(net);
            net.ClearQueues();
        }
        SetTickSource(nullptr);
        toldTotal_ += told_.size();
        told_.clear(); // the numbers are new in every run: the set need not grow with the runs
    }

    // The pure readers on any text: results stay within the text.
    void CheckWireReaders(std::string_view text) {
        for (std::size_t from : {std::size_t{0}, text.size() / 2, text.size()}) {
            const mirp::ReplyResult result = mirp::CutReplyMarker(text, from);
            if (result.text.data() != text.data() || result.text.size() > text.size())
                fail_("reply text outside the message");
        }
        mirp::ReplyHeaderNumber(text);
        mirp::ReportChecksumOk(text);
        mirp::HasTimeStampLayout(text);
        if (mirp::ParseReaderAddress(text).textStart > text.size())
            fail_("reader text starts past the line");
        // The writer's frame reads back: its header's number, and the text between the header
        // and the CR LF.
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < 4 && i < text.size(); ++i)
            number = number << 8 | static_cast<std::uint8_t>(text[i]);
        const std::string body(text.substr(std::min<std::size_t>(4, text.size())));
        const std::string frame = mirp::FramePacket(number, body);
        const std::size_t tab = frame.find('\x09');
        if (!frame.starts_with("\x02\x01") || tab == std::string::npos ||
            mirp::ReplyHeaderNumber(frame.substr(1, tab - 1)) != number ||
            frame.compare(tab, 4, "\x09\x03\x0A\x01") != 0 || !frame.ends_with("\r\n") ||
            frame.substr(tab + 4, frame.size() - tab - 6) != body)
            fail_("a framed packet does not read back");
    }

    std::size_t told() const { return toldTotal_ + told_.size(); }

private:
    struct Input {
        const std::uint8_t *data;
        std::size_t size;
        std::size_t at;
        bool done() const { return at >= size; }
        std::uint8_t byte() { return at < size ? data[at++] : 0; }
        std::string bytes(std::size_t count) {
            const std::size_t n = std::min(count, size - std::min(at, size));
            std::string text(reinterpret_cast<const char *>(data + at), n);
            at += n;
            return text;
        }
    };

    static constexpr const char *kTexts[] = {"Chk", "O 05-1N", "B 00-B", "U 05-1234;A", "C 05-B,12 D", "Z 05-A+ ?"};
    static constexpr const char *kMarkers[] = {"+", " ?", " ~", " D", " N", " F", " L", " !", " %", " X", "", " X+"};

    void step(Input &in, FuzzNetwork &net, MemoryLine &line, std::uint32_t &now) {
        switch (in.byte() % 8) {
        case 0:
        case 1: line.feed(in.bytes(in.byte() % 64 + 1)); break;
        case 2: queue(in, net); break;
        case 3: reply(in, net, line); break;
        case 4: report(in, line); break;
        case 5: net.Service(); break;
        case 6: now += static_cast<std::uint32_t>(in.byte()) * 500; break;
        case 7:
            if (in.byte() % 16 == 0)
                net.ClearQueues();
            else
                net.SendNow();
            break;
        }
        check(net);
    }

    void queue(Input &in, FuzzNetwork &net) {
        const std::uint8_t pick = in.byte();
        const std::string text = pick < 200 ? kTexts[pick % 6] : in.bytes(pick % 12);
        const int kind = in.byte() % 4;
        const int timeout = in.byte() % 3 == 0 ? 1000 : -1;
        const std::uint64_t id = nextId_++;
        net.Queue(
            text,
            [this, id](const PacketAnswer &, int state, void *) {
                if (!told_.insert(id).second)
                    fail_("a packet was told twice");
                if (state == PACKET_OUTSTANDING || state < 0 || state > PACKET_MARK_X)
                    fail_("a packet was told state " + std::to_string(state));
            },
            nullptr, timeout, kind);
    }

    void reply(Input &in, FuzzNetwork &net, MemoryLine &line) {
        const std::vector<std::uint32_t> outstanding = net.OutstandingNumbers();
        const std::uint8_t pick = in.byte();
        std::uint32_t number = pick;
        if (!outstanding.empty() && pick < 192)
            number = outstanding[pick % outstanding.size()];
        std::string bytes;
        if (pick % 5 != 0) {
            char header[32];
            std::snprintf(header, sizeof header, "\x02\x01%02X\x09\x03\x0A", number);
            bytes += header;
        }
        bytes += in.byte() % 2 ? "\x01" : "\x1B";
        bytes += kTexts[in.byte() % 6];
        bytes += kMarkers[in.byte() % 12];
        bytes += "\r\n";
        const std::size_t cut = in.byte();
        if (cut < bytes.size() && cut % 3 == 0) {
            line.feed(bytes.substr(0, cut)); // a split read
            line.feed(bytes.substr(cut));
        } else {
            line.feed(bytes);
        }
    }

    void report(Input &in, MemoryLine &line) {
        static const char *const kBodies[] = {"01/02 SU 10:15 RDR 05 DOOR FORCED", "12/31/96 TU 23:59 RDR 07&02   X",
                                              "RDR 07 CARD REPORT", "  1234 A", "RDR 07 END CARD REPORT", "RDR 5"};
        std::string body = kBodies[in.byte() % 6] + in.bytes(in.byte() % 8);
        if (in.byte() % 2) {
            body += "<SEQ01>";
            int sum = 0;
            for (char c : body)
                sum += static_cast<signed char>(c);
            body += std::to_string(sum + (in.byte() % 4 == 0 ? 1 : 0));
        }
        line.feed("\x02" + body + "\x03\x0A");
    }

    void check(const FuzzNetwork &net) {
        if (net.OutstandingPackets() > IOTransport::kMaxOutstanding)
            fail_("outstanding queue past its bound");
        // Held bytes: the bound, plus at most one feed that brought no line end.
        if (net.heldBytes() > MIRPTransport::kMaxHeldUnit + 256)
            fail_("held bytes past their bound: " + std::to_string(net.heldBytes()));
    }

    Failure fail_;
    std::uint64_t nextId_ = 0;
    std::set<std::uint64_t> told_;
    std::size_t toldTotal_ = 0;
};

} // namespace orvessa::fuzz
