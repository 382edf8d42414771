// Commands through the server's mailslot and its command message, in this process: the drain
// on the fourth tick, equal texts in one drain, the boxes for texts not understood, "quit",
// and what the dispatch hands on to the parts still to come.
#include "ioserver/commands/command_intake.h"
#include "ioserver/commands/command_parser.h"
#include "ioserver/windows/debug_window.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/app/messages.h"
#include "ioserver/publishing/notices.h"
#include "ioserver/lines/traffic_display.h"
#include "platform/ipc/mailslot.h"
#include "tests/ioserver/windows/recording_window.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>

namespace orvessa::test {
namespace {

constexpr const char *kSlot = R"(\\.\mailslot\messages)";

// A command for nothing ("@A@P" names no network), so that running it shows nothing either.
std::string commandFor(const std::string &point, const std::string &verb = "open") {
    // For "P1" this gives "[open(@A@P1`1`0`0`0`T`)]": the target, then priority 1 and time 0,
    // which means at once.
    return "[" + verb + "(@A@" + point + "`1`0`0`0`T`)]";
}

bool send(const std::string &text) {
    // As IODispatch sends it: the text and its zero byte.
    return ipc::writeMailslot(kSlot, QByteArray(text.c_str(), static_cast<qsizetype>(text.size() + 1)));
}

std::vector<std::string> targets(const std::vector<CommandCall> &calls) {
    std::vector<std::string> out;
    for (const CommandCall &call : calls)
        out.push_back(call.target);
    return out;
}

// Joins the pieces with nothing between them, so a test can compare the whole output as one
// string, while flags_ has one entry for each call and so tells how many pieces there were.
class TrafficText : public TrafficDisplay {
public:
    void AppendTraffic(int lineFlag, std::string_view text) override {
        text_.append(text);
        flags_.push_back(lineFlag);
    }
    // Nothing to let go of here: the test that lends this display takes it back itself.
    void PortClosing() override {}
    std::string text_;
    std::vector<int> flags_;
};

class ServerCommands : public ::testing::Test {
protected:
    ServerCommands() : w(startRecording(rig)) {}
    // Ticks until the next drain has run.
    void drain() {
        // The counter is 0 right after a drain, so the tick comes before the check; a plain while
        // loop would end without ticking. Starting from 0 this makes four ticks.
        do
            rig.tick();
        while (w.TickCounter() != 0);
        QCoreApplication::processEvents();
    }
    void execute(const std::string &text, std::uint64_t wParam = 0) {
        // The mark in wParam chooses how the text is read: 0 for the full form with its backquoted
        // fields, kShortFormMark for the scripting form with a target alone.
        w.PostMessage(WM_COMMAND_TEXT, wParam, text);
        QCoreApplication::processEvents();
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto &box : rig.boxes.boxes)
            out.push_back(box.text + " | " + box.caption);
        return out;
    }

    // Declared before w, which the constructor gets by starting this rig.
    ServerRig rig;
    RecordingServerWindow &w;
};

TEST_F(ServerCommands, TheMailslotIsDrainedOnTheFourthTickAndEqualTextsInOneDrainRunOnce) {
    ASSERT_TRUE(w.Intake()->MailslotOpen());
    TrafficText traffic;
    w.SetProgramTraffic(&traffic);
    // Brings the counter to 0, so that the three ticks below are known to fall short of a drain.
    while (w.TickCounter() != 0)
        rig.tick();
    // Four texts, of which the second equals the one before it. The last P1 follows P2 and
    // therefore runs.
    for (const char *point : {"P1", "P1", "P2", "P1"})
        ASSERT_TRUE(send(commandFor(point)));
    rig.tick(3);
    EXPECT_TRUE(w.dispatched.empty()) << "nothing before the fourth tick";
    rig.tick();
    EXPECT_EQ(targets(w.dispatched), (std::vector<std::string>{"@A@P1", "@A@P2", "@A@P1"}))
        << "only a text equal to the one before it in the drain is dropped";
    EXPECT_EQ(traffic.text_, "Mail Slot - " + commandFor("P1") + "\rMail Slot - " + commandFor("P2") +
                                 "\rMail Slot - " + commandFor("P1") + "\r");
    // The dropped text leaves no traffic: 3 lines of 3 pieces make 9 calls, where four lines would
    // have made 12.
    EXPECT_EQ(std::count(traffic.flags_.begin(), traffic.flags_.end(), 1), 9) << "three lines of three pieces";

    w.forget();
    ASSERT_TRUE(send(commandFor("P1")));
    drain();
    EXPECT_EQ(targets(w.dispatched), std::vector<std::string>{"@A@P1"}) << "the next drain runs it again";
    // The display is a local of this test, so the window must give it up before the test returns.
    w.SetProgramTraffic(nullptr);
}

TEST(ServerCommandTraffic, ThePortTrafficWindowOpenedFromTheFrameShowsTheCommandsTaken) {
    ServerRig rig({}, "[Ports]\nCOM1=/nonexistent/a\n");
    ServerRig::addComPort("COM1", "Serial");
    IOServerWindow &w = startRecording(rig);
    // The port's window sits inside an MDI subwindow, and it is that parent which the area can
    // activate.
    auto *sub = qobject_cast<QMdiSubWindow *>(w.FindPortWindow("COM1")->parentWidget());
    ASSERT_NE(sub, nullptr);
    // The menu command names no port, so COM1's window is made the active one before it is given.
    w.mdiArea()->setActiveSubWindow(sub);
    w.command(IOServerWindow::CM_DISPLAY_WINDOW);
    auto *traffic = dynamic_cast<IODebugWindow *>(w.FindPortWindow("COM1")->port().trafficWindow());
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(w.ProgramTraffic(), traffic);
    ASSERT_TRUE(send(commandFor("P1")));
    // Any four ticks in a row hold one drain, whatever the counter stands at.
    rig.tick(4);
    // The text ends in a newline here, where the raw traffic in the test above has a carriage
    // return.
    EXPECT_NE(traffic->toPlainText().toStdString().find("Mail Slot - " + commandFor("P1") + "\n"), std::string::npos)
        << traffic->toPlainText().toStdString();
    traffic->window()->close();
    // Closing is finished from the event loop, so the pointer is waited for and not checked at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ProgramTraffic() == nullptr; }, 2000)) << "let go once closed";
}

TEST_F(ServerCommands, ADrainTakesAtMostItsShareAndTheRestWaitsForTheNext) {
    while (w.TickCounter() != 0)
        rig.tick();
    // Fifty more than one drain takes, so the second drain has just those fifty left. Each text
    // has its own number, as equal neighbours would be dropped and spoil the count.
    const int count = CommandIntake::kMaxMessagesPerDrain + 50;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(send(commandFor("P" + std::to_string(i)))) << i;
    drain();
    EXPECT_EQ(w.dispatched.size(), static_cast<std::size_t>(CommandIntake::kMaxMessagesPerDrain))
        << "a flood does not hold the clock";
    drain();
    // Fatal on a wrong count, because the loop below indexes the list up to count.
    ASSERT_EQ(w.dispatched.size(), static_cast<std::size_t>(count)) << "and nothing is lost";
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(w.dispatched[static_cast<std::size_t>(i)].target, "@A@P" + std::to_string(i)) << "in order";
}

TEST_F(ServerCommands, QuitClosesTheServer) {
    ASSERT_TRUE(send("[quit(`0`0`0`0`')]"));
    drain();
    // The window closes through events that come after the drain, so they are given time to run.
    rig.settle();
    EXPECT_FALSE(w.isVisible());
}

// The DDE calls wait in event loops of their own; a server closed before must leave them working.
TEST_F(ServerCommands, AfterTheServerQuitAnEventLoopStillWaitsForItsTimer) {
    ASSERT_TRUE(send("[quit(`0`0`0`0`')]"));
    drain();
    rig.settle();
    ASSERT_FALSE(w.isVisible());
    // The server is taken down completely before the loop below is tried; w must not be used from
    // here on.
    rig.stop();

    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    // exec() gives 0 when quit() ended the loop and -1 when it could not run, so a lasting quit in
    // the application would show here.
    EXPECT_EQ(loop.exec(), 0) << "the loop ran";
    // Ten milliseconds of slack for a timer that fires a little early; a loop that returned at
    // once would stay far below 90.
    EXPECT_GE(clock.elapsed(), 90);
}

TEST_F(ServerCommands, TextsNotUnderstoodGetTheirBoxAndRunNothing) {
    // Well formed but for a target of 96 letters, which is too long in either form; it is refused
    // whole and not cut.
    const std::string longTarget = "[open(" + std::string(96, 'D') + "`1`0`0`0`T`)]";
    execute("garbage");
    execute(longTarget);
    execute("[open(" + std::string(96, 'D') + ")]", kShortFormMark);
    execute("junk", kShortFormMark);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "Cannot understand DDE Command | garbage",
                              "Cannot understand DDE Command | " + longTarget,
                              "Cannot understand Scripting Command | [open(" + std::string(96, 'D') + ")]",
                              "Cannot understand Scripting Command | junk",
                          }));
    EXPECT_TRUE(w.dispatched.empty());
    EXPECT_TRUE(w.queued.empty());

    // From here on the texts have a proper form. An unknown verb is passed over without a box,
    // unlike a text that cannot be read at all.
    rig.boxes.boxes.clear();
    execute("[UNLOCK(@A@P`1`0`0`0`T`)]");
    execute("[frob(x)]", kShortFormMark);
    execute("[open(@A@P)]", kShortFormMark);
    EXPECT_TRUE(rig.boxes.boxes.empty());
    EXPECT_EQ(targets(w.dispatched), std::vector<std::string>{"@A@P"}) << "only the known verb runs";
}

TEST_F(ServerCommands, WhileABoxForOutsideInputIsOpenMoreAreOnlyLogged) {
    // Each box deletes itself when closed, which turns its QPointer null; the wait further down
    // relies on that.
    std::vector<QPointer<QMessageBox>> shown;
    w.Notices().SetShower([&](QWidget *parent, const std::string &text, const std::string &caption, unsigned) {
        auto *box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(caption),
                                    QString::fromStdString(text), QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Not modal, so that execute() returns while the box is still open and the next text meets
        // it there.
        box->setModal(false);
        box->show();
        shown.push_back(box);
        return box;
    });
    testing::internal::CaptureStderr();
    // Every text differs by its number, so the boxes are held back by their kind and not by equal
    // wording. The line break in each must come out as the two characters \n, or the rest would
    // pass for a log line of its own.
    for (int i = 0; i < 20; ++i)
        execute("garbage " + std::to_string(i) + "\nIOServer: forged line");
    // A different complaint, so it gets a box although the first is open; the second command of
    // this kind gets none. That makes two boxes from 22 texts.
    execute("[open(NoSuchNetwork@A@P`1`0`0`0`T`)]");
    execute("[open(NoSuchNetwork@A@Q`1`0`0`0`T`)]");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(shown.size(), 2u) << "one box of each kind\n" << log;
    EXPECT_EQ(shown[0]->text().toStdString(), "Cannot understand DDE Command");
    EXPECT_EQ(shown[0]->windowTitle().toStdString(), "garbage 0\\nIOServer: forged line") << "on one line";
    EXPECT_EQ(shown[1]->text().toStdString(), "Connect Message Sent To Invalid Network");
    EXPECT_EQ(shown[1]->windowTitle().toStdString(), "IOServer Error");
    EXPECT_NE(log.find("[garbage 19\\nIOServer: forged line] Cannot understand DDE Command (repeated"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("\nIOServer: forged line"), std::string::npos) << "no line forged into the log";
    shown[0]->close();
    // The box is deleted from the event loop, some time after close() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown[0].isNull(); }));
    execute("garbage again");
    EXPECT_EQ(shown.size(), 3u) << "once closed, the box shows again";
}

TEST_F(ServerCommands, ModulesSetTimeAndEmptyTargetsGoWhereTheyBelong) {
    ServerRig::addNetwork("Plant", "COM8");
    ServerRig::addNetwork("Yard", "COM9");
    execute("[module(Hall`1`0`0`0`Guard`card 7)]");
    execute("[killmodule(x`1`0`0`0`Guard`)]");
    execute("[killmodule(x`1`0`0`0`')]");
    execute("[killmodule(`1`0`0`0`Guard`)]"); // an empty target ends the reading: no name
    EXPECT_EQ(w.modules, (std::vector<std::string>{"start Guard card 7 Hall", "kill Guard", "kill '", "kill "}))
        << "the writer's apostrophe is a module name too";

    // Read before the command goes out, which makes it the lower bound for the time the server
    // puts in.
    const timedate::Seconds now = timedate().GetSeconds();
    // All its fields are 0, yet the dispatched messages carry priority 1 and the current time:
    // both are set by the server and not taken from the text.
    execute("[settime(`0`0`0`0`')]");
    ASSERT_EQ(targets(w.dispatched), (std::vector<std::string>{"Plant", "Yard"})) << "every network";
    for (const CommandCall &call : w.dispatched) {
        EXPECT_EQ(call.message.code, 50) << call.target;
        EXPECT_EQ(call.message.priority, 1) << call.target;
        EXPECT_GE(call.message.time, now) << call.target;
        EXPECT_LE(call.message.time, now + 2) << call.target;
        EXPECT_EQ(call.message.number, 0) << call.target;
    }
    EXPECT_TRUE(w.queued.empty()) << "neither network has a port here";
    // One box for each of the two networks, since COM8 and COM9 are not among the ports.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>(2, "Connect Message Sent To Invalid Com Port | IOServer Error")));

    w.forget();
    rig.boxes.boxes.clear();
    execute("[open(`1`0`0`0`T`)]");
    // The group form is tried too: with no group named, it must not fall back on members of every
    // group.
    execute("[group(open(`1`0`0`0`T`))]");
    execute("[update(`1`0`0`0`T`)]");
    EXPECT_TRUE(w.dispatched.empty()) << "a command without a target does nothing";
    EXPECT_TRUE(w.queued.empty());
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

} // namespace
} // namespace orvessa::test
