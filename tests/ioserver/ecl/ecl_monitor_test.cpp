// The module monitor in a running server window, over real module files and table "script":
// one monitor however often the menu asks, the trace list following a pass line by line, the
// timers and counters, terminate and suspend with their limits, and the settings written when
// it closes.
#include "tests/ioserver/ecl/ecl_fixture.h"
#include "ioserver/ecl/ecl_monitor.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/up_down.h"

#include <QCheckBox>
#include <QLabel>

namespace orvessa::test {
namespace {

using M = ScriptMonitoring;

// Rows without text come out as "" and keep their place, so a row's index can be compared with a
// line number in the trace test.
std::vector<std::string> listLines(const ui::ListBox &list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetString(i).toStdString());
    return out;
}

// Drives the monitor through the window's menu command and the monitor's own notifications instead
// of calling its handlers. Modules move only when a test calls StepModules(), so each test decides
// what has run before it looks at a list or label.
class ModuleMonitor : public EclSite {
protected:
    // The delay of 0 is the value that the last test expects TraceDelay() to read at the first
    // opening.
    ModuleMonitor() : EclSite("Debug=1\nScript Delay=0") {}
    // A failed ASSERT can leave a test with its monitor still open, and Current() is shared by all
    // tests of the program. This destructor runs before that of EclSite, so the monitor closes
    // while the fixture's window still exists.
    ~ModuleMonitor() override {
        if (M *monitor = M::Current())
            monitor->Close();
    }
    // Asking again while a monitor is open gives the same one back. The reference is good until
    // that monitor closes; after ID_CLOSE a test has to call open() again.
    M &open() {
        window->command(IOServerWindow::CM_EVENT_CONTROL);
        M *monitor = M::Current();
        EXPECT_NE(monitor, nullptr);
        return *monitor;
    }
    // A module started and stepped into its loop.
    Script &running(const std::string &name, const std::vector<std::string> &lines) {
        // The callers put "resident" into the startup section, so that the module outlives its
        // startup pass and is in Loop when this returns. StepModules() moves every started module,
        // so those started earlier run two more passes.
        addModule(name, crlf(lines));
        Script *module = modules().Start(name);
        EXPECT_NE(module, nullptr) << name;
        window->StepModules(); // the file
        window->StepModules(); // the startup section
        return *module;
    }
    // Sets the selection and then sends the notification that tells the monitor about it. A failed
    // ASSERT_GE leaves only this helper; the calling test goes on.
    static void select(M &monitor, const std::string &name) {
        const int at = monitor.Modules().FindExactString(QString::fromStdString(name));
        ASSERT_GE(at, 0) << name;
        monitor.Modules().SetSelIndex(at);
        monitor.notify(M::ID_MODULES, ui::Notify::SelectionChanged);
    }
    // A click toggles the box, so this turns tracing on only when it was off before.
    static void traceOn(M &monitor) { monitor.control<QCheckBox>(M::ID_TRACE_ON)->click(); }
    static void press(M &monitor, int id) { monitor.notify(id, ui::Notify::Clicked); }
};

TEST_F(ModuleMonitor, TheMenuTwiceOpensOneMonitorThatListsTheModules) {
    running("alpha", {":startup", "resident"});
    running("beta", {":startup", "resident"});
    M &first = open();
    window->command(IOServerWindow::CM_EVENT_CONTROL);
    EXPECT_EQ(M::Current(), &first);
    int shownMonitors = 0;
    // Counts visible monitors, so that a hidden one still owned by the window would not matter.
    for (M *monitor : window->findChildren<M *>())
        shownMonitors += monitor->isVisible() ? 1 : 0;
    EXPECT_EQ(shownMonitors, 1);
    EXPECT_EQ(first.windowTitle().toStdString(), "Event Control Language");
    EXPECT_EQ(listLines(first.Modules()), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(first.control<ui::UpDown>(M::ID_DELAY)->maximum(), M::kMaxDelay);
    EXPECT_EQ(first.control<ui::UpDown>(M::ID_DELAY)->singleStep(), M::kDelayStep);

    // The monitor stays open and is not asked again: starting and stepping the module has to
    // update its list.
    running("gamma", {":startup", "resident"});
    EXPECT_EQ(listLines(first.Modules()), (std::vector<std::string>{"alpha", "beta", "gamma"}))
        << "a new module refreshes the list";
}

TEST_F(ModuleMonitor, OneTracedPassPutsEachLineAtItsNumberAndCommentsStayEmpty) {
    std::vector<std::string> lines = {":startup", "resident", "; counting", "incrementcounter 1"};
    // Four lines are there already. Sizes 4 to 18 add fifteen more, "incrementcounter 3" at even
    // sizes and a note at odd ones, and the closing comment makes 20.
    while (lines.size() < 19)
        lines.push_back(lines.size() % 2 ? "\\ a note" : "incrementcounter 3");
    lines.push_back("// the end");
    ASSERT_EQ(lines.size(), 20u);
    addModule("twenty", crlf(lines));
    ASSERT_NE(modules().Start("twenty"), nullptr);
    window->StepModules(); // the file is read; the startup pass is next
    M &monitor = open();
    // Tracing and selection come between the tick that reads the file and the tick that runs it.
    // One step later the startup pass would be over and its lines untraced.
    traceOn(monitor);
    select(monitor, "twenty");
    EXPECT_EQ(listLines(monitor.TraceList()), std::vector<std::string>(21, "")) << "the line count and one more";

    window->StepModules();
    const std::vector<std::string> traced = listLines(monitor.TraceList());
    ASSERT_EQ(traced.size(), 21u);
    // Row i stands for line i + 1. Headers and keywords appear as written, while a line beginning
    // with ";", "\" or "/" leaves its row empty instead of moving the rows below up. The 21st row
    // has no line and stays empty.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool comment = lines[i][0] == ';' || lines[i][0] == '\\' || lines[i][0] == '/';
        EXPECT_EQ(traced[i], comment ? "" : lines[i]) << "line " << i + 1;
    }
    EXPECT_EQ(traced[20], "");
    EXPECT_EQ(monitor.control<QLabel>(M::ID_FILE)->text().toStdString(), "twenty.ecl");
    // The label shows the state in which the traced pass ran, not the one that follows it.
    EXPECT_EQ(monitor.control<QLabel>(M::ID_STATE)->text().toStdString(), "Initialize");
}

TEST_F(ModuleMonitor, TimersKeepTheirOwnLinesAndCountersShowWhenNotZero) {
    Script &module = running("clock", {":startup", "resident", ":loop", "incrementcounter 12"});
    M &monitor = open();
    select(monitor, "clock");
    // Timer 10 has to come first: a search for a line beginning with "1" would then find "10" and
    // overwrite it. The blanks after the number in the checks below tell the two apart.
    module.MakeTimer(10).Start(60000);
    window->StepModules();
    module.MakeTimer(1).Start(30000);
    window->StepModules();
    const std::vector<std::string> timers = listLines(monitor.Timers());
    ASSERT_EQ(timers.size(), 2u) << "timer 1 is not taken for timer 10's line";
    EXPECT_TRUE(timers[0].starts_with("10  ")) << timers[0];
    EXPECT_TRUE(timers[1].starts_with("1  ")) << timers[1];
    // The loop adds to counter 12 in each of the two steps above. The other counters are still 0
    // and get no line.
    const std::vector<std::string> counters = listLines(monitor.Counters());
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_TRUE(counters[0].starts_with("12  ")) << counters[0];
    EXPECT_EQ(monitor.control<QLabel>(M::ID_STATE)->text().toStdString(), "Loop");
}

TEST_F(ModuleMonitor, TerminateAsksAndOnlyYesTakesTheModuleOut) {
    running("victim", {":startup", "resident"});
    M &monitor = open();
    select(monitor, "victim");
    // The answer is queued before the button is pressed, since the question is asked and answered
    // within press().
    rig.boxes.answers.push_back(ui::AnswerNo);
    press(monitor, M::ID_TERMINATE);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Warning | Are you sure you want to terminate this Module?"});
    EXPECT_EQ(listed(), std::vector<std::string>{"victim:Loop"}) << "No changes nothing";

    rig.boxes.answers.push_back(ui::AnswerYes);
    press(monitor, M::ID_TERMINATE);
    // boxes() hands out what came since the last call, so the size of 1 is the second question
    // alone.
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(monitor.Modules().GetCount(), 0) << "the list is refreshed";
    // Terminating also resets the "Resident" column of the module's row, and the state label is
    // cleared as no module is selected any more.
    EXPECT_EQ(resident("victim"), "N");
    EXPECT_EQ(monitor.control<QLabel>(M::ID_STATE)->text().toStdString(), "");
}

TEST_F(ModuleMonitor, AOneCharacterNameIsNeitherTerminatedNorSuspended) {
    running("x", {":startup", "resident"});
    M &monitor = open();
    select(monitor, "x");
    // The name is selected like any other, yet both buttons pass it over. No answer is queued
    // because the question must not come up at all.
    press(monitor, M::ID_TERMINATE);
    press(monitor, M::ID_SUSPEND);
    EXPECT_TRUE(boxes().empty()) << "not even asked";
    EXPECT_EQ(listed(), std::vector<std::string>{"x:Loop"});
    EXPECT_FALSE(modules().At(0).Suspended());
}

TEST_F(ModuleMonitor, ASuspendedModuleStaysSuspendedAfterTheMonitorCloses) {
    Script &module = running("sleeper", {":startup", "resident", ":loop", "incrementcounter 1"});
    M &monitor = open();
    select(monitor, "sleeper");
    press(monitor, M::ID_SUSPEND);
    ASSERT_TRUE(module.Suspended());
    // The label changes with a step, not with the button: the tick that passes over the module is
    // what brings "Suspended" up.
    window->StepModules();
    EXPECT_EQ(monitor.control<QLabel>(M::ID_STATE)->text().toStdString(), "Suspended");
    press(monitor, M::ID_CLOSE);
    EXPECT_EQ(M::Current(), nullptr);
    // Taken after closing, so that the two steps below would show up as a higher count if closing
    // had resumed the module.
    const int counted = module.Counter(1);
    window->StepModules();
    window->StepModules();
    EXPECT_TRUE(module.Suspended());
    EXPECT_EQ(module.Counter(1), counted) << "a suspended module runs no steps";
    EXPECT_FALSE(module.Trace()) << "closing takes every trace flag off";

    M &again = open();
    select(again, "sleeper");
    // The same button suspends and resumes. The new monitor has no selection from the old one, so
    // the module is selected again first.
    press(again, M::ID_SUSPEND);
    window->StepModules();
    EXPECT_GT(module.Counter(1), counted) << "resumed";
}

TEST_F(ModuleMonitor, ClosingWritesTheDelayAndTheTraceSwitchForTheNextOpening) {
    M &monitor = open();
    EXPECT_EQ(monitor.TraceDelay(), 0) << "read from \"Script Delay\"";
    traceOn(monitor);
    monitor.control<ui::UpDown>(M::ID_DELAY)->setValue(25);
    EXPECT_EQ(monitor.TraceDelay(), 25) << "the up-down's position";
    // 5000 is out of range and is cut to kMaxDelay, not refused: the position before it was 25.
    monitor.control<ui::UpDown>(M::ID_DELAY)->setValue(5000);
    EXPECT_EQ(monitor.TraceDelay(), M::kMaxDelay) << "kept within its range";
    monitor.control<ui::UpDown>(M::ID_DELAY)->setValue(0);
    press(monitor, M::ID_CLOSE);
    EXPECT_EQ(ini::profileString("IOServer", "Script Delay", "?"), "0");
    // "?" is the fallback for a key that is not there, so "1" proves that closing wrote the
    // switch.
    EXPECT_EQ(ini::profileString("IOServer", "Script Trace On", "?"), "1");

    M &again = open();
    EXPECT_TRUE(again.TraceOn());
    EXPECT_TRUE(again.control<QCheckBox>(M::ID_TRACE_ON)->isChecked());
    // The box came back checked from the settings, so one click turns tracing off, and closing
    // then writes "0".
    again.control<QCheckBox>(M::ID_TRACE_ON)->click();
    press(again, M::ID_CLOSE);
    EXPECT_EQ(ini::profileString("IOServer", "Script Trace On", "?"), "0");
}

} // namespace
} // namespace orvessa::test
