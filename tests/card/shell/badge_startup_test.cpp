// The badge designer's start-up with the first operator, against the real designer program
// (already running, or started by the card program): what the card program sends it, the box
// each setup fault gives, the commands held back meanwhile, and the designer closed at exit.
#include "tests/card/shell/card_window_fixture.h"

#include "card/badge/badging.h"
#include "custlib/program_window.h"
#include "platform/ipc/window_registry.h"
#include "platform/ui/test_hooks.h"

#include <QProcess>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Runs the card program against a real designer process and checks what passes between them from
// logon to exit. prepare() writes the ini file and, if asked, starts the designer; startLoggedOn()
// then sets off the start-up, and waitForEnd() waits until it reaches state 6. What the designer
// received is read back from its trace file, while message boxes are caught by a recorder or a
// hook. prepare() has to come before the logon, since both programs depend on the ini text.
constexpr const char *kMaster = "Velcor Access Badge[Master Mode]";

// The designer shows its mode in its window title, so "Demo" gives "Velcor Access Badge[Demo
// Mode]". The tests find the window and tell its mode by this text.
std::string titleOf(const std::string &mode) { return "Velcor Access Badge[" + mode + " Mode]"; }

bool windowThere(const std::string &title) { return ipc::findWindow("", title).has_value(); }

} // namespace

class BadgeStartupTest : public CardWindowTest {
protected:
    // The defaults describe a start-up that works: a Master designer already running, with both
    // paths set. A test changes just the fields its case is about.
    struct Setup {
        std::string mode = "Master";  // [Badge Designer] Mode
        // When empty, the key is left out of the ini file.
        std::string afterDdeMode;     // [Badge Designer] After DDEMODE
        bool running = true;          // started by the test before the card program
        // prepare() replaces "designer" with the path of the built designer; an empty text leaves
        // the Cresmark key out.
        std::string cresmark = "designer"; // "designer", "" or a path
        bool badgePath = true;
        // Written as BadgeLoading, the period of the start-up timer in milliseconds.
        int loadingMs = 100;
    };

    // Closes by window title first, because a designer started by the card program is not the
    // process in designer_. The four modes are tried since the title can change during a test.
    void TearDown() override {
        for (const char *mode : {"Demo", "Browse", "Server", "Master"})
            if (const auto w = ipc::findWindow("", titleOf(mode)))
                ipc::postWindowMessage(*w, {CloseMessage, 0, 0});
        // True when the test started the designer itself and it has not yet ended.
        if (designer_.state() != QProcess::NotRunning) {
            designer_.terminate();
            designer_.waitForFinished(5000);
        }
        CardWindowTest::TearDown();
    }

    std::filesystem::path layout() const { return site.root() / "badges" / "velcor.idc"; }
    std::filesystem::path trace() const { return site.root() / "trace.txt"; }
    // Has to match the traced text exactly, as the tests compare whole strings.
    std::string openCommand() const { return "[OPEN " + layout().string() + "]"; }

    void prepare(const Setup &s) {
        // Makes the folder for the layout, not the layout file itself.
        std::filesystem::create_directories(layout().parent_path());
        std::string cresmark = s.cresmark == "designer" ? std::string(BADGE_DESIGNER) : s.cresmark;
        // Empty settings are left out instead of being written blank, so the "blank or not in the
        // ini file" cases run with the key absent.
        writeIni("[Badge]\nExists=Y\nEnabled=Y\nBadgeLoading=" + std::to_string(s.loadingMs) + "\n" +
                 (s.badgePath ? "BadgePath=" + layout().string() + "\n" : std::string()) +
                 (cresmark.empty() ? std::string() : "Cresmark=" + cresmark + "\n") +
                 "[Badge Designer]\nTrace File=" + trace().string() + "\nMode=" + s.mode + "\n" +
                 (s.afterDdeMode.empty() ? std::string() : "After DDEMODE=" + s.afterDdeMode + "\n"));
        if (s.running) {
            designer_.setProcessChannelMode(QProcess::ForwardedChannels);
            designer_.start(QStringLiteral(BADGE_DESIGNER), {});
            ASSERT_TRUE(designer_.waitForStarted());
            // Waits for the window and not merely the process, because the designer is found by
            // its title. The logon must not come before that title exists.
            ASSERT_TRUE(waitFor([&] { return windowThere(titleOf(s.mode)); }, 20000)) << s.mode;
        }
    }

    // Waits until the start-up has ended.
    bool waitForEnd(CardDataWindow &w, int ms = 30000) {
        return waitFor(
            [&] {
                // State 6 alone is not enough: the menus come back with the busy flag, and a
                // running timer would mean another tick is due.
                return w.BadgeStartupState() == 6 && !w.BadgingBusy() && !w.timerRunning(CardDataWindow::kBadgeTimerId);
            },
            ms);
    }

    std::vector<std::string> traceLines() const {
        std::vector<std::string> lines;
        const std::string text = readFile(trace());
        // Takes a line only once its newline is there, so one the designer is still writing is
        // left out: "a\nb" gives just "a".
        for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
            lines.push_back(text.substr(at, nl - at));
        return lines;
    }
    // The texts of the executes the designer received.
    std::vector<std::string> executes() const {
        std::vector<std::string> out;
        // The prefix is 9 characters long, and the text runs from there to the closing quote,
        // colon and space. A line beginning execute "[DDEMODE ON]": gives [DDEMODE ON], 12
        // characters from position 9.
        for (const std::string &line : traceLines())
            if (line.rfind("execute \"", 0) == 0)
                out.push_back(line.substr(9, line.find("\": ", 9) - 9));
        return out;
    }
    bool traced(const std::string &line) const {
        const auto lines = traceLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The designer the test starts. It stays NotRunning when the card program does the starting.
    QProcess designer_;
};

namespace {

struct StartupCase {
    const char *name;
    const char *mode;
    const char *after;
    bool running;
    const char *cresmark; // "designer", "" or "not a program"
    bool badgePath;
    const char *box;     // empty: none
    const char *caption;
    bool open, ddeMode;  // "[OPEN ...]" and "[DDEMODE ON]" sent
};

class BadgeStartupCases : public BadgeStartupTest, public ::testing::WithParamInterface<StartupCase> {};

} // namespace

// One start-up for each row of the table below, checking the box, the executes sent and the state
// of the window afterwards.
TEST_P(BadgeStartupCases, SendsWhatTheDesignerNeedsAndSaysWhatIsWrong) {
    const StartupCase &c = GetParam();
    Setup s;
    s.mode = c.mode;
    s.afterDdeMode = c.after;
    s.running = c.running;
    // A file that exists but cannot be run, so that the path is present and the start itself
    // fails.
    const std::string notAProgram = (site.root() / "cresmark.txt").string();
    writeFile(notAProgram, "not a program\n");
    s.cresmark = std::string(c.cresmark) == "not a program" ? notAProgram : c.cresmark;
    s.badgePath = c.badgePath;
    // A designer that still has to be started gets longer ticks. With the limit of 40 ticks in one
    // state, 500 ms allows 20 seconds and 100 ms allows 4.
    s.loadingMs = c.running ? 100 : 500;
    prepare(s);
    ui::BoxRecorder boxes;
    // No ends the start-up at this box. A Yes would carry on to the "not responding" box, which
    // NeverGetsOnTest covers.
    boxes.answers.push_back(ui::AnswerNo); // "Continue?" No
    CardDataWindow &w = startLoggedOn("ADMIN");
    ASSERT_TRUE(waitForEnd(w)) << c.name << ": state " << w.BadgeStartupState();
    if (*c.box) {
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes.boxes[0].text, c.box) << c.name;
        EXPECT_EQ(boxes.boxes[0].caption, c.caption) << c.name;
    } else {
        // The streamed text is evaluated only when the check fails, and then boxes[0] exists.
        EXPECT_TRUE(boxes.boxes.empty()) << c.name << ": " << boxes.boxes[0].text;
    }
    std::vector<std::string> sent;
    if (c.open)
        sent.push_back(openCommand());
    if (c.ddeMode)
        sent.push_back("[DDEMODE ON]");
    // Compares the whole list, so an extra, repeated or misplaced execute fails too.
    EXPECT_EQ(executes(), sent) << c.name;
    EXPECT_FALSE(w.timerRunning(CardDataWindow::kBadgeTimerId)) << c.name;
    EXPECT_EQ(popups(), "1111") << c.name << ": the menus are back";
    EXPECT_EQ(enabledCommands().size(), 10u) << c.name;
    EXPECT_EQ(caption(), "Access Control - USER: ADMIN") << c.name;
    if (c.open) {
        EXPECT_FALSE(w.Badging()->Conversation()->IsConnected()) << c.name << ": the finish lets go of the designer";
    }
}

// A Server designer needs no DDEMODE, while Master and Browse get it. Demo stops after the OPEN,
// and the three setup faults send nothing. The last argument turns the row's name into the test's
// name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Designers, BadgeStartupCases,
    ::testing::Values(
        StartupCase{"MasterRunning", "Master", "", true, "designer", true, "", "", true, true},
        StartupCase{"MasterStarted", "Master", "", false, "designer", true, "", "", true, true},
        StartupCase{"Server", "Server", "", true, "designer", true, "", "", true, false},
        StartupCase{"Demo", "Demo", "", true, "designer", true,
                    "Cannot fully run Velcor Access Badge without hardware.", "Hardware missing", true, false},
        StartupCase{"BrowseTurningServer", "Browse", "Server", true, "designer", true, "", "", true, true},
        StartupCase{"BrowseTurningDemo", "Browse", "Demo", true, "designer", true, "Error in Velcor Badge Setup.",
                    "Badging Error", true, true},
        StartupCase{"CresmarkBlank", "Master", "", false, "", true,
                    "The path to Cresmark is blank or not in the ini file.", "Setup missing", false, false},
        StartupCase{"CresmarkNotAProgram", "Master", "", false, "not a program", true,
                    "Error Loading Cresmark. Continue?", "Error", false, false},
        StartupCase{"BadgePathBlank", "Master", "", true, "designer", false,
                    "BadgePath is blank or not in the ini file.", "Setup missing", false, false}),
    [](const ::testing::TestParamInfo<StartupCase> &info) { return std::string(info.param.name); });

TEST_F(BadgeStartupTest, TheFoundDesignerIsMinimisedAndClosedAtExitAndASecondOperatorStartsNothing) {
    Setup s;
    // A slow tick leaves the start-up still under way for the checks made straight after the
    // logon.
    s.loadingMs = 500;
    prepare(s);
    CardDataWindow &w = startLoggedOn("ADMIN");
    EXPECT_EQ(w.BadgeTimerPeriod(), 500) << "[Badge] BadgeLoading";
    EXPECT_TRUE(w.BadgingBusy());
    EXPECT_EQ(popups(), "0000") << "held back while it starts";
    EXPECT_TRUE(enabledCommands().empty());
    ASSERT_TRUE(waitForEnd(w));
    // Polled, because the designer writes its trace in its own time.
    EXPECT_TRUE(waitFor([&] { return traced("main window minimised"); }, 5000));
    EXPECT_EQ(w.Badging()->DesignerMode(), TBadging::ModeMaster);

    w.EvOperatorChanged(std::string("ADMIN"));
    EXPECT_EQ(w.BadgeStartupState(), 6);
    EXPECT_FALSE(w.timerRunning(CardDataWindow::kBadgeTimerId)) << "a later operator starts nothing";

    frame()->close();
    // This designer was started by the test, so its end shows that the card program also closes
    // one it merely found.
    EXPECT_TRUE(designer_.waitForFinished(10000)) << "the designer ends with the card program";
    EXPECT_EQ(designer_.exitCode(), 0);
    EXPECT_FALSE(windowThere(kMaster));
}

TEST_F(BadgeStartupTest, ATickWhileABoxIsOpenReturnsAtOnceAndTheCommandsStayHeldUntilTheEnd) {
    Setup s;
    s.mode = "Demo";
    prepare(s);
    // Filled when startLoggedOn() returns. The hook uses it, so the box has to come from a later
    // tick, inside waitForEnd().
    CardDataWindow *w = nullptr;
    int stateInBox = -1;
    std::size_t executesInBox = 0;
    std::string popupsInBox;
    bool busyInBox = false;
    const auto previous = ui::setMessageBoxHook([&](const ui::BoxRequest &) {
        stateInBox = w->BadgeStartupState();
        busyInBox = w->BadgingBusy();
        popupsInBox = popups();
        w->BadgeStartupStep(); // a tick that comes while the box is open
        // Counted after the nested step: still the one OPEN, so that step sent nothing.
        executesInBox = executes().size();
        return ui::AnswerOk;
    });
    w = &startLoggedOn("ADMIN");
    ASSERT_TRUE(waitForEnd(*w));
    // The hook refers to this test's local variables, so the former one is put back before they
    // go.
    ui::setMessageBoxHook(previous);
    EXPECT_EQ(stateInBox, 4) << "the box of the DDE-mode step";
    EXPECT_TRUE(busyInBox);
    EXPECT_EQ(popupsInBox, "0000");
    EXPECT_EQ(executesInBox, 1u) << "the tick sent nothing";
    EXPECT_EQ(executes(), std::vector<std::string>{openCommand()});
    EXPECT_EQ(popups(), "1111");
}

// The designer that never gets on: after 40 ticks of one state the start-up gives up and the
// menus come back.
class NeverGetsOnTest : public BadgeStartupTest {
protected:
    // firstAnswer goes to the first box that appears; ddeModes is the least number of "[DDEMODE
    // ON]" executes expected.
    void expectGivenUp(const Setup &setup, ui::BoxAnswer firstAnswer, std::size_t ddeModes) {
        prepare(setup);
        ui::BoxRecorder boxes;
        boxes.answers.push_back(firstAnswer);
        CardDataWindow &w = startLoggedOn("ADMIN");
        ASSERT_TRUE(waitForEnd(w));
        ASSERT_FALSE(boxes.boxes.empty());
        // Looks at the last box, since "Continue?" may have come before it.
        EXPECT_EQ(boxes.boxes.back().text, "Velcor Access Badge is not responding.");
        EXPECT_EQ(boxes.boxes.back().caption, "Badging Error");
        const auto sent = executes();
        EXPECT_GE(static_cast<std::size_t>(std::count(sent.begin(), sent.end(), "[DDEMODE ON]")), ddeModes);
        EXPECT_EQ(popups(), "1111");
        EXPECT_EQ(enabledCommands().size(), 10u);
        EXPECT_FALSE(w.timerRunning(CardDataWindow::kBadgeTimerId));
        EXPECT_EQ(caption(), "Access Control - USER: ADMIN");
    }
};

// Yes goes on without a designer, so the start-up waits in vain: 40 ticks of 50 ms, about 2
// seconds. Nobody receives a DDEMODE, hence the 0.
TEST_F(NeverGetsOnTest, ADesignerThatCannotStartAndYesGivesUp) {
    const std::string notAProgram = (site.root() / "cresmark.txt").string();
    writeFile(notAProgram, "not a program\n");
    Setup never;
    never.running = false;
    never.cresmark = notAProgram;
    never.loadingMs = 50;
    expectGivenUp(never, ui::AnswerYes, 0);
}

// The designer answers DDEMODE by staying in Browse, so the execute is sent again on each tick
// until the limit, at least 40 times.
TEST_F(NeverGetsOnTest, ADesignerThatStaysInBrowseGivesUp) {
    Setup browse;
    browse.mode = "Browse";
    browse.afterDdeMode = "Browse";
    browse.loadingMs = 50;
    expectGivenUp(browse, ui::AnswerOk, 40);
}
