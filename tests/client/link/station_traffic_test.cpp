// The station's traffic windows: how a text reads (framing bytes spelled out or not, line
// breaks), how the window keeps to its size without losing the newest text or the operator's
// selection, and the three windows the [Network] keys open with what they show.
#include "client/link/io_debug_window.h"
#include "common/iodispatch.h"
#include "platform/ipc/mailslot.h"
#include "platform/ui/window.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/tools/eventmgr/eventmgr_run.h"

#include <QTextCursor>

using namespace orvessa;
using client::IODebugWindow;
using test::StationTest;

namespace {

using namespace std::string_literals;

// toPlainText gives each line break as \n, so the expected texts below have \n where the bytes had
// a return that broke the line.
std::string shown(const IODebugWindow &w) { return w.toPlainText().toStdString(); }

TEST(TrafficWindow, HowATextReads) {
    test::TempSite site;
    struct Case {
        bool showHidden;
        int flag;
        std::string bytes;
        std::string shown;
        const char *name;
    };
    // The literals are split after \x02 because a hex escape takes every hex digit that follows,
    // and A, B and C are hex digits. The last case needs the s suffix: without it the string would
    // end at \0 and the y behind it would never be tried.
    const Case cases[] = {
        {false, 1, "\x02" "ABC\x03\r", "ABC\n", "framing bytes dropped, the return breaks the line"},
        {true, 1, "\x02" "ABC\x03\r", "<STX>ABC<ETX><RET>\n", "framing bytes spelled out"},
        {false, 0, "A\rB", "AB", "a return with flag 0 does not break"},
        {true, 0, "A\rB", "A<RET>B", "nor does a shown one"},
        {false, 0, "A\nB", "A\nB", "a line feed always breaks"},
        {true, 1, "A\nB", "A<LF>\nB", "a shown line feed"},
        {true, 1, "\x01\x07\x1B", "<SOH><BEL><ESC>", "the other framing bytes"},
        {true, 1, "a\tb", "a    b", "a tab is four blanks"},
        {true, 1, "x\x80\xFF\x0B\x1F\0y"s, "xy", "bytes above 127 and other control bytes never show"},
    };
    for (const Case &c : cases) {
        // Written before the window is built, so that the setting is there however early the
        // window reads it. The cases without hidden bytes rely on the empty text replacing what
        // the case before wrote.
        site.writeIni(c.showHidden ? "[Network]\nShow Hidden=1\n" : "");
        IODebugWindow w;
        w.AppendTraffic(c.flag, c.bytes);
        EXPECT_EQ(shown(w), c.shown) << c.name;
    }
}

TEST(TrafficWindow, KeepsToItsSizeWithoutLosingTheNewestTextOrTheSelection) {
    test::TempSite site;
    IODebugWindow w;
    // The return counts as one held character, its line break, so 150 of these lines come to
    // exactly 15000.
    const std::string line = std::string(99, 'a') + "\r"; // 100 characters a line
    for (int i = 0; i < 150; ++i)
        w.AppendTraffic(1, line);
    EXPECT_EQ(w.HeldCharacters(), 15000u);
    w.AppendTraffic(1, "NEXT");
    EXPECT_EQ(w.HeldCharacters(), 15004u) << "at the limit nothing goes yet";
    // The check looks at what is held before the new text is added. NEXT came at 15000, which is
    // not past the limit, and made 15004. MORE finds 15004, so 10000 go, 5004 stay, and its own 4
    // characters make 5008.
    w.AppendTraffic(1, "MORE");
    EXPECT_EQ(w.HeldCharacters(), 5008u) << "past it, the oldest 10000 went before the next text";
    EXPECT_TRUE(shown(w).ends_with("NEXTMORE"));

    // The operator selects a word; traffic goes on past the limit with texts longer than the
    // window itself.
    w.AppendTraffic(1, "KEEP ME\r");
    // textCursor returns a copy, so the selection made on it reaches the window only through
    // setTextCursor.
    QTextCursor select = w.textCursor();
    // The byte offset can serve as a document position because the text is plain ASCII and a line
    // break counts as one in both.
    const int start = static_cast<int>(shown(w).find("KEEP"));
    select.setPosition(start);
    // KeepAnchor leaves the anchor at the K and moves only the position, which selects the four
    // letters.
    select.setPosition(start + 4, QTextCursor::KeepAnchor);
    w.setTextCursor(select);
    // 5016 characters are held at this point, 5008 and the 8 of the KEEP line, which is under the
    // limit. KEEP begins at 5008, within the oldest 10000, so it survives this text but not the
    // cut that the next one brings.
    w.AppendTraffic(1, std::string(12000, 'b'));
    EXPECT_EQ(w.textCursor().selectedText().toStdString(), "KEEP") << "the selection stays";
    w.AppendTraffic(1, std::string(20000, 'c') + "END");
    // The last text alone is 20003 characters, more than the 15000 that were held without a cut,
    // so the count is held against the sum of both limits and not against an exact number.
    EXPECT_LE(w.HeldCharacters(), IODebugWindow::kTextLimit + IODebugWindow::kHeldLimit);
    EXPECT_TRUE(shown(w).ends_with(std::string(100, 'c') + "END")) << "the newest text at the end";
    EXPECT_EQ(shown(w).find("KEEP"), std::string::npos) << "cut away with the oldest";
}

TEST(TrafficWindow, AnswersItsWindowMessages) {
    test::TempSite site;
    IODebugWindow *w = client::OpenTrafficWindow(nullptr, "CLIENT: Input", QRect(410, 10, 320, 300));
    // The QPointer turns null when the frame is destroyed, which is how the end of the test sees
    // the window go. The plain pointer w must not be used after that.
    QPointer<QWidget> frame = w->window();
    EXPECT_EQ(frame->geometry(), QRect(410, 10, 320, 300));
    const char *text = "[[ack(1`1`0`0`0``)]]\r";
    // The flag travels in the first parameter and the address of the text, as an integer, in the
    // second. The call below passes 0 there, a null text.
    ui::sendMessage(w, IODebugWindow::MsgAppendTraffic, 1, reinterpret_cast<std::int64_t>(text));
    ui::sendMessage(w, IODebugWindow::MsgAppendTraffic, 1, 0);
    EXPECT_EQ(shown(*w), "[[ack(1`1`0`0`0``)]]\n") << "no text, nothing happens";
    const char *caption = "COM1";
    // The caption message does two things: it puts the name behind "Port Traffic - " in the
    // frame's title, and it adds the same line to the text.
    ui::sendMessage(w, IODebugWindow::MsgTrafficCaption, 0, reinterpret_cast<std::int64_t>(caption));
    EXPECT_EQ(frame->windowTitle().toStdString(), "Port Traffic - COM1");
    EXPECT_TRUE(shown(*w).ends_with("Port Traffic - COM1"));
    ui::sendMessage(w, ui::MsgCommand, IODebugWindow::CmExit, 0);
    // The wait runs the event loop, so a deletion that is only posted by the close can still
    // happen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); }, 2000)) << "the exit command closes it";
}

class StationTrafficTest : public StationTest {};

TEST_F(StationTrafficTest, TheNetworkKeysOpenTheWindowsOfWhatIsSentAndReceived) {
    // The keys must be in place before the logon, because the windows are expected as soon as it
    // is done. ClientName returns in the captions and as the first field of the messages looked
    // for below.
    site.writeIni("[Network]\nServerName=.\nDebug=Y\nMail Slot=Y\nClientName=DESK7\n");
    // The event manager and the mail slot reader are up before the station starts, so that its
    // first messages already have a receiver.
    test::EventManagerRun manager(EVENTMGR_PROGRAM);
    ASSERT_TRUE(manager.serving());
    ipc::MailslotReader slot;
    ASSERT_TRUE(slot.open("messages"));
    ui::BoxRecorder boxes;
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    ASSERT_NE(w.OutputWindow(), nullptr);
    ASSERT_NE(w.InputWindow(), nullptr);
    ASSERT_NE(w.MailSlotWindow(), nullptr);
    EXPECT_EQ(w.OutputWindow()->window()->windowTitle().toStdString(), "DESK7: Output");
    EXPECT_EQ(w.InputWindow()->window()->windowTitle().toStdString(), "DESK7: Input");
    EXPECT_EQ(w.MailSlotWindow()->window()->windowTitle().toStdString(), "MailSlot: Output");
    EXPECT_EQ(w.OutputWindow()->window()->geometry(), QRect(10, 10, 320, 300));

    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(*w.OutputWindow()).find("[[clientlogon(DESK7`") != std::string::npos; },
                                5000))
        << shown(*w.OutputWindow());
    // There is no wait of its own here: this message must already be in the window when the
    // clientlogon text is seen.
    EXPECT_NE(shown(*w.OutputWindow()).find("[[aa_control(DESK7`"), std::string::npos) << "the reader thread's too";
    // The s suffix keeps the trailing \0 as part of the message; a plain literal would lose it on
    // the way into a std::string.
    manager.sendRaw("pipe0", "[[comment(0000001`1`0`0`0``)]]\0"s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(*w.InputWindow()).find("[[comment(0000001`") != std::string::npos; },
                                5000));

    // The command goes out through a dispatcher the test makes itself, and still shows in the
    // station's mail slot window. Code 17 comes out as unlock, followed by the door's address and
    // the 1.
    IODispatch commands;
    ASSERT_TRUE(commands.SendCommand(17, "Plant@Gate@Front", 1, 0, 0));
    EXPECT_NE(shown(*w.MailSlotWindow()).find("[unlock(Plant@Gate@Front`1`"), std::string::npos)
        << shown(*w.MailSlotWindow());

    // Closing the output window stops its traffic, and nothing goes wrong.
    w.OutputWindow()->window()->close();
    // The station's pointer must be null before the logoff, which sends once more with no output
    // window to show it. The manager receiving clientlogoff proves that sending does not depend on
    // the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.OutputWindow() == nullptr; }, 2000));
    w.command(client::CmLogoffId);
    EXPECT_FALSE(manager.waitFor("got pipe0 [[clientlogoff(").empty());
}

TEST_F(StationTrafficTest, WithoutTheKeysThereAreNoTrafficWindows) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    EXPECT_EQ(w.OutputWindow(), nullptr);
    EXPECT_EQ(w.InputWindow(), nullptr);
    EXPECT_EQ(w.MailSlotWindow(), nullptr);
}

} // namespace
