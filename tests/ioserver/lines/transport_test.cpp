// The packet transport on a memory line: the frames byte for byte with the number's wrap,
// batches per tick, reply matching with its result codes, skipped packets, time-outs told once,
// the bound on a dead line, and each transport's own counters.
#include "tests/ioserver/lines/transport_fixture.h"

namespace orvessa::test {
namespace {

using Network = MemoryStack<RecordingNetwork>;

// Writes each byte as two uppercase digits and a space, then drops the last space, so "\x02\x01"
// becomes "02 01". The four-character buffer holds just the two digits, the space and the
// terminator.
std::string hexBytes(std::string_view bytes) {
    std::string text;
    char hex[4];
    for (char c : bytes) {
        // The cast keeps bytes from 0x80 up positive. Where char is signed, such a byte would be
        // widened to a negative int, print as eight digits and be cut short by the buffer.
        std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(c));
        text += hex;
    }
    // pop_back on an empty string is undefined, so empty input has to skip it and give an empty
    // text.
    if (!text.empty())
        text.pop_back();
    return text;
}

// Counts frames by their two leading bytes, 02 01. In the frames tested here that pair occurs only
// at the start, since the 01 before the text follows an 0A. The search resumes behind each pair it
// has found.
int framesIn(const std::string &bytes) {
    int count = 0;
    for (std::size_t at = bytes.find("\x02\x01"); at != std::string::npos; at = bytes.find("\x02\x01", at + 2))
        ++count;
    return count;
}

// One packet number and text with the exact bytes expected on the line. The number is set on the
// stack before queueing, so long numbers need no long run of packets.
struct FrameCase {
    std::uint32_t number;
    std::string text;
    std::string wire; // hexadecimal bytes
};

// The number goes out as uppercase hexadecimal with at least two digits and grows as needed: 1 is
// "01" (30 31), 300 is "12C" (31 32 43), and the largest takes eight digits. An empty text still
// gives a whole frame, with the line end directly after the last 01.
TEST(TransportFraming, GoldenFramesIncludingLongNumbers) {
    const std::vector<FrameCase> cases = {
        {1, "Chk", "02 01 30 31 09 03 0A 01 43 68 6B 0D 0A"},
        {0x1F, "B 00-F", "02 01 31 46 09 03 0A 01 42 20 30 30 2D 46 0D 0A"},
        {255, "", "02 01 46 46 09 03 0A 01 0D 0A"},
        {256, "S", "02 01 31 30 30 09 03 0A 01 53 0D 0A"},
        {300, "S", "02 01 31 32 43 09 03 0A 01 53 0D 0A"},
        {0xFFFFFFFF, "S", "02 01 46 46 46 46 46 46 46 46 09 03 0A 01 53 0D 0A"},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.number);
        // A fresh site, clock and stack for each case keep numbers and unsent packets of one case
        // out of the next. The stack is declared last, so it is destroyed before the clock and the
        // site.
        TempSite site;
        ManualTicks ticks;
        Network net;
        net.stack->setNextNumber(c.number);
        EXPECT_EQ(net.stack->Queue(c.text), c.number);
        net.service();
        EXPECT_EQ(hexBytes(net.line->takeSent()), c.wire);
    }
}

// Numbers run FFFFFFFE, FFFFFFFF, 1. Zero is left out because Queue returns 0 to say that nothing
// was queued.
TEST(TransportFraming, TheNumberAfterTheLastIsOneAndRepliesAcrossTheWrapStillMatch) {
    TempSite site;
    ManualTicks ticks;
    Network net;
    OutcomeLog log;
    net.stack->setNextNumber(0xFFFFFFFE);
    EXPECT_EQ(net.stack->Queue("A", log.callback()), 0xFFFFFFFEu);
    EXPECT_EQ(net.stack->Queue("B", log.callback()), 0xFFFFFFFFu);
    EXPECT_EQ(net.stack->Queue("C", log.callback()), 1u);
    net.service();
    const std::string sent = net.line->takeSent();
    EXPECT_EQ(sent, frameOf("FFFFFFFE", "A") + frameOf("FFFFFFFF", "B") + frameOf("01", "C"));

    // The reply to 1 comes while two older packets are outstanding. Their numbers are larger than
    // 1, so they don't count as skipped and stay outstanding. The later reply to FFFFFFFF does
    // give up FFFFFFFE, whose number is the lower one.
    net.line->feed(replyHeader("01") + replyMessage("C+"));
    EXPECT_EQ(log.stateOf(1), PACKET_ACCEPTED);
    EXPECT_EQ(net.stack->OutstandingNumbers(), (std::vector<std::uint32_t>{0xFFFFFFFE, 0xFFFFFFFF}))
        << "a reply past the wrap skips nothing";
    net.line->feed(replyHeader("FFFFFFFF") + replyMessage("B+"));
    EXPECT_EQ(log.stateOf(0xFFFFFFFF), PACKET_ACCEPTED);
    EXPECT_EQ(log.stateOf(0xFFFFFFFE), PACKET_LOST);

    // Setting the counter to 0 by hand must be corrected to 1 as well, not only the wrap.
    net.stack->setNextNumber(0);
    EXPECT_EQ(net.stack->nextNumber(), 1u) << "0 is never a packet number";
}

// After six packets 180 characters are below 200, so a seventh goes and makes 210, which ends the
// tick before the limit of eight packets is reached. Only the texts are counted: with the ten
// bytes of framing a packet would measure 40, and five would fill the tick.
TEST(TransportBatches, TwentyCommandsOfThirtyCharactersLeaveSevenPerSendingTick) {
    TempSite site;
    // The ini file is written before the stack is built, so the settings are in place whenever the
    // stack reads them.
    site.writeIni("[IOServer]\nEvents At Once=8\nEvents Size=200\n");
    ManualTicks ticks;
    Network net;
    for (int i = 0; i < 20; ++i)
        net.stack->Queue(std::string(30, 'A'));
    std::vector<int> perCall;
    for (int call = 0; call < 8; ++call) {
        net.service();
        perCall.push_back(framesIn(net.line->takeSent()));
    }
    // Three sending calls, then the time-out check; 210 characters are not below 200.
    EXPECT_EQ(perCall, (std::vector<int>{7, 7, 6, 0, 0, 0, 0, 0}));
    // Nothing answers in this test, so all twenty packets have moved from waiting to outstanding
    // and none is settled.
    EXPECT_EQ(net.stack->WaitingPackets(), 0u);
    EXPECT_EQ(net.stack->OutstandingPackets(), 20u);
}

// A PACKET_ALONE packet may share a tick with packets before it but lets none follow: ONE and
// ALONE go in the first tick, THREE in the second. SendNow passes over that stop and writes all
// three at once.
TEST(TransportBatches, AKindOnePacketEndsItsTickButNotSendNowAndALongPacketStillGoes) {
    TempSite site;
    ManualTicks ticks;
    Network net;
    net.stack->Queue("ONE");
    net.stack->Queue("ALONE", {}, nullptr, -1, PACKET_ALONE);
    net.stack->Queue("THREE");
    net.service();
    EXPECT_EQ(framesIn(net.line->takeSent()), 2);
    net.service();
    EXPECT_EQ(framesIn(net.line->takeSent()), 1);

    net.stack->Queue("A");
    net.stack->Queue("ALONE", {}, nullptr, -1, PACKET_ALONE);
    net.stack->Queue("B");
    net.stack->SendNow();
    EXPECT_EQ(framesIn(net.line->takeSent()), 3);

    // SendNow still keeps the size limit. The total is 0 when the 500 characters are tested, so
    // they go. It is then far over 200, so AFTER stays waiting.
    net.stack->Queue(std::string(500, 'L'));
    net.stack->Queue("AFTER");
    net.stack->SendNow();
    EXPECT_EQ(framesIn(net.line->takeSent()), 1) << "the size limit is tested before each packet";
}

// A refused write must leave the queue as it was. If the packet were dropped, moved to the back or
// given a new number, the frames after the line recovers would not be 01 FIRST and 02 SECOND.
TEST(TransportBatches, AWriteTheLineRefusesKeepsThePacketFirstWithItsNumber) {
    TempSite site;
    ManualTicks ticks;
    Network net;
    const std::uint32_t first = net.stack->Queue("FIRST");
    net.stack->Queue("SECOND");
    net.line->setPending(IOTransport::kOutputQueueSize); // the output queue is full
    net.service();
    EXPECT_EQ(net.line->takeSent(), "");
    EXPECT_EQ(net.stack->WaitingNumbers().front(), first);
    net.line->setPending(0);
    net.service();
    EXPECT_EQ(net.line->takeSent(), frameOf("01", "FIRST") + frameOf("02", "SECOND"));
}

// On a closed port Queue returns 0, which is no packet number, and stores nothing. A caller can
// therefore tell refusal from success by the return value alone.
TEST(TransportQueue, NothingIsQueuedWhileThePortIsNotActive) {
    TempSite site;
    ManualTicks ticks;
    Network net;
    net.stack->Close();
    EXPECT_EQ(net.stack->Queue("X"), 0u);
    EXPECT_EQ(net.stack->WaitingPackets(), 0u);
}

// The keys under the section heading, and what TransportSettings::Read must make of them for COM1.
// The time-out is expected in milliseconds, though the key holds seconds.
struct SettingsCase {
    const char *ini;
    int eventsAtOnce;
    int eventsSize;
    std::uint32_t timeout;
    const char *eventNumber;
};

// A key with the port's name in front beats the general one, 5 over 3, unless it equals the
// built-in default: COM1 with 8 leaves the general 3 in force. Zero and negative values fall back
// to the defaults, PacketTimeout=5 becomes 5000, and an event number is cut to two characters,
// "123" to "12".
TEST(TransportQueue, SettingsWithPerPortValues) {
    const std::vector<SettingsCase> cases = {
        {"", 8, 200, 45000, "10"},
        {"Events At Once=3\nEvents Size=90\nPacketTimeout=5\nEvent Number=7\n", 3, 90, 5000, "7"},
        {"Events At Once=3\nCOM1Events At Once=5\nCOM1Events Size=50\n", 5, 50, 45000, "10"},
        {"Events At Once=3\nCOM1Events At Once=8\n", 3, 200, 45000, "10"}, // the default does not win
        {"COM2Events At Once=5\n", 8, 200, 45000, "10"},                   // another port's key
        {"Events At Once=0\nEvents Size=-5\nPacketTimeout=0\n", 8, 200, 45000, "10"},
        {"Event Number=123\n", 8, 200, 45000, "12"},
    };
    for (const SettingsCase &c : cases) {
        SCOPED_TRACE(c.ini);
        TempSite site;
        site.writeIni(std::string("[IOServer]\n") + c.ini);
        const TransportSettings settings = TransportSettings::Read("COM1");
        EXPECT_EQ(settings.eventsAtOnce, c.eventsAtOnce);
        EXPECT_EQ(settings.eventsSize, c.eventsSize);
        EXPECT_EQ(settings.packetTimeout, c.timeout);
        EXPECT_EQ(settings.eventNumber, c.eventNumber);
    }
}

// One command with the panel's answer and the outcome the callback must be told. The text stays
// empty unless the kind is 3.
struct ReplyCase {
    const char *name;
    std::string command;
    int kind;
    std::string reply; // echo and marker, as the panel sends it
    int state;
    std::string text; // what a kind-3 callback is given
};

// The echo is compared first and a difference rejects the packet, even with a + behind it. Only
// what follows the echo is searched for a marker: "C 05-B,12 D+" is accepted and not taken for a
// D. There the text is cut at the +, so "X+" leaves X to decide while "+ X" loses the X. Nothing
// after the echo means no marker, and unknown text means rejected. Kind 3 skips the echo
// comparison and hands over the reply without its +.
TEST(TransportReplies, ResultCodesOfTheMarkers) {
    const std::vector<ReplyCase> cases = {
        {"accepted", "O 05-1N", 0, "O 05-1N+", PACKET_ACCEPTED, ""},
        {"rejected", "O 05-1N", 0, "O 05-1N ?", PACKET_REJECTED, ""},
        {"echo off by one character", "O 05-1N", 0, "O 05-1F+", PACKET_REJECTED, ""},
        {"no marker", "O 05-1N", 0, "O 05-1N", PACKET_NO_MARKER, ""},
        {"no marker and more text", "O 05-1N", 0, "O 05-1N 17", PACKET_REJECTED, ""},
        {"~", "U 05-1234;A", 0, "U 05-1234;A ~", PACKET_MARK_TILDE, ""},
        {"D", "U 05-1234;A", 0, "U 05-1234;A D", PACKET_MARK_D, ""},
        {"N", "U 05-1234;A", 0, "U 05-1234;A N", PACKET_MARK_N, ""},
        {"F", "U 05-1234;A", 0, "U 05-1234;A F", PACKET_MARK_F, ""},
        {"L", "U 05-1234;A", 0, "U 05-1234;A L", PACKET_MARK_L, ""},
        {"!", "U 05-1234;A", 0, "U 05-1234;A !", PACKET_MARK_BANG, ""},
        {"%", "U 05-1234;A", 0, "U 05-1234;A %", PACKET_MARK_PERCENT, ""},
        {"X then +: the + goes first, then X decides", "U 05-1234;A", 0, "U 05-1234;A X+", PACKET_MARK_X, ""},
        {"+ then X: cutting at + takes the X with it", "U 05-1234;A", 0, "U 05-1234;A+ X", PACKET_ACCEPTED, ""},
        {"a marker inside the echo is not the result", "C 05-B,12 D", 0, "C 05-B,12 D+", PACKET_ACCEPTED, ""},
        {"a + inside the echo is not the result", "R 05-A+B ?", 0, "R 05-A+B ?+", PACKET_ACCEPTED, ""},
        {"text wanted: the callback gets the reply text", "Q 05-V", 3, "V 4.20+", PACKET_ACCEPTED, "V 4.20"},
        {"text wanted, no marker", "Q 05-V", 3, "V 4.20", PACKET_NO_MARKER, "V 4.20"},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new stack starts numbering at 1, which is why the fixed reply header "01" below fits
        // every case.
        TempSite site;
        ManualTicks ticks;
        Network net;
        OutcomeLog log;
        const std::uint32_t number = net.stack->Queue(c.command, log.callback(), nullptr, -1, c.kind);
        net.stack->SendNow();
        net.line->feed(replyHeader("01") + replyMessage(c.reply));
        // This has to stop the test on failure, because the next lines index the first outcome and
        // would read past an empty list.
        ASSERT_EQ(log.outcomes.size(), 1u);
        EXPECT_EQ(log.outcomes[0].number, number);
        EXPECT_EQ(log.outcomes[0].state, c.state);
        EXPECT_EQ(log.outcomes[0].text, c.text);
        EXPECT_EQ(net.stack->OutstandingPackets(), 0u);
    }
}

// The number from a header is held until a message completes, however the bytes are divided into
// reads. The message itself counts only once its line end has arrived, so "B" and "+" are joined
// before they are judged.
TEST(TransportReplies, HeaderAndMessageInSeparateReadsAndAMessageWithoutHeaderSettlesTheOldest) {
    TempSite site;
    ManualTicks ticks;
    Network net;
    OutcomeLog log;
    net.stack->Queue("A", log.callback());
    net.stack->Queue("B", log.callback());
    net.stack->SendNow();
    net.line->feed(replyHeader("02"));
    EXPECT_EQ(net.stack->currentReplyNumber(), 2u);
    // The literal is split because a hex escape takes as many hex digits as follow: written in one
    // piece, "\x01B" would be the single byte 1B.
    net.line->feed("\x01" "B");
    net.line->feed("+\r\n");
    EXPECT_EQ(log.stateOf(2), PACKET_ACCEPTED);
    EXPECT_EQ(log.stateOf(1), PACKET_LOST) << "skipped by the reply to 2";

    net.stack->Queue("C", log.callback());
    net.stack->Queue("D", log.callback());
    net.stack->SendNow();
    // The number 2 from the earlier header has been used up. This message has none of its own, so
    // it goes to the oldest outstanding packet, 3, and 4 is left alone.
    net.line->feed(replyMessage("C+"));
    EXPECT_EQ(log.stateOf(3), PACKET_ACCEPTED);
    EXPECT_EQ(net.stack->OutstandingNumbers(), (std::vector<std::uint32_t>{4}));
}

// Five outstanding packets numbered 5 to 9, the first four with a callback.
struct SkipFixture {
    // The stack is built in the body, after the ini file is written. The five frames are taken off
    // the line at the end so that a test sees only what is sent after its reply.
    explicit SkipFixture(const std::string &ini = {}) {
        site.writeIni("[IOServer]\n" + ini);
        net = std::make_unique<Network>();
        net->stack->setNextNumber(5);
        for (const char *text : {"FIVE", "SIX", "SEVEN", "EIGHT"})
            net->stack->Queue(text, log.callback());
        net->stack->Queue("NINE");
        net->stack->SendNow();
        net->line->takeSent();
    }
    // Takes the number as the digits on the wire, such as "07", and adds the + that marks
    // acceptance. The text must repeat the command for the packet to count as accepted.
    void reply(const std::string &hexNumber, const std::string &text) {
        net->line->feed(replyHeader(hexNumber) + replyMessage(text + "+"));
    }
    TempSite site;
    ManualTicks ticks;
    RecordingPublisher publisher;
    OutcomeLog log;
    // A pointer, since the stack can't be built until the constructor has written the settings. As
    // the last member it is destroyed first, while the log its callbacks write to still exists.
    std::unique_ptr<Network> net;
};

// Without Retry Packets a skipped packet is lost at once and nothing returns to the waiting queue.
// 8 and 9 have higher numbers than the reply and stay outstanding. Each of the two lost packets is
// reported once, under the port's name.
TEST(TransportSkips, AReplyToSevenSettlesItAndGivesUpFiveAndSix) {
    SkipFixture f("Show Packet Messages=1\n");
    f.reply("07", "SEVEN");
    EXPECT_EQ(f.log.stateOf(7), PACKET_ACCEPTED);
    EXPECT_EQ(f.log.stateOf(5), PACKET_LOST);
    EXPECT_EQ(f.log.stateOf(6), PACKET_LOST);
    EXPECT_EQ(f.net->stack->OutstandingNumbers(), (std::vector<std::uint32_t>{8, 9}));
    EXPECT_EQ(f.net->stack->WaitingPackets(), 0u);
    ASSERT_EQ(f.publisher.countCode(IOTransport::kCommandLost), 2);
    EXPECT_EQ(f.publisher.exceptions[0].path, "COM1");
}

// FIVE is only a text here; the packet starts as number 1. Each round sends BEHIND after it and
// answers BEHIND alone, which skips FIVE. The first three skips put it back under a new number,
// and the fourth gives it up.
TEST(TransportSkips, WithRetriesAPacketSkippedFourTimesIsSentFourTimesThenGivenUp) {
    TempSite site;
    site.writeIni("[IOServer]\nRetry Packets=1\nShow Packet Messages=1\n");
    ManualTicks ticks;
    RecordingPublisher publisher;
    Network net;
    OutcomeLog log;
    net.stack->Queue("FIVE", log.callback());
    std::string wire;
    std::vector<std::uint32_t> numbers;
    for (int skip = 1; skip <= 4; ++skip) {
        // FIVE must be waiting at the front here, queued by the skip of the round before and
        // already numbered. BEHIND then takes the next number, so the rounds use 1 and 2, 3 and 4,
        // 5 and 6, 7 and 8.
        numbers.push_back(net.stack->WaitingNumbers().front());
        const std::uint32_t behind = net.stack->Queue("BEHIND");
        net.stack->SendNow();
        wire += net.line->takeSent();
        char hex[16];
        std::snprintf(hex, sizeof hex, "%02X", behind);
        net.line->feed(replyHeader(hex) + replyMessage("BEHIND+"));
        // BEHIND has no callback, so the log holds outcomes of FIVE alone. An outcome before the
        // fourth skip would tell the caller the packet was lost while it was still to be sent
        // again.
        EXPECT_EQ(log.outcomes.size(), skip < 4 ? 0u : 1u) << "being retried is no outcome yet";
    }
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 3, 5, 7})) << "a new number for each re-send";
    EXPECT_EQ(wire, frameOf("01", "FIVE") + frameOf("02", "BEHIND") + frameOf("03", "FIVE") + frameOf("04", "BEHIND") +
                        frameOf("05", "FIVE") + frameOf("06", "BEHIND") + frameOf("07", "FIVE") + frameOf("08", "BEHIND"));
    // The outcome carries the last number, 7, and not the 1 that Queue returned. The loss is
    // reported at each of the four skips, the failed retry only at the end.
    ASSERT_EQ(log.outcomes.size(), 1u);
    EXPECT_EQ(log.outcomes[0].state, PACKET_LOST);
    EXPECT_EQ(log.outcomes[0].number, 7u);
    EXPECT_EQ(net.stack->WaitingPackets() + net.stack->OutstandingPackets(), 0u);
    EXPECT_EQ(publisher.countCode(IOTransport::kCommandLost), 4);
    EXPECT_EQ(publisher.countCode(IOTransport::kCommandRetryFailure), 1);
}

// 3 is lower than all outstanding numbers, so it skips nothing, and having a header it must not
// fall to the oldest packet either.
TEST(TransportSkips, AnOlderNumberThatIsGoneChangesNothing) {
    SkipFixture f;
    f.reply("03", "THREE");
    EXPECT_TRUE(f.log.outcomes.empty());
    EXPECT_EQ(f.net->stack->OutstandingNumbers(), (std::vector<std::uint32_t>{5, 6, 7, 8, 9}));
}

// A message without a header settles the oldest packet, but one whose header names a packet that
// is gone must be dropped. Otherwise the late replies to 6 and 7 would settle 8 with an answer to
// another command.
TEST(TransportSkips, AReplyWhosePacketIsGoneDoesNotSettleTheNextOne) {
    SkipFixture f;
    f.reply("07", "SEVEN");
    f.reply("06", "SIX"); // a late duplicate: 6 was given up
    f.reply("07", "SEVEN");
    EXPECT_EQ(f.log.timesTold(8), 0);
    EXPECT_EQ(f.net->stack->OutstandingNumbers(), (std::vector<std::uint32_t>{8, 9}));
}

// Calls run in a cycle of four: the first one here sends, the two after the clock moves do no
// check, and the fourth finds SLOW at exactly its 1000 milliseconds. DEFAULT has the standard 45
// seconds and stays outstanding.
TEST(TransportTimeOuts, ATimedOutPacketIsToldOnceOnTheCheckingTickAndLeavesTheQueue) {
    TempSite site;
    ManualTicks ticks;
    Network net;
    OutcomeLog log;
    net.stack->Queue("SLOW", log.callback(), nullptr, 1000);
    net.stack->Queue("DEFAULT", log.callback());
    net.service(); // sends; the cycle is at its first call
    ticks.advance(1000);
    net.service(2);
    EXPECT_TRUE(log.outcomes.empty()) << "time-outs are checked on the fourth call only";
    net.service();
    ASSERT_EQ(log.outcomes.size(), 1u);
    EXPECT_EQ(log.outcomes[0].number, 1u);
    EXPECT_EQ(log.outcomes[0].state, PACKET_TIMED_OUT);
    EXPECT_EQ(net.stack->OutstandingNumbers(), (std::vector<std::uint32_t>{2}));

    net.line->feed(replyHeader("01") + replyMessage("SLOW+"));
    EXPECT_EQ(log.timesTold(1), 1) << "a late reply finds nothing to settle";
    EXPECT_EQ(net.stack->OutstandingNumbers(), (std::vector<std::uint32_t>{2}));
    // Four calls cover a whole cycle, so the check falls among them wherever the cycle stands.
    ticks.advance(45000);
    net.service(4);
    EXPECT_EQ(log.stateOf(2), PACKET_TIMED_OUT);
}

// Any answer proves the link, so the rejecting "Chk ?" still gives 2. The second check is sent by
// the first four calls and left unanswered for the full 45 seconds, which gives 3.
TEST(TransportTimeOuts, TheLinkCheckHearsTwoForAReplyAndThreeForSilence) {
    TempSite site;
    ManualTicks ticks;
    Network net;
    net.stack->SendCheck();
    net.stack->SendNow();
    EXPECT_EQ(net.line->takeSent(), frameOf("01", "Chk"));
    net.line->feed(replyHeader("01") + replyMessage("Chk ?"));
    net.stack->SendCheck();
    net.service(4);
    ticks.advance(45000);
    net.service(4);
    EXPECT_EQ(net.stack->checkResults, (std::vector<int>{2, 3}));
}

// Both batch limits are set far above what is needed, so kMaxOutstanding is what stops the
// sending. The rest must stay waiting, since time-outs run only for packets that were written.
TEST(TransportTimeOuts, ADeadLineHoldsABoundedNumberOutstandingAndEveryPacketIsToldInTheEnd) {
    TempSite site;
    site.writeIni("[IOServer]\nEvents At Once=100\nEvents Size=100000\n");
    ManualTicks ticks;
    Network net;
    OutcomeLog log;
    constexpr int kPackets = 1000;
    for (int i = 0; i < kPackets; ++i)
        net.stack->Queue("CMD", log.callback());
    net.service(40);
    EXPECT_EQ(net.stack->OutstandingPackets(), IOTransport::kMaxOutstanding);
    EXPECT_EQ(net.stack->WaitingPackets(), kPackets - IOTransport::kMaxOutstanding);
    // Each round lets the outstanding packets time out and the freed room be filled from the
    // waiting ones, and the bound must hold after each refill. The limit of ten rounds makes a
    // stuck queue fail the test, not hang it.
    for (int round = 0; round < 10 && log.outcomes.size() < kPackets; ++round) {
        ticks.advance(45000);
        net.service(8);
        EXPECT_LE(net.stack->OutstandingPackets(), IOTransport::kMaxOutstanding);
    }
    EXPECT_EQ(log.outcomes.size(), static_cast<std::size_t>(kPackets));
    for (const Outcome &o : log.outcomes)
        ASSERT_EQ(o.state, PACKET_TIMED_OUT);
    EXPECT_EQ(net.stack->OutstandingPackets() + net.stack->WaitingPackets(), 0u);
}

// Sending and clearing on the first transport must leave the second one's waiting packet alone.
// ClearQueues drops the three outstanding packets as well as the waiting one, and their callers
// are told nothing.
TEST(TransportQueue, EachTransportKeepsItsOwnCountersAndClearingCallsNoCallback) {
    TempSite site;
    ManualTicks ticks;
    Network first;
    Network second("Serial", "COM2");
    OutcomeLog log;
    for (int i = 0; i < 3; ++i)
        first.stack->Queue("A", log.callback());
    first.stack->SendNow();
    first.stack->Queue("B", log.callback());
    second.stack->Queue("C", log.callback());
    EXPECT_EQ(first.stack->OutstandingPackets(), 3u);
    EXPECT_EQ(first.stack->WaitingPackets(), 1u);
    EXPECT_EQ(second.stack->OutstandingPackets(), 0u);
    EXPECT_EQ(second.stack->WaitingPackets(), 1u);
    first.stack->ClearQueues();
    EXPECT_EQ(first.stack->OutstandingPackets() + first.stack->WaitingPackets(), 0u);
    EXPECT_EQ(second.stack->WaitingPackets(), 1u);
    EXPECT_TRUE(log.outcomes.empty());
}

// A watcher of a packet hears of its end after the packet's own callback, whether a reply or a
// time-out settled it (both only after it was written), and never when it was dropped unsent.
TEST(TransportQueue, AWatcherIsToldAfterTheCallbackOfASettledPacketOnlyOnce) {
    TempSite site;
    ManualTicks ticks;
    Network net;
    OutcomeLog log;
    std::vector<std::string> heard;
    // Notes how often the log had been told of the packet at the moment the watcher ran, so "after
    // 1" proves the callback came first. Number and name are captured by value because the watcher
    // runs long after this lambda has returned.
    const auto watch = [&](std::uint32_t number, const char *name) {
        return net.stack->WhenSettled(number, [&, number, name] {
            heard.push_back(std::string(name) + " after " + std::to_string(log.timesTold(number)));
        });
    };
    const std::uint32_t answered = net.stack->Queue("ANSWERED", log.callback());
    const std::uint32_t silent = net.stack->Queue("SILENT", log.callback(), nullptr, 1000);
    const std::uint32_t uncalled = net.stack->Queue("UNCALLED");
    EXPECT_TRUE(watch(answered, "answered"));
    EXPECT_TRUE(watch(silent, "silent"));
    EXPECT_TRUE(watch(uncalled, "uncalled"));
    EXPECT_FALSE(watch(99, "none")) << "no such packet";
    net.stack->SendNow();
    // A packet can have several watchers, and they are heard in the order they were added.
    EXPECT_TRUE(watch(answered, "answered again")) << "outstanding packets are found too";
    net.line->feed(replyHeader("01") + replyMessage("ANSWERED+"));
    // The first wait ends only SILENT with its own 1000 milliseconds. UNCALLED needs the default
    // 45 seconds, and having no callback it is heard "after 0".
    ticks.advance(1000);
    net.service(4);
    ticks.advance(45000);
    net.service(4);
    EXPECT_EQ(heard, (std::vector<std::string>{"answered after 1", "answered again after 1", "silent after 1",
                                               "uncalled after 0"}));

    heard.clear();
    const std::uint32_t dropped = net.stack->Queue("DROPPED", log.callback());
    EXPECT_TRUE(watch(dropped, "dropped"));
    net.stack->ClearQueues();
    // Two whole cycles pass, so neither a later send nor a time-out check brings the dropped
    // packet's watcher back.
    net.service(8);
    EXPECT_TRUE(heard.empty()) << "a packet dropped unsent is never settled";
}

// With no numbers on the wire, replies are matched by order alone. A bare echo is accepted here,
// where the framed network would report a missing marker, and a ? after it rejects. MORE finds
// nothing outstanding, so it is published as unexpected under the port's name.
TEST(TransportLineProtocol, TheOldestPacketTakesTheReplyAndAStrayReplyIsUnexpected) {
    TempSite site;
    ManualTicks ticks;
    RecordingPublisher publisher;
    MemoryStack<IOTransport> plain;
    OutcomeLog log;
    plain.stack->Queue("ECHO", log.callback());
    plain.stack->Queue("OTHER", log.callback());
    plain.stack->SendNow();
    EXPECT_EQ(plain.line->takeSent(), "ECHOOTHER") << "the plain transport sends no frame";
    plain.stack->Receive("ECHO");
    plain.stack->Receive("OTHER?");
    plain.stack->Receive("MORE");
    EXPECT_EQ(log.stateOf(1), PACKET_ACCEPTED);
    EXPECT_EQ(log.stateOf(2), PACKET_REJECTED);
    ASSERT_EQ(publisher.countCode(IO_NOTEXPECTED), 1);
    EXPECT_EQ(publisher.exceptions.back().path, "COM1");
}

} // namespace
} // namespace orvessa::test
