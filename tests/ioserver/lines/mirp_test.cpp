// The panel message layer on a memory line: report lines with their checksum, time stamp and
// reader address, card reports, resynchronisation after garbage and split reads, and the
// broadcasts it sends.
#include "ioserver/lines/traffic_display.h"
#include "platform/ini/ini.h"
#include "tests/ioserver/lines/transport_fixture.h"

namespace orvessa::test {
namespace {

using Network = MemoryStack<RecordingNetwork>;

// A checksum field worked out here: "<", six characters, then the sum of every character up to
// them, each a signed byte.
std::string checksummed(const std::string &body, int off = 0) {
    // The six characters after "<" are "SEQ01>", and the sum covers the line through that ">" but
    // not the digits appended to it. An off of 1 gives a line whose sum is wrong by one and must
    // be rejected.
    const std::string line = body + "<SEQ01>";
    int sum = 0;
    for (char c : line)
        sum += static_cast<signed char>(c);
    return line + std::to_string(sum + off);
}

// "Now" for the time stamps: Wednesday 15 June 2005, 12:00:00 local time.
class FixedNow {
public:
    // Fields of std::tm count years from 1900 and months from 0, so 105 and 5 mean June 2005. With
    // tm_isdst at -1, mktime decides itself whether daylight saving time applies, so noon stays
    // noon in the zone the test runs in.
    FixedNow() {
        std::tm local{};
        local.tm_year = 105;
        local.tm_mon = 5;
        local.tm_mday = 15;
        local.tm_hour = 12;
        local.tm_isdst = -1;
        const std::time_t now = std::mktime(&local);
        previous_ = timedate::SetClock([now] { return now; });
        // Read after the clock is replaced, so this is the fixed moment in timedate's own seconds
        // and can be compared for equality with the time of a report line.
        seconds = timedate().GetSeconds();
    }
    ~FixedNow() { timedate::SetClock(previous_); }
    timedate::Seconds seconds = 0;

private:
    timedate::Clock previous_;
};

struct ReportCase {
    const char *name;
    std::string body;
    bool delivered;
    int address;
    std::string text;
};

// The checksum field stays in the delivered text; the 7 cut from the front is the length of "RDR
// 05 ". In "RDR 05&02   AUX TEXT" the text starts at offset 12, past the second address and three
// blanks, while with "&00" it starts at 7 and keeps the "00".
TEST(ReportLines, ChecksumBellsLineEndAndReaderAddress) {
    const std::vector<ReportCase> cases = {
        {"right sum", checksummed("RDR 05 DOOR FORCED "), true, 5, checksummed("RDR 05 DOOR FORCED ").substr(7)},
        {"sum off by one", checksummed("RDR 05 DOOR FORCED ", 1), false, 0, ""},
        {"field cut short", "RDR 05 DOOR FORCED <SEQ", false, 0, ""},
        {"field with no number after it", "RDR 05 DOOR FORCED <SEQ01>", false, 0, ""},
        {"no checksum field", "RDR 12 INPUT 101 ALARM", true, 12, "INPUT 101 ALARM"},
        {"first two bells become blanks", "RDR 05 A\x07" "B\x07" "C\x07" "D", true, 5, "A B C\x07" "D"},
        {"the line ends at its CR", "RDR 05 ALARM\rTAIL", true, 5, "ALARM"},
        {"second address not 0: the text starts 12 on", "RDR 05&02   AUX TEXT", true, 5, "AUX TEXT"},
        {"second address 0: the text starts 7 on", "RDR 05&00 TEXT", true, 5, "00 TEXT"},
        {"no reader: address 0 and the whole text", "POWER FAIL", true, 0, "POWER FAIL"},
        {"a reader field at the very end", "ALARM RDR 5", true, 5, ""},
        {"a reader without digits", "RDR", true, 0, ""},
    };
    for (const ReportCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempSite site;
        ManualTicks ticks;
        Network net;
        net.line->feed(reportLine(c.body));
        if (!c.delivered) {
            EXPECT_TRUE(net.stack->lines.empty());
            continue;
        }
        ASSERT_EQ(net.stack->lines.size(), 1u);
        EXPECT_EQ(net.stack->lines[0].address, c.address);
        EXPECT_EQ(net.stack->lines[0].text, c.text);
        EXPECT_FALSE(net.stack->lines[0].card);
    }
}

// Sums worked out by hand from the line layout, so a checksum rule shared by the code and the
// helper above cannot hide a fault: "RDR 05 X<SEQ01>" adds up to 937; "A", E9h (-23 as a signed
// byte), "<" and six "0" add up to 390 (646 were E9h taken unsigned).
TEST(ReportLines, HandWorkedChecksums) {
    // These lines go straight to ProcessReportLine, without the framing that reportLine adds. In
    // "A\xE9<000000390" the six zeros belong to the field and only 390 is the sum: 65 - 23 + 60 +
    // 288.
    TempSite site;
    ManualTicks ticks;
    Network net;
    net.stack->ProcessReportLine("RDR 05 X<SEQ01>937");
    net.stack->ProcessReportLine("RDR 05 X<SEQ01>936");
    net.stack->ProcessReportLine("A\xE9<000000390");
    net.stack->ProcessReportLine("A\xE9<000000646");
    // Two of the four remain: 936 is one short of the sum, and 646 is 256 too high, the gap
    // between E9h read as 233 and as -23.
    ASSERT_EQ(net.stack->lines.size(), 2u);
    EXPECT_EQ(net.stack->lines[0].address, 5);
    EXPECT_EQ(net.stack->lines[0].text, "X<SEQ01>937");
    EXPECT_EQ(net.stack->lines[1].address, 0);
    EXPECT_EQ(net.stack->lines[1].text, "A\xE9<000000390");
}

// Months are counted from 0, as timedate gives them, so "01/02" expects month 0 and day 2. The
// five numbers are ignored when now is true.
struct StampCase {
    const char *name;
    std::string line;
    bool ignoreEarly;
    bool now; // the time is the current time
    int month, day, year, hour, minute;
};

// Day names are upper case: a serial port turns most lower-case letters into blanks.
TEST(ReportLines, TimeStampsOfBothLayoutsAndTheEarlyStampSwitch) {
    // A stamp without a year takes it from the current time, here 2005 from FixedNow. With the
    // switch on, stamps through 01/01/97 23:59 give way to the current time, and 01/02/97 00:00 is
    // the first one kept.
    const std::vector<StampCase> cases = {
        {"month and day", "01/02 SU 10:15 RDR 05 X", false, false, 0, 2, 2005, 10, 15},
        {"with the year", "12/31/96 TU 23:59 RDR 05 X", false, false, 11, 31, 1996, 23, 59},
        {"no stamp", "RDR 05 X", false, true, 0, 0, 0, 0, 0},
        {"a stamp without a reader field is not read", "01/02 SU 10:15 ALARM", false, true, 0, 0, 0, 0, 0},
        {"malformed stamp", "1/02 SU 10:15 RDR 05 X", false, true, 0, 0, 0, 0, 0},
        {"early stamp replaced", "12/31/96 TU 23:59 RDR 05 X", true, true, 0, 0, 0, 0, 0},
        {"the last early minute replaced", "01/01/97 WE 23:59 RDR 05 X", true, true, 0, 0, 0, 0, 0},
        {"the first minute after is kept", "01/02/97 TH 00:00 RDR 05 X", true, false, 0, 2, 1997, 0, 0},
    };
    for (const StampCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempSite site;
        site.writeIni(c.ignoreEarly ? "[IOServer]\nIgnore4438=Y\n" : "");
        ManualTicks ticks;
        FixedNow now;
        Network net;
        net.line->feed(reportLine(c.line));
        ASSERT_EQ(net.stack->lines.size(), 1u);
        const timedate::Seconds seconds = net.stack->lines[0].time;
        // The clock stands still during the row, so a line with no usable stamp must carry exactly
        // the fixed time, not one near it.
        if (c.now) {
            EXPECT_EQ(seconds, now.seconds);
            continue;
        }
        const timedate stamp(seconds);
        EXPECT_EQ(stamp.Month(), c.month);
        EXPECT_EQ(stamp.Day(), c.day);
        EXPECT_EQ(stamp.Year(), c.year);
        EXPECT_EQ(stamp.Hour(), c.hour);
        EXPECT_EQ(stamp.Minute(), c.minute);
        // The rows that get this far all hold "RDR 05 X", so both the stamp and the reader field
        // must be gone from the text.
        EXPECT_EQ(net.stack->lines[0].text, "X");
    }
}

TEST(CardReports, OpenContinueAndEndWithTheRawCarriageReturn) {
    TempSite site;
    ManualTicks ticks;
    FixedNow now;
    Network net;
    net.line->feed(reportLine("06/15 WE 11:00 RDR 07 CARD REPORT"));
    EXPECT_TRUE(net.stack->cardReportOpen());
    // None of these lines names a reader, so they take address 7 from the opening line. "SUB CARD
    // REPORT" inside an open report is plain text: it does not nest, and one end line still closes
    // the report.
    net.line->feed(reportLine("  1234 A 00") + reportLine("BAD SUM <SEQ01>1") + reportLine("SUB CARD REPORT"));
    net.line->feed(reportLine("06/15 WE 11:05 RDR 07 END CARD REPORT"));
    EXPECT_FALSE(net.stack->cardReportOpen());
    EXPECT_EQ(net.line->takeSent(), "\r");
    net.line->feed(reportLine("RDR 07 DOOR AJAR"));

    ASSERT_EQ(net.stack->lines.size(), 6u);
    const timedate opened(net.stack->lines[0].time);
    EXPECT_EQ(opened.Minute(), 0);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(net.stack->lines[i].card);
        EXPECT_EQ(net.stack->lines[i].address, 7);
    }
    EXPECT_EQ(net.stack->lines[0].text, "CARD REPORT");
    EXPECT_EQ(net.stack->lines[1].text, "  1234 A 00") << "passed whole";
    EXPECT_EQ(net.stack->lines[1].time, net.stack->lines[0].time);
    EXPECT_EQ(net.stack->lines[2].text, "BAD SUM <SEQ01>1") << "no checksum inside a card report";
    EXPECT_EQ(net.stack->lines[3].text, "SUB CARD REPORT");
    EXPECT_EQ(net.stack->lines[4].text, "END CARD REPORT");
    EXPECT_EQ(timedate(net.stack->lines[4].time).Minute(), 5);
    EXPECT_FALSE(net.stack->lines[5].card);
}

// The opening line lost on a noisy line: the end line that still comes must not open a report,
// or every event after it would be taken as card report text until the next end line.
TEST(CardReports, AnEndLineOutsideAReportOpensNothingAndTheEventsAfterItStayEvents) {
    TempSite site;
    ManualTicks ticks;
    FixedNow now;
    Network net;
    net.line->feed(reportLine("06/15 WE 11:05 RDR 07 END CARD REPORT"));
    EXPECT_FALSE(net.stack->cardReportOpen());
    EXPECT_EQ(net.line->takeSent(), "\r") << "the panel's report is answered all the same";
    net.line->feed(reportLine("RDR 07 DOOR AJAR") + reportLine("RDR 03 INPUT 101 ALARM"));
    net.line->feed(reportLine("RDR 07 CARD REPORT") + reportLine("  1234 A 00") +
                   reportLine("RDR 07 END CARD REPORT") + reportLine("RDR 07 DOOR CLOSED"));
    EXPECT_FALSE(net.stack->cardReportOpen());
    EXPECT_EQ(net.line->takeSent(), "\r");

    struct Expected {
        bool card;
        int address;
        std::string text;
    };
    const std::vector<Expected> expected = {
        {true, 7, "END CARD REPORT"}, {false, 7, "DOOR AJAR"},   {false, 3, "INPUT 101 ALARM"},
        {true, 7, "CARD REPORT"},     {true, 7, "  1234 A 00"}, {true, 7, "END CARD REPORT"},
        {false, 7, "DOOR CLOSED"},
    };
    ASSERT_EQ(net.stack->lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(net.stack->lines[i].card, expected[i].card);
        EXPECT_EQ(net.stack->lines[i].address, expected[i].address);
        EXPECT_EQ(net.stack->lines[i].text, expected[i].text);
    }
    EXPECT_EQ(timedate(net.stack->lines[0].time).Minute(), 5) << "the end line keeps its own stamp";
}

TEST(Resynchronisation, PrintableGarbageIsReportedOnceAndTheHeaderAfterItIsRead) {
    TempSite site;
    ManualTicks ticks;
    RecordingPublisher publisher;
    Network net;
    // The garbage is followed by the first half of a reply header, which must survive until the
    // rest arrives in the next feed.
    net.line->feed("abc\x02\x01");
    EXPECT_TRUE(publisher.exceptions.empty()) << "nothing is looked at before a line end";
    net.line->feed("1F\x09\x03\x0A");
    ASSERT_EQ(publisher.countCode(MIRPTransport::kBadMessage), 1);
    EXPECT_EQ(publisher.exceptions[0].path, "COM1");
    EXPECT_EQ(net.stack->currentReplyNumber(), 0x1Fu);
    EXPECT_EQ(net.stack->heldBytes(), 0u);

    net.line->feed(std::string(" \x04\x0A\x0A", 4) + reportLine("RDR 03 OK"));
    EXPECT_EQ(publisher.countCode(MIRPTransport::kBadMessage), 1) << "blanks and controls pass quietly";
    ASSERT_EQ(net.stack->lines.size(), 1u);
    EXPECT_EQ(net.stack->lines[0].text, "OK");
}

TEST(Resynchronisation, ALeadByteWhoseEndIsMissingAtALineEndIsDroppedAndTheNextUnitRead) {
    TempSite site;
    ManualTicks ticks;
    RecordingPublisher publisher;
    Network net;
    OutcomeLog log;
    net.stack->Queue("Chk", log.callback());
    net.stack->SendNow();
    // The literal is split because a hex escape takes every hex digit after it: "\x01Ch" would be
    // read as \x01C followed by "h".
    net.line->feed("\x01" "Ch\n");         // a reply message broken by a bare LF
    net.line->feed("\x02" "RDR 04 AL\n");  // a report line broken the same way
    EXPECT_EQ(publisher.countCode(MIRPTransport::kBadMessage), 2);
    EXPECT_EQ(net.stack->heldBytes(), 0u);
    // Packet 01 is still outstanding after the broken reply, so a proper one must settle it; had
    // the bad bytes been kept or the packet given up, the outcome would differ.
    net.line->feed(reportLine("RDR 04 ALARM") + replyHeader("01") + replyMessage("Chk+"));
    ASSERT_EQ(net.stack->lines.size(), 1u);
    EXPECT_EQ(net.stack->lines[0].address, 4);
    EXPECT_EQ(log.stateOf(1), PACKET_ACCEPTED);
}

TEST(Resynchronisation, NoiseWithoutLineEndsIsNotHeldWithoutBound) {
    TempSite site;
    ManualTicks ticks;
    Network net;
    OutcomeLog log;
    for (int i = 0; i < 50; ++i)
        net.line->feed(std::string(1000, 'A'));
    EXPECT_LE(net.stack->heldBytes(), MIRPTransport::kMaxHeldUnit);
    net.stack->Queue("Chk", log.callback());
    net.stack->SendNow();
    net.line->feed("\x0A" + replyHeader("01") + replyMessage("Chk+"));
    EXPECT_EQ(log.stateOf(1), PACKET_ACCEPTED);
}

TEST(Resynchronisation, AStreamReadOneByteAtATimeGivesWhatItGivesWhole) {
    // The stream mixes several kinds of input: "ZZ" is the single bad message, "TWO ?" follows an
    // ESC with no header of its own, the two bells pass without a report, and the last line has a
    // wrong sum and is not delivered.
    const std::string stream = "ZZ" + replyHeader("01") + replyMessage("ONE+") + reportLine(checksummed("RDR 05 EV1")) +
                               "\x1B" "TWO ?\r\n" + reportLine("RDR 06 CARD REPORT") + reportLine("  77 B") +
                               reportLine("RDR 06 END CARD REPORT") + "\x07\x07" + replyHeader("03") +
                               replyMessage("THREE X+") + reportLine(checksummed("RDR 09 EV2", 1));
    // Every run builds its own network, so the packets are numbered 01 to 03 each time and the
    // summaries can be compared as text.
    auto run = [&](std::size_t piece) {
        TempSite site;
        ManualTicks ticks;
        RecordingPublisher publisher;
        Network net;
        OutcomeLog log;
        for (const char *text : {"ONE", "TWO", "THREE"})
            net.stack->Queue(text, log.callback());
        net.stack->SendNow();
        for (std::size_t at = 0; at < stream.size(); at += piece)
            net.line->feed(stream.substr(at, piece));
        std::string summary;
        for (const Outcome &o : log.outcomes)
            summary += "#" + std::to_string(o.number) + "=" + std::to_string(o.state) + " ";
        for (const auto &line : net.stack->lines)
            summary += (line.card ? "card " : "event ") + std::to_string(line.address) + " " + line.text + "|";
        summary += " bad " + std::to_string(publisher.countCode(MIRPTransport::kBadMessage));
        return summary;
    };
    const std::string whole = run(stream.size());
    // The 17 skipped characters are "RDR 05 EV1<SEQ01>", which leaves just the digits of the sum.
    EXPECT_EQ(whole, "#1=2 #2=3 #3=13 event 5 EV1<SEQ01>" + checksummed("RDR 05 EV1").substr(17) +
                         "|card 6 CARD REPORT|card 6   77 B|card 6 END CARD REPORT| bad 1");
    // Pieces of one byte put a break between every two bytes, inside headers and line ends too.
    for (std::size_t piece : {1u, 2u, 3u, 7u})
        EXPECT_EQ(run(piece), whole) << "pieces of " << piece;
}

// Records what the port shows in its traffic window.
class TrafficRecorder : public TrafficDisplay {
public:
    void AppendTraffic(int lineFlag, std::string_view text) override {
        shown += std::to_string(lineFlag) + ":" + std::string(text) + "|";
    }
    void PortClosing() override {}
    std::string shown;
};

TEST(Broadcasts, TimeDateBufferingFlowAndTheLinkCheck) {
    TempSite site;
    site.writeIni("[IOServer]\nEvent Number=25\n");
    ManualTicks ticks;
    Network net;
    TrafficRecorder traffic;
    net.stack->setTrafficWindow(&traffic);

    const timedate sunday("01/02/05 10:15");
    // Each call queues three commands: time, date and year. The second argument is an offset in
    // seconds; the 90000 of the next call moves Sunday 10:15 to Monday 11:15 and the day number
    // from 7 to 1.
    net.stack->SendTimeDate(sunday.GetSeconds() + 30, 0);
    net.stack->SendTimeDate(sunday.GetSeconds(), 86400 + 3600); // Monday, an hour on
    net.stack->SendNow();
    EXPECT_EQ(net.line->takeSent(), frameOf("01", "T 00-10:15:30") + frameOf("02", "D 00-01/02;7") +
                                        frameOf("03", "Y 00-05,D") + frameOf("04", "T 00-11:15:00") +
                                        frameOf("05", "D 00-01/03;1") + frameOf("06", "Y 00-05,D"));

    // Set by hand so that the next call is seen to clear it: an acknowledgement from an earlier
    // command must not count for the new one.
    net.stack->setBufferAcknowledged(true);
    net.stack->SetBuffering(true, "SECRET");
    EXPECT_FALSE(net.stack->bufferAcknowledged());
    EXPECT_EQ(net.line->takeSent(), "\r\n\r\n") << "raw, ahead of the queued command";
    net.stack->SetBuffering(true);
    net.stack->SetBuffering(false);
    net.stack->UnbufferStep();
    net.stack->SetFlow(true);
    net.stack->SetFlow(false);
    // SetBuffering(false) and UnbufferStep write nothing at once; SetFlow does, 13h for true and
    // 11h for false.
    EXPECT_EQ(net.line->takeSent(), "\r\n\r\n\x13\x11");
    net.stack->SendNow();
    // The 25 comes from Event Number in the INI file, and 0A is packet ten: the numbers are
    // hexadecimal and run on from the broadcasts.
    EXPECT_EQ(net.line->takeSent(), frameOf("07", "B 00-B:SECRET") + frameOf("08", "B 00-B") + frameOf("09", "B 00-F") +
                                        frameOf("0A", "B 00-F25"));
    EXPECT_EQ(net.trace.find("SECRET"), std::string::npos) << "the trace keeps the password out";

    // Answering 08 while the older 07 has no answer marks 07 as lost, so its result comes first in
    // the list.
    net.line->feed(replyHeader("08") + replyMessage("B 00-B+"));
    EXPECT_EQ(net.stack->bufferResults, (std::vector<int>{PACKET_LOST, PACKET_ACCEPTED}));
    EXPECT_EQ(traffic.shown, "0:" + replyHeader("08") + replyMessage("B 00-B+") + "|");
    ticks.advance(MIRPTransport::kBufferingTimeout);
    net.service(4);
    EXPECT_EQ(net.stack->unbufferResults, (std::vector<int>{PACKET_TIMED_OUT})) << "B 00-F waits 10 s, B 00-F25 45 s";
    // The recorder is declared after net and so is destroyed first; detaching it keeps the network
    // from holding a pointer to a window that is gone.
    net.stack->setTrafficWindow(nullptr);
}

TEST(DebugCounters, SentPacketsLessTheLinkChecksAndEventsAreCountedInDebugMode) {
    TempSite site;
    site.writeIni("[IOServer]\nDebug=Y\n");
    ManualTicks ticks;
    Network net;
    net.stack->Queue("A");
    net.stack->Queue("B");
    net.stack->SendCheck();
    net.stack->SendNow();
    // The link check takes number 03 like the packets before it, although the count of packets
    // sent leaves it out: 2, not 3.
    net.line->feed(replyHeader("03") + replyMessage("Chk+") + reportLine("RDR 02 ALARM"));
    // The default of -1 tells a missing entry from a count of 0.
    EXPECT_EQ(ini::profileInt("IO Debug", "Packets Sent", -1), 2);
    EXPECT_EQ(ini::profileInt("IO Debug", "Event", -1), 1);
}

} // namespace
} // namespace orvessa::test
