// The traffic window: how traffic reads, how the oldest text is cut, where the window sits,
// and its life beside its port.
#include "ioserver/windows/debug_window.h"
#include "ioserver/lines/memory_line.h"
#include "platform/ini/ini.h"
#include "tests/ioserver/lines/port_fixture.h"
#include "tests/support/file_access.h"

#include <QPointer>
#include <sys/stat.h>

namespace orvessa::test {
namespace {

struct RenderCase {
    const char *name;
    std::string bytes;
    // Concerns CR only: with 1 it ends the line, with 0 it does not. LF ends the line either way.
    int lineFlag;
    // With it on, the known control bytes appear by name, and a line break still follows the name:
    // CR with flag 1 gives "<RET>" and then the break.
    bool showHidden;
    std::string shown;
};

TEST(TrafficText, RendersControlBytesByNameOrNotAtAll) {
    // A tab comes out as four blanks. The literals are split after a hex escape because "\x02ABC"
    // would read A, B and C as further hex digits, and the string that begins with a zero byte
    // needs its length given.
    const RenderCase cases[] = {
        {"a panel frame without hidden", "\x02\x01" "1F\x09\x03\x0A", 0, false, "1F    \n"},
        {"STX ABC ETX CR without hidden", "\x02" "ABC\x03\x0D", 1, false, "ABC\n"},
        {"STX ABC ETX CR with hidden", "\x02" "ABC\x03\x0D", 1, true, "<STX>ABC<ETX><RET>\n"},
        {"CR with flag 0 breaks no line", "A\x0D" "B", 0, false, "AB"},
        {"CR with flag 0, hidden", "A\x0D" "B", 0, true, "A<RET>B"},
        {"LF always breaks", "A\x0A" "B", 0, false, "A\nB"},
        {"LF with hidden", "A\x0A" "B", 0, true, "A<LF>\nB"},
        {"SOH BEL ESC with hidden", "\x01\x07\x1B", 0, true, "<SOH><BEL><ESC>"},
        {"other controls and high bytes never appear", std::string("\x00\x04\x1F\x80\xE9\xFF", 6), 1, true, ""},
        {"printable range up to 7F", " ~\x7F", 0, false, " ~\x7F"},
    };
    for (const RenderCase &c : cases)
        EXPECT_EQ(RenderTraffic(c.bytes, c.lineFlag, c.showHidden), c.shown) << c.name;
}

// Nothing is cut up to and including the limit. Above it the cut is 2048, or for a longer new text
// its length and 512 (3000 gives 3512), but no more than is held: 1500 held and 2048 wanted gives
// 1500.
TEST(TrafficText, CutsTheOldestTextOnceOverTheLimit) {
    struct {
        std::size_t held, limit, newLength, cut;
    } const cases[] = {
        {15360, 15360, 10, 0},     // at the limit: nothing goes
        {15361, 15360, 10, 2048},  // a short text cuts 2048
        {20000, 15360, 2048, 2048},
        {20000, 15360, 3000, 3512}, // a long text cuts its length and 512
        {1500, 1024, 5, 1500},      // never more than is held
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrafficCutLength(c.held, c.limit, c.newLength), c.cut) << c.held << " held, " << c.newLength << " new";
}

class TrafficWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A small traffic size, so that 1500 characters are already over the limit. Of the
        // position values, y is no number and the width of 3000 lies outside the range accepted on
        // writing.
        site.writeIni("[IOServer]\nPort Traffic Size=1\nCOM3x=30\nCOM3y=abc\nCOM3h=300\nCOM3w=3000\nCOM3SaveFile=1\n");
        port = std::make_unique<IOPort>("COM3", comPortRow("COM3", "Serial"), 32000, 8192, std::make_unique<MemoryLine>());
    }

    TempSite site;
    RecordingPublisher publisher;
    // Declared last and so destroyed first, while the site's files and the publisher are still
    // there.
    std::unique_ptr<IOPort> port;
};

TEST_F(TrafficWindowTest, OpensWithCaptionAndPositionAndClosesOnTheSecondToggle) {
    IODebugWindow *window = IODebugWindow::Toggle(port.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(port->trafficWindow(), window);
    EXPECT_EQ(window->window()->windowTitle(), "Port Traffic - COM3");
    EXPECT_EQ(window->toPlainText(), "Port Traffic - COM3\n\n");
    // The width of 3000 is used as it stands on opening. The range is applied only when the
    // position is written back.
    EXPECT_EQ(window->window()->geometry(), QRect(30, 100, 3000, 300)) << "y cannot be read and keeps 100";

    // The port drops its window at once, but the frame is deleted through the event loop. The
    // QPointer turns null when that happens, which a plain pointer could not show.
    QPointer<QWidget> frame = window->window();
    EXPECT_EQ(IODebugWindow::Toggle(port.get()), nullptr);
    EXPECT_EQ(port->trafficWindow(), nullptr);
    panelsim::PumpUntil([&] { return frame.isNull(); }, kWaitMs);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(ini::profileString("IOServer", "COM3x", ""), "30");
    EXPECT_EQ(ini::profileString("IOServer", "COM3y", ""), "100");
    EXPECT_EQ(ini::profileString("IOServer", "COM3h", ""), "300");
    EXPECT_EQ(ini::profileString("IOServer", "COM3w", ""), "250") << "a width outside 0-2000 is written as 250";
}

TEST_F(TrafficWindowTest, CutsAllItHoldsBeforeAShortTextAndSavesFirst) {
    IODebugWindow *window = IODebugWindow::Toggle(port.get());
    ASSERT_NE(window, nullptr);
    // The caption lines already count as held, so the filler is shorter by that much and the total
    // comes to exactly 1500.
    const std::string filler(1500 - window->heldCharacters(), 'F');
    port->ShowTraffic(filler, 0);
    ASSERT_EQ(window->heldCharacters(), 1500u);
    // At 1500 held the window is over its limit. The cut for a short text would be 2048, more than
    // is held, so everything goes and only "abc" remains.
    port->ShowTraffic("abc", 0);
    EXPECT_EQ(window->toPlainText(), "abc");
    EXPECT_EQ(readFile(window->savePath()), "Port Traffic - COM3\n\n" + filler);
}

TEST_F(TrafficWindowTest, SavedTrafficIsPrivateWhateverTheUmaskAndKeepsItsModeWhenSavedAgain) {
    IODebugWindow *window = IODebugWindow::Toggle(port.get());
    ASSERT_NE(window, nullptr);
    const std::string filler(1500 - window->heldCharacters(), 'F');
    // With a umask of 0 nothing is taken from the mode asked for, so the 0600 below must come from
    // the saving code itself.
    ScopedUmask umask(0);
    port->ShowTraffic(filler, 0);
    port->ShowTraffic("abc", 0);
    EXPECT_EQ(octal(modeOf(window->savePath())), octal(0600));
    // A mode that differs from the one given to a new file, so the second save shows whether it
    // leaves an existing file's mode alone.
    chmod(window->savePath().c_str(), 0640);
    // Joins the "abc" left from the first cut and brings the window over its limit again. The next
    // short text then saves "abc" and the G's in place of the earlier contents.
    port->ShowTraffic(std::string(1500, 'G'), 0);
    port->ShowTraffic("abc", 0);
    EXPECT_EQ(readFile(window->savePath()).substr(0, 4), "abcG") << "saved again";
    EXPECT_EQ(octal(modeOf(window->savePath())), octal(0640));
}

TEST_F(TrafficWindowTest, ClosesWithItsPort) {
    IODebugWindow *window = IODebugWindow::Toggle(port.get());
    QPointer<QWidget> frame = window->window();
    // The port goes without a toggle before it, so its own destruction has to take the window
    // along. The frame is again deleted only when events are pumped.
    port.reset();
    panelsim::PumpUntil([&] { return frame.isNull(); }, kWaitMs);
    EXPECT_TRUE(frame.isNull());
}

} // namespace
} // namespace orvessa::test
