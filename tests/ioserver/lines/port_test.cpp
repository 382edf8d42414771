// The port's own rules over a line in memory: activation, input, writes, settings and the
// list settings it keeps in the INI file.
#include "ioserver/lines/port.h"
#include "ioserver/lines/memory_line.h"
#include "platform/ini/ini.h"
#include "tests/ioserver/lines/port_fixture.h"

namespace orvessa::test {
namespace {

// The port is always built on a MemoryLine, so a test can feed, drop or close the line directly,
// with no device behind it.
class MemoryPort : public RecordingPort {
public:
    MemoryPort(const std::string &name, const ComPortRow &row)
        : RecordingPort(name, row, 32000, 8192, std::make_unique<MemoryLine>()) {}
    // The unchecked cast holds because the constructor hands the base a MemoryLine; a constructor
    // taking some other line would break it.
    MemoryLine &memory() { return static_cast<MemoryLine &>(*line()); }
    // Each close adds its code to the string, so "3" proves one close with code 3, and a second
    // close would lengthen it.
    void OnClose(int how) override { closes += std::to_string(how); }
    std::string closes;
};

TEST(IOPortRules, DialinKindsOpenThemselvesAndReceiveWithoutAcceptInput) {
    TempSite site;
    RecordingPublisher publisher;
    for (const char *type : {"Dialin", "Answer", "Serial"}) {
        SCOPED_TRACE(type);
        MemoryPort port("COM3", comPortRow("COM3", type));
        EXPECT_FALSE(port.isActive());
        // Service is the one call between construction and the activity check, so a port that is
        // active afterwards opened itself there.
        port.Service();
        const bool dialin = std::string(type) != "Serial";
        EXPECT_EQ(port.isActive(), dialin);
        port.memory().feed("ab=");
        // From the same three bytes, Dialin hands on "ab " with the = blanked, Answer hands them
        // on unchanged, and Serial, neither opened nor accepting input, hands on nothing.
        EXPECT_EQ(port.received, dialin ? (std::string(type) == "Answer" ? "ab=" : "ab ") : "");
        port.Close();
        EXPECT_EQ(port.closes, "3");
        EXPECT_FALSE(port.isActive());
    }
}

TEST(IOPortRules, WriteFailuresAndSettingsFailuresAreReportedInDebugModeOnly) {
    TempSite site;
    RecordingPublisher publisher;
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "no debug");
        site.writeIni(debug ? "[IOServer]\nDebug=1\n" : "");
        // The publisher outlives both passes, so it is emptied for the counts below to belong to
        // this pass alone.
        publisher.exceptions.clear();
        MemoryPort port("COM3", comPortRow("COM3", "Serial"));
        port.Open();
        // Closes the line underneath while the port itself stays open, so the write gets as far as
        // the line and fails there.
        port.memory().close();
        EXPECT_FALSE(port.Write("X"));
        port.memory().refuseSettings(true);
        EXPECT_FALSE(port.SetParity(LineSettings::NoParity));
        EXPECT_EQ(port.lineSettings().parity, LineSettings::NoParity);
        // Both calls return false in either pass; the Debug setting decides only whether the
        // failure is also published.
        EXPECT_EQ(publisher.countCode(IO_COMWRITEFAIL), debug ? 1 : 0);
        EXPECT_EQ(publisher.countCode(IO_COMSTATEFAIL), debug ? 1 : 0);
    }
}

TEST(IOPortRules, RemoteSendFailureIsShownOnceAndLaterOnesCountAsSent) {
    TempSite site;
    RecordingPublisher publisher;
    MemoryPort remote("COM5", comPortRow("COM5", "Remote"));
    remote.Open();
    remote.memory().close();
    EXPECT_FALSE(remote.Write("FIRST"));
    // The line is still closed here, so true does not mean that bytes left; the empty takeSent()
    // below confirms that none of the three texts did.
    EXPECT_TRUE(remote.Write("SECOND"));
    EXPECT_TRUE(remote.Write("THIRD"));
    ASSERT_EQ(publisher.messages.size(), 1u);
    EXPECT_EQ(publisher.messages[0].caption, "Send Failed");
    EXPECT_EQ(remote.memory().takeSent(), "");
}

TEST(IOPortRules, SettingsAndEscapesReachTheLineButNotARemotePort) {
    TempSite site;
    RecordingPublisher publisher;
    MemoryPort serial("COM3", comPortRow("COM3", "Serial"));
    EXPECT_TRUE(serial.SetBaudRate(9600));
    EXPECT_TRUE(serial.SetByteSize(8));
    EXPECT_TRUE(serial.SetStopBits(LineSettings::TwoStopBits));
    // Read back from the line rather than from the port, to show that the values were passed down
    // and not merely remembered.
    EXPECT_EQ(serial.memory().settings().baudRate, 9600);
    EXPECT_EQ(serial.memory().settings().byteSize, 8);
    EXPECT_EQ(serial.memory().settings().stopBits, LineSettings::TwoStopBits);
    EXPECT_TRUE(serial.EscapeFunction(ESCAPE_CLRDTR));
    EXPECT_TRUE(serial.EscapeFunction(ESCAPE_SETDTR));
    // The line notes escapes in call order: 6 for clearing DTR, then 5 for setting it.
    EXPECT_EQ(serial.memory().escapes(), "65");

    MemoryPort remote("COM5", comPortRow("COM5", "Remote"));
    EXPECT_TRUE(remote.SetBaudRate(9600));
    // The call above succeeded although the line never got the rate. The check needs a memory line
    // whose initial rate is not 9600.
    EXPECT_NE(remote.memory().settings().baudRate, 9600);
}

TEST(IOPortRules, LostLineIsReportedOnceAndReopenedAfterTheInterval) {
    TempSite site;
    RecordingPublisher publisher;
    ManualTicks ticks;
    MemoryPort port("COM3", comPortRow("COM3", "Serial"));
    port.memory().drop("unplugged");
    // Only the next open fails, so the first retry is used up by this fault and the second one can
    // succeed.
    port.memory().failNextOpen(LineFault::NotFound);
    ticks.advance(IOPort::kLineRetryInterval - 1);
    port.Service();
    EXPECT_FALSE(port.lineUp()) << "not before the interval";
    // Completes exactly one interval since the drop, which makes the first retry due.
    ticks.advance(1);
    port.Service(); // this attempt fails, quietly
    EXPECT_FALSE(port.lineUp());
    port.Service();
    EXPECT_FALSE(port.lineUp()) << "a failed attempt waits a whole interval again";
    ticks.advance(IOPort::kLineRetryInterval);
    port.Service();
    EXPECT_TRUE(port.lineUp());
    // A drop and a failed retry together leave one exception and one message; the retry adds
    // nothing of its own.
    EXPECT_EQ(publisher.countCode(IO_COMGENERALFAIL), 1);
    EXPECT_EQ(publisher.messages.size(), 1u);
}

TEST(IOPortRules, UnansweredConnectTimesOutIsShownOnceAndIsTriedAgain) {
    TempSite site;
    RecordingPublisher publisher;
    ManualTicks ticks;
    auto line = std::make_unique<MemoryLine>();
    MemoryLine &memory = *line;
    // Must be set before the line is handed over, because the port starts its open while it is
    // being constructed; the assertion after it relies on that.
    memory.holdOpens(true);
    RecordingPort port("COM5", comPortRow("COM5", "Remote"), 32000, 8192, std::move(line));
    ASSERT_TRUE(memory.isOpening());
    ticks.advance(IOPort::kConnectTimeout);
    port.Service();
    EXPECT_FALSE(memory.isOpening()) << "the attempt is given up";
    EXPECT_EQ(publisher.countCaption("IPAddress Not Found"), 1);
    ticks.advance(IOPort::kLineRetryInterval);
    port.Service();
    EXPECT_TRUE(memory.isOpening()) << "and a new one started";
    ticks.advance(IOPort::kConnectTimeout);
    port.Service();
    // The second timeout runs the same course as the first but shows no further message.
    EXPECT_EQ(publisher.messages.size(), 1u);
}

TEST(IOPortRules, KeepsItsListSettingsInTheIniFile) {
    TempSite site;
    RecordingPublisher publisher;
    site.writeIni("[IOServer]\nCOM3SortByName=yes\nCOM3ListType=s\n");
    {
        MemoryPort port("COM3", comPortRow("COM3", "Serial"));
        EXPECT_TRUE(port.sortByName());
        EXPECT_EQ(port.listType(), 1);
        // Loading keeps the spelling it found: "yes" stays "yes" and is not turned into the "Y" or
        // "N" style the setter leaves.
        EXPECT_EQ(ini::profileString("IOServer", "COM3SortByName", ""), "yes") << "written straight back";
        port.setSortByName(false);
        port.setListType(2);
    }
    // Read after the port is gone, so the values must have reached the file by the end of its
    // life: false as "N" and list type 2 as "I".
    EXPECT_EQ(ini::profileString("IOServer", "COM3SortByName", ""), "N");
    EXPECT_EQ(ini::profileString("IOServer", "COM3ListType", ""), "I");
}

} // namespace
} // namespace orvessa::test
