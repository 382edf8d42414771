// A "Velcor" line, byte for byte over a memory line: the records of the other panel families
// as they arrive (whole, a byte at a time, damaged, out of turn), the security code, and the
// modem's escape and hang-up; then whole calls of both families through the simulator's modem
// on a pseudo-terminal, paced as a 110-baud line carries them.
#include "tests/ioserver/networks/dialin_fixture.h"
#include "ioserver/lines/memory_line.h"
#include "tests/ioserver/lines/port_fixture.h"

namespace orvessa::test {
namespace {

using Caller = panelsim::OtherFamilyCaller;
// Five different bytes, none of them zero, so a code with a byte lost, swapped or left at zero
// cannot match what the tests expect.
const std::array<std::uint8_t, 5> kSource{0x51, 0x52, 0x53, 0x54, 0x55};

// The default kind 0x63 and the 0x6F used further down are both taken as Commander accounts; 0x33
// is passed to get a record that belongs to no family.
std::string commander(const std::array<std::uint8_t, 5> &source = kSource, std::uint8_t kind = 0x63) {
    return Caller::AccountRecord(Caller::Family::Commander, kind, source);
}
// This family's record is built with an empty source, five zeros, so the code that answers it has
// to come from an earlier Commander account, or be zeros when there was none.
std::string holmvane() { return Caller::AccountRecord(Caller::Family::HolmvanePlus, 0x42, {}); }
// The expected answer to an account: 'S', the five source bytes, 0x06 and the sum, 8 bytes in all.
// The sum is taken after 0x06 is appended, so it covers every byte before itself.
std::string code(const std::array<std::uint8_t, 5> &source) {
    std::string record = "S";
    record.append(source.begin(), source.end());
    record += '\x06';
    record += static_cast<char>(Caller::Sum(record));
    return record;
}
// The sum is a record's last byte, and one more than it is wrong for any value, since 0xFF becomes
// 0x00. The record must not be empty, as back() needs a byte to refer to.
std::string withWrongSum(std::string record) {
    record.back() = static_cast<char>(record.back() + 1);
    return record;
}
// The last byte is the sum of the two before it: 0x48 + 0x01 = 0x49.
const std::string kHangUp("H\x01\x49", 3);

// Member order matters here. The site and the ticks exist before the port that is built on them,
// and line stands before port because makeLine() sets it while port is being constructed; declared
// after port, its nullptr initializer would run later and wipe the pointer.
struct VelcorLine {
    VelcorLine() : port("COM4", comPortRow("COM4", "Velcor"), makeLine()) {
        // The listener holds this, so a VelcorLine has to stay where it was built. It is added
        // once the port exists, so captions set during construction are not recorded.
        port.AddCaptionListener([this](const std::string &caption) { captions.push_back(caption); });
    }
    std::unique_ptr<PortLine> makeLine() {
        auto made = std::make_unique<MemoryLine>();
        // The raw pointer is taken before ownership moves to the port; it is good only as long as
        // the port keeps that line.
        line = made.get();
        return made;
    }
    void service(std::uint32_t ms = 500) {
        // Time moves before the service, so the service already sees the new time. The tests'
        // loops count on the 500 ms default.
        ticks.advance(ms);
        port.Service();
    }
    // Set up, rung and connected: the line waits for the account record in panel mode.
    void connect() {
        service();
        // Each takeSent() empties what was written, so a test that calls connect() sees only what
        // follows it. A failed ASSERT leaves this helper alone; the calling test still goes on.
        ASSERT_EQ(line->takeSent(), "ATQ0E0V0X4S7=120S9=1S10=25S37=3S109=0N0&D2\r");
        // V0 in the set-up asks the modem for digits instead of words: 0 is OK, 1 is CONNECT, 2 is
        // RING and 3 is NO CARRIER.
        line->feed("0\r");
        ASSERT_EQ(port.caption(), "Modem : Waiting...");
        line->feed("2\r");
        ASSERT_EQ(line->takeSent(), "ATA\r");
        line->feed("1\r");
        ASSERT_EQ(port.state(), VelcorPanel::VELCOR_AWAIT_ACCOUNT);
        ASSERT_EQ(port.caption(), "Velcor : Waiting for Account Record");
        service();
    }
    // Each piece arrives, and a service follows it.
    void feed(const std::vector<std::string> &pieces) {
        for (const std::string &piece : pieces) {
            line->feed(piece);
            service();
        }
    }
    bool sawCaption(const std::string &caption) const {
        // Searches the whole history, because caption() gives just the latest one and a single
        // service may pass through several.
        return std::find(captions.begin(), captions.end(), caption) != captions.end();
    }

    TempSite site;
    ManualTicks ticks;
    RecordingPublisher publisher;
    MemoryLine *line = nullptr;
    VelcorPanel port;
    std::vector<std::string> captions;
};

std::vector<std::string> bytesOf(const std::string &record) {
    std::vector<std::string> bytes;
    // Each string is built with a length of 1, so a zero byte inside a record stays a byte of its
    // own; built from a C string it would come out empty.
    for (char c : record)
        bytes.emplace_back(1, c);
    return bytes;
}

TEST(VelcorRecords, TheRecordsAtTheHeadOfTheBufferAndWhatTheyAreAnsweredWith) {
    const std::string shortViolation = Caller::ViolationRecord(false);
    const std::string longViolation = Caller::ViolationRecord(true);
    // An empty piece adds a service without any bytes, which gives a waiting record its next turn.
    // In the noise case the literal is split after \x99, since the F behind it would otherwise be
    // read as another hex digit.
    const struct {
        const char *name;
        std::vector<std::string> pieces; // each followed by a service
        int state;
        // Everything written since connect(), joined over all pieces: an error after the hang-up
        // therefore expects the code once and the hang-up twice.
        std::string sent;
    } cases[] = {
        {"a first-family account", {commander()}, VelcorPanel::VELCOR_CODE_SENT, code(kSource)},
        {"an account a byte at a time", bytesOf(commander()), VelcorPanel::VELCOR_CODE_SENT, code(kSource)},
        {"an account with a wrong sum", {withWrongSum(commander())}, VelcorPanel::VELCOR_AWAIT_ACCOUNT, ""},
        {"an account whose end byte is wrong", {commander().replace(16, 1, "\x11")}, VelcorPanel::VELCOR_AWAIT_ACCOUNT,
         ""},
        {"an account of no family", {commander(kSource, 0x33)}, VelcorPanel::VELCOR_AWAIT_ACCOUNT, ""},
        {"stray F bytes and noise before it", {"F\x99" "F" + commander()}, VelcorPanel::VELCOR_CODE_SENT, code(kSource)},
        {"a second-family account before any first: zeros", {holmvane()}, VelcorPanel::VELCOR_CODE_SENT, code({})},
        {"a second-family account after a first: the first's source",
         {commander(), holmvane()}, VelcorPanel::VELCOR_CODE_SENT, code(kSource) + code(kSource)},
        {"an error after the code: the code again", {commander(), Caller::ErrorRecord()},
         VelcorPanel::VELCOR_CODE_SENT, code(kSource) + code(kSource)},
        {"an error before anything was sent", {Caller::ErrorRecord()}, VelcorPanel::VELCOR_AWAIT_ACCOUNT, ""},
        {"an error with a wrong sum", {commander(), withWrongSum(Caller::ErrorRecord())},
         VelcorPanel::VELCOR_CODE_SENT, code(kSource)},
        {"the short violation", {commander(), shortViolation}, VelcorPanel::VELCOR_HANGUP_SENT,
         code(kSource) + kHangUp},
        {"the long violation, a byte at a time",
         [&] {
             auto pieces = bytesOf(longViolation);
             // The account goes in front as one piece, because a violation that no code has asked
             // for is let go.
             pieces.insert(pieces.begin(), commander());
             return pieces;
         }(),
         VelcorPanel::VELCOR_HANGUP_SENT, code(kSource) + kHangUp},
        {"a violation before the code left waits for it", {commander() + shortViolation, ""},
         VelcorPanel::VELCOR_HANGUP_SENT, code(kSource) + kHangUp},
        {"a violation nothing asked for is let go", {shortViolation + commander()}, VelcorPanel::VELCOR_CODE_SENT,
         code(kSource)},
        {"an error after the hang-up: the hang-up again", {commander(), shortViolation, Caller::ErrorRecord()},
         VelcorPanel::VELCOR_HANGUP_SENT, code(kSource) + kHangUp + kHangUp},
        {"the code's echo is taken and changes nothing", {commander(), std::string("S\x01\x02\x03", 4) + "\x59"},
         VelcorPanel::VELCOR_CODE_SENT, code(kSource)},
        {"a final OK before the hang-up changes nothing", {commander(), Caller::FinalOk()},
         VelcorPanel::VELCOR_CODE_SENT, code(kSource)},
    };
    for (const auto &c : cases) {
        // A new line for each case, since the port remembers the last first-family source; the
        // case that expects zeros would fail on a line that had already seen a Commander account.
        VelcorLine v;
        v.connect();
        v.feed(c.pieces);
        EXPECT_EQ(v.port.state(), c.state) << c.name;
        EXPECT_EQ(PrintableBytes(v.line->takeSent()), PrintableBytes(c.sent)) << c.name;
        // Damaged records and noise must be gone as well, or their bytes would stand ahead of the
        // next record.
        EXPECT_TRUE(v.port.records().empty()) << c.name << ": " << PrintableBytes(v.port.records());
    }
}

TEST(VelcorRecords, TheAccountAndViolationFieldsAreKeptAndTheBufferHoldsAtMost256Bytes) {
    VelcorLine v;
    v.connect();
    v.feed({commander(kSource, 0x6F)});
    EXPECT_EQ(v.port.accountKind(), 0x6F);
    EXPECT_EQ(v.port.securitySource(), kSource);
    EXPECT_TRUE(v.sawCaption("Velcor : Received Commander Account"));
    v.feed({Caller::ViolationRecord(true)});
    EXPECT_EQ(v.port.violationFields().size(), 10u);
    EXPECT_TRUE(v.sawCaption("Velcor : Received Violation"));

    VelcorLine full;
    full.connect();
    // No service runs during this feed, so nothing is taken out meanwhile. With the 256 of the
    // test's name, 44 of the 300 bytes are not held.
    full.line->feed(std::string(300, 'Z'));
    EXPECT_EQ(full.port.records().size(), VelcorPanel::kRecordBuffer);
    full.service();
    EXPECT_TRUE(full.port.records().empty());
    // An account that arrives after the flood is still recognised, so the overflow leaves the line
    // able to read records.
    full.feed({holmvane()});
    EXPECT_TRUE(full.sawCaption("Velcor : Received Holmvane Plus Account"));
}

TEST(VelcorHangUp, TheModemHangsUpAfterTheEscapesOkAndIsEscapedAndAskedAgainUntilItSaysSo) {
    VelcorLine v;
    v.connect();
    // With a start bit, 8 data bits, parity and two stop bits a byte takes 12 bits, about 109 ms
    // at 110 baud. The modem's own settings, checked below, must be back before the escape can
    // reach it.
    EXPECT_EQ(v.line->settings().baudRate, 110);
    EXPECT_EQ(v.line->settings().byteSize, 8);
    EXPECT_EQ(v.line->settings().parity, LineSettings::EvenParity);
    EXPECT_EQ(v.line->settings().stopBits, LineSettings::TwoStopBits);
    v.feed({commander(), Caller::ViolationRecord(false), Caller::FinalOk()});
    EXPECT_EQ(PrintableBytes(v.line->takeSent()), PrintableBytes(code(kSource) + kHangUp + "+++"));
    EXPECT_EQ(v.port.state(), VelcorPanel::VELCOR_HANGING_UP);
    EXPECT_TRUE(v.sawCaption("Modem : Received Final OK"));
    EXPECT_EQ(v.line->settings().baudRate, 300);
    EXPECT_EQ(v.line->settings().byteSize, 7);
    EXPECT_EQ(v.line->settings().stopBits, LineSettings::OneStopBit);

    v.service(1000);
    EXPECT_EQ(v.line->takeSent(), "") << "nothing inside the escape's guard time";
    // The OK cuts the wait short: ATH0 leaves 1.1 s after the escape, while the silent line below,
    // which gets no OK, is asked at 2 s.
    v.line->feed("0\r");
    EXPECT_EQ(v.port.caption(), "Modem : Into Command Mode");
    EXPECT_EQ(v.port.state(), VelcorPanel::VELCOR_HANGING_UP) << "the escape's OK is not the call's end";
    v.service(100);
    EXPECT_EQ(v.line->takeSent(), "ATH0\r");
    v.service(1000);
    EXPECT_EQ(v.line->takeSent(), "");
    v.service(1000);
    EXPECT_EQ(v.line->takeSent(), "+++") << "unanswered after 2 s: still online, so escaped again";
    v.service(2000);
    EXPECT_EQ(v.line->takeSent(), "ATH0\r");
    // The same digit that followed the escape now ends the call, because it answers ATH0; the port
    // tells the two apart by what it sent last.
    v.line->feed("0\r");
    EXPECT_EQ(v.port.state(), VelcorPanel::VELCOR_WAITING);
    EXPECT_EQ(v.port.caption(), "Modem : Waiting...");
    for (int i = 0; i < 10; ++i)
        v.service();
    EXPECT_EQ(v.line->takeSent(), "");

    // An escape the modem never answers: the hang-up follows its guard time all the same.
    VelcorLine silent;
    silent.connect();
    silent.feed({commander(), Caller::ViolationRecord(false), Caller::FinalOk()});
    // Drops the code, the hang-up and the escape, so the next read shows just what the passing
    // time brings.
    silent.line->takeSent();
    silent.service(2000);
    EXPECT_EQ(silent.line->takeSent(), "ATH0\r");
}

TEST(VelcorHangUp, NoCarrierAndACallNobodyFinishesEndInTheHangUp) {
    VelcorLine carrierLost;
    carrierLost.service();
    // The set-up's OK and the ring arrive in one feed, and both must be handled. connect() is not
    // used because this call loses its carrier before any CONNECT, so the line never enters panel
    // mode.
    carrierLost.line->feed("0\r2\r");
    carrierLost.line->takeSent();
    carrierLost.line->feed("3\r");
    EXPECT_EQ(carrierLost.port.caption(), "Modem : Received NoCarrier");
    carrierLost.service();
    EXPECT_EQ(carrierLost.line->takeSent(), "ATH0\r") << "no escape: the modem is in command mode";
    carrierLost.line->feed("0\r");
    EXPECT_EQ(carrierLost.port.caption(), "Modem : Waiting...");

    VelcorLine endless;
    endless.connect();
    endless.feed({commander()});
    endless.line->takeSent();
    // The services in connect() and feed() have already used 1 s, so 117 more of 500 ms bring the
    // clock to 59.5 s after the answer. The 1.5 s that follow make it 61 s, and the call's limit
    // lies between the two.
    for (int i = 0; i < 117; ++i)
        endless.service();
    EXPECT_EQ(endless.port.state(), VelcorPanel::VELCOR_CODE_SENT) << "59 s after the answer";
    endless.service(1500);
    EXPECT_EQ(endless.line->takeSent(), "+++");
    EXPECT_FALSE(endless.port.talkingToPanels());
    endless.service(2000);
    EXPECT_EQ(endless.line->takeSent(), "ATH0\r");
    endless.line->feed("0\r");
    EXPECT_EQ(endless.port.caption(), "Modem : Waiting...");
}

TEST(VelcorHangUp, AModemThatNeverAnswersItsSetUpIsSetUpAgain) {
    VelcorLine v;
    v.service();
    const std::string init = "ATQ0E0V0X4S7=120S9=1S10=25S37=3S109=0N0&D2\r";
    EXPECT_EQ(v.line->takeSent(), init);
    // 19 services make 9.5 s without a repeat. The two after them reach 10 s and 10.5 s, so the
    // test holds whether the repeat comes at 10 s exactly or one service later.
    for (int i = 0; i < 19; ++i)
        v.service();
    EXPECT_EQ(v.line->takeSent(), "");
    v.service();
    v.service();
    EXPECT_EQ(v.line->takeSent(), init) << "10 s later";
    // The echo of the set-up alone counts as its answer.
    v.line->feed(init);
    // A modem whose echo is still on repeats the command before E0 takes effect; no digit has been
    // fed here, so the echo alone brought the line to waiting.
    EXPECT_EQ(v.port.caption(), "Modem : Waiting...");
}

// Whole calls through the simulator's modem, the caller's bytes paced as a 110-baud line carries
// them, one write a byte.
TEST(VelcorCalls, CallsOfBothFamiliesRunToTheFinalOkAndTheModemWaitsAgain) {
    auto made = std::make_unique<Caller>(Caller::Family::Commander, kSource, 3);
    // The reference is taken before the caller moves into the rig. The object itself stays in
    // place, so the reference holds for as long as the rig keeps it.
    Caller &caller = *made;
    DialInRig d("Velcor", std::move(made));
    d.makePort();
    ASSERT_TRUE(d.setUp());
    EXPECT_EQ(d.commandCount("ATQ0E0V0X4S7=120S9=1S10=25S37=3S109=0N0&D2"), 1);
    ASSERT_TRUE(d.call(110));
    EXPECT_TRUE(d.captionsInOrder({"Modem : Waiting...", "Modem : Sending ATA", "Velcor : Talking to Panel",
                                   "Velcor : Waiting for Account Record", "Velcor : Received Commander Account",
                                   "Velcor : Sending Security Code", "Velcor : Received Violation",
                                   "Velcor : Sending Panel Hangup", "Modem : Talking to Modem",
                                   "Modem : Received Final OK", "Modem : Sending +++", "Modem : Into Command Mode",
                                   "Modem : Sending ATH0", "Modem : Waiting..."}))
        << DialInRig::joined(d.captions);
    EXPECT_EQ(caller.codesReceived(), 1);
    EXPECT_EQ(caller.wrongCodes(), 0);
    EXPECT_GE(caller.finalOksSent(), 1);
    EXPECT_EQ(d.commandCount("ATA"), 1);
    // Exactly one ATH0 shows that the modem answered it, since an unanswered one is followed by
    // another escape and another ATH0.
    EXPECT_EQ(d.commandCount("ATH0"), 1);
    EXPECT_FALSE(d.modem->carrier());

    // The same caller rings again with an account that carries no source, so the right code shows
    // that the port kept the first call's source through the hang-up.
    caller.setFamily(Caller::Family::HolmvanePlus);
    ASSERT_TRUE(d.call(110));
    EXPECT_EQ(d.count("Velcor : Received Holmvane Plus Account"), 1);
    EXPECT_EQ(caller.codesReceived(), 2);
    EXPECT_EQ(caller.lastCode(), std::string(kSource.begin(), kSource.end())) << "the last first-family source";
    // One after the set-up and one after each of the two calls.
    EXPECT_EQ(d.count("Modem : Waiting..."), 3);
}

} // namespace
} // namespace orvessa::test
