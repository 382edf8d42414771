// The keywords that act, in a running server: panel commands through its dispatch (never
// queued), counters and timers on its tick count, serial outputs on pseudo-terminals read by the
// panel simulator, module control ("startecl", "stopecl", also on the module itself) and
// program start without a shell.
#include "tests/ioserver/ecl/ecl_fixture.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/lines/serial_output.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace orvessa::test {
namespace {

using Lines = std::vector<std::string>;

// The server's tick count, moved by the test.
class TickClock {
public:
    // The source reads `now` through this object, so it must stay in place while the server runs.
    // The destructor takes the source away before `now` is gone.
    TickClock() {
        SetTickSource([this] { return now; });
    }
    ~TickClock() { SetTickSource({}); }
    std::uint32_t now = 1000;
};

using EclActions = EclSite;

TEST_F(EclActions, CountersAndTimers) {
    TickClock clock;
    struct Case {
        const char *name;
        Lines lines;
        std::function<std::string(Script &)> check; // what the pass left, as text
        std::string expected;
    };
    // Each of these two helpers returns a check for one number. The inner lambda copies n, because
    // it is called long after the helper has returned.
    auto counter = [](int n) { return [n](Script &s) { return std::to_string(s.Counter(n)); }; };
    auto timer = [](int n) {
        return [n](Script &s) {
            // Three results are kept apart: a timer never made, one that exists but is stopped,
            // and one that runs, given as the milliseconds left.
            const IOTimer *t = s.Timer(n);
            return !t ? std::string("none") : t->running() ? std::to_string(t->Remaining()) : std::string("stopped");
        };
    };
    // The tick count stands still during a pass, so "settimer 1,30" still has its full 30000 ms.
    // Numbers 0 and 1000 are outside the range; setting timer 1000 is checked at 999, where a
    // number cut to the limit would have landed.
    const std::vector<Case> cases = {
        {"decrementcounter at 0 stays at 0", {"decrementcounter 4"}, counter(4), "0"},
        {"decrementcounter from 7", {"resetcounter 4,7", "decrementcounter 4"}, counter(4), "6"},
        {"resetcounter 4 sets 0", {"incrementcounter 4", "incrementcounter 4", "resetcounter 4"}, counter(4), "0"},
        {"resetcounter 4,7 sets 7", {"resetcounter 4,7"}, counter(4), "7"},
        {"counter 0 and 1000 name nothing", {"resetcounter 0,5", "incrementcounter 1000", "resetcounter 1,1"},
         counter(1), "1"},
        {"settimer 1,0 leaves it stopped", {"settimer 1,0"}, timer(1), "stopped"},
        {"settimer 1,30 on a running timer starts it again", {"settimer 1,10", "settimer 1,30"}, timer(1), "30000"},
        {"resettimer 9 never set makes nothing", {"resettimer 9"}, timer(9), "none"},
        {"settimer 1000,5 names nothing", {"settimer 1000,5"}, timer(999), "none"},
    };
    int made = 0;
    for (const Case &c : cases) {
        // Each case gets a module of its own name, so no counter or timer carries over from the
        // case before.
        auto script = loop("counters" + std::to_string(made++), c.lines);
        script->RunPass();
        EXPECT_EQ(c.check(*script), c.expected) << c.name;
    }

    // The first pass finds counter 1 at 0, sets the timer to 10 s and counts to 1 at its end. The
    // second pass therefore takes the other block and resets the timer.
    auto restarted = loop("restart", {"resident", "ifcounterequal 1,0", "settimer 2,10", "endif", "ifcounterequal 1,1",
                                      "resettimer 2", "endif", "incrementcounter 1"});
    restarted->RunPass();
    // 4 s later 6000 ms would be left; after the reset it is 10000 again.
    clock.now += 4000;
    restarted->RunPass();
    EXPECT_EQ(restarted->Timer(2)->Remaining(), 10000u) << "resettimer counts the interval from now";
}

TEST_F(EclActions, ATimerOfTenSecondsRunsItsBlockEveryTenSeconds) {
    TickClock clock;
    addModule("every10", crlf({":startup", "resident", "settimer 4,10", ":loop", "iftimerexpired 4,1",
                               "incrementcounter 1", "endif"}));
    window->StartModule("every10", "", "");
    // The timer is set in the second tick, index 1. When sixty ticks make 30 s, it runs out at
    // index 21, 41 and 61. The third expiry falls in the last tick, so a loop one tick shorter
    // would leave the counter at 2.
    for (int tick = 0; tick < 2 + 60; ++tick) { // load, startup, then 30 s of ticks
        rig.tick();
        // The count moves after the tick, so all the work of one tick sees the same time.
        clock.now += IOServerWindow::kTickMs;
    }
    ASSERT_EQ(modules().Count(), 1u);
    EXPECT_EQ(modules().At(0).Counter(1), 3);
}

class EclPanelCommands : public EclSite {
protected:
    // Both paths lead nowhere, so the lines cannot come up and "Main" stays down. COM7 has a path
    // here but no port row, which leaves it for the "update" test to add.
    EclPanelCommands()
        : EclSite("Debug=1", "[Ports]\nCOM1=/nonexistent/com1\nCOM7=/nonexistent/com7\n", [] {
              ServerRig::addComPort("COM1", "Serial");
              ServerRig::addNetwork("Main", "COM1");
          }) {}
};

TEST_F(EclPanelCommands, APanelCommandIsDispatchedAtOnceAndNeverQueued) {
    auto script = loop("doors", {"unlock Main@North@Door1", "disarm Main@North"});
    // Forgetting comes right before the pass, so the two dispatches counted below are the script's
    // own.
    window->forget();
    script->RunPass();
    ASSERT_EQ(window->dispatched.size(), 2u) << "dispatched within the pass";
    EXPECT_EQ(window->dispatched[0].target, "Main@North@Door1");
    EXPECT_EQ(window->dispatched[0].message.code, 17);
    EXPECT_EQ(window->dispatched[0].message.priority, 0);
    EXPECT_EQ(window->dispatched[1].message.code, 9);
    // Lets posted events run first, so that a command queued with a delay would be seen by the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->queuedTargets(), Lines{}) << "the network is down: nothing is queued";
    EXPECT_EQ(ServerRig::networkInUse("Main"), "N") << "nor is it connected for the command";
    EXPECT_EQ(postedLines(), Lines{});
}

TEST_F(EclPanelCommands, UpdateWithoutATargetCreatesTheMissingPorts) {
    // The row is added while the server already runs, so the port has no window until "update"
    // looks through the ports again.
    ServerRig::addComPort("COM7", "Output");
    ASSERT_EQ(window->FindPortWindow("COM7"), nullptr);
    auto script = loop("update", {"update"});
    script->RunPass();
    EXPECT_NE(window->FindPortWindow("COM7"), nullptr);
    EXPECT_EQ(window->queuedTargets(), Lines{});
}

// Output ports COM3 and COM10 on pseudo-terminals, read by the simulator.
struct OutputLines {
    panelsim::PtyFarEnd com3, com10;
    // The device paths are known only once the pseudo-terminals exist, so the settings are put
    // together from them at run time.
    std::string ini() const {
        return "[Ports]\nCOM3=" + com3.devicePath() + "\nCOM10=" + com10.devicePath() + "\n";
    }
};

// The order of the bases matters: OutputLines is built first, so its pseudo-terminals are open
// when ini() is called for EclSite. The simulators are members and come last; they go first at the
// end, before the terminals they use.
class EclOutputs : private OutputLines, public EclSite {
protected:
    EclOutputs()
        : EclSite("Debug=1", OutputLines::ini(), [] {
              ServerRig::addComPort("COM3", "Output");
              ServerRig::addComPort("COM10", "Output");
          }),
          sim3(com3, nullptr), sim10(com10, nullptr) {}

    // Runs the lines as one loop pass, then a marker on each port; what reached each port.
    std::pair<std::string, std::string> run(Script &script, std::size_t &seen3, std::size_t &seen10) {
        script.RunPass();
        // Many cases expect no output at all. The marker shows that everything written before it
        // has arrived, which a plain wait could not tell from a slow line. It works as long as no
        // tested text contains "|".
        window->OutputPort(3)->WriteText("|");
        window->OutputPort(10)->WriteText("|");
        EXPECT_TRUE(panelsim::PumpUntil([&] { return ends(sim3, seen3) && ends(sim10, seen10); }, 5000));
        // Takes what came since the last run, moves `seen` to the new end and drops the marker. In
        // the first case "AB\r|" gives "AB\r" and `seen` goes from 0 to 4; a lone "|" gives an
        // empty text.
        auto take = [](panelsim::PanelSimulator &sim, std::size_t &seen) {
            std::string text = sim.received().substr(seen);
            seen = sim.received().size();
            return text.substr(0, text.size() - 1);
        };
        return {take(sim3, seen3), take(sim10, seen10)};
    }
    // The length is compared as well, because the marker of the run before stays the last byte
    // until something new arrives.
    static bool ends(const panelsim::PanelSimulator &sim, std::size_t seen) {
        return sim.received().size() > seen && sim.received().back() == '|';
    }

    panelsim::PanelSimulator sim3, sim10;
};

// std::tm counts years from 1900 and months from 0, so March 2026 becomes 126 and 2. With -1
// mktime finds out itself whether summer time applies. The result is local time, so the texts
// expected do not depend on the machine's time zone.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST_F(EclOutputs, OutputAndOutputargsWriteToTheNamedPort) {
    TickClock ticks;
    // SetClock hands back the clock used before, which is put back at the end of the test.
    const timedate::Clock before = timedate::SetClock([] { return localTime(2026, 3, 7, 9, 5, 4); });
    // Selector 2 writes the name of the card whose number is in the event, so a row with number
    // 1234 must exist.
    pxCardRecord card;
    card.SetText("Number", "1234");
    card.SetText("Name", "Ann Smith");
    ASSERT_TRUE(pxCard().Insert(card));
    // run() uses both ports without a check, so they must be there before the first case.
    ASSERT_NE(window->OutputPort(3), nullptr);
    ASSERT_NE(window->OutputPort(10), nullptr);

    struct Case {
        const char *name;
        Lines lines;
        std::string on3, on10;
    };
    // The port is the first two digits: "100 Alarm" is port 10 with the text "0 Alarm", and "7
    // Alarm" names none. Selector 3004 is counter 4 and 2050 is timer 50, written in seconds.
    // Selectors 3 to 7 write five forms of the time and date one after the other, with nothing
    // between them.
    const std::vector<Case> cases = {
        {"escapes", {"output 03 A\\X42\\R"}, "AB\r", ""},
        {"one digit names no port", {"output 7 Alarm"}, "", ""},
        {"slot 10 and text 0 Alarm", {"output 100 Alarm"}, "", "0 Alarm"},
        {"an empty port", {"output 04 Alarm", "outputargs 05 1"}, "", ""},
        {"a counter", {"resetcounter 4,7", "outputargs 03 3004"}, "7", ""},
        {"a timer never set", {"outputargs 03 2050"}, "", ""},
        {"a timer's seconds", {"settimer 50,30", "outputargs 03 2050"}, "30", ""},
        {"card text and the card's name", {"outputargs 03 1", "outputargs 10 2"}, "1234", "Ann Smith"},
        {"the clock", {"outputargs 03 3", "outputargs 03 4", "outputargs 03 5", "outputargs 03 6", "outputargs 03 7"},
         "09:0509:05:0403/07/2603/07/202603/07", ""},
        {"event texts", {"outputargs 03 8", "outputargs 03 9", "outputargs 03 10", "outputargs 03 11"}, "MainNorthDoor1",
         ""},
        {"state word", {"outputargs 03 12"}, "Unlock", ""},
        {"a selector naming nothing", {"outputargs 03 13", "outputargs 03 4000", "outputargs 03 x"}, "", ""},
    };
    // The simulators keep all they have received, so these positions run on through all the cases.
    std::size_t seen3 = 0, seen10 = 0;
    int made = 0;
    for (const Case &c : cases) {
        auto script = loop("out" + std::to_string(made++), c.lines);
        // Every case gets the same event, set before the pass that reads it. Its code 17 gives the
        // state word "Unlock".
        script->SetEvent({.cardText = "1234", .outputCardText = "1234", .code = 17, .network = "Main", .apm = "North",
                          .point = "Door1"});
        const auto [on3, on10] = run(*script, seen3, seen10);
        EXPECT_EQ(on3, c.on3) << c.name;
        EXPECT_EQ(on10, c.on10) << c.name;
    }
    // This script gets no event, so its code is still 0.
    auto empty = loop("empty texts", {"outputargs 03 12", "outputargs 03 11"});
    EXPECT_EQ(run(*empty, seen3, seen10).first, "") << "code 0 and no extra text write nothing";
    timedate::SetClock(before);
}

TEST_F(EclActions, StarteclRestartsAResidentModuleOrStartsAnotherInstance) {
    // A resident module is entered again at its ":reentry" section, which counts here so that the
    // entry can be seen. "waiting" has no "resident" line and cannot be reused in this way.
    addModule("target", crlf({":startup", "resident", ":reentry", "incrementcounter 1"}));
    addModule("waiting", crlf({":startup", "[open(waiting)]"}));
    addModule("starter", crlf({":startup", "resident", ":reentry", "startecl target", "startecl waiting",
                               "startecl nosuchmodule"}));
    window->StartModule("target", "card", "");
    window->StartModule("starter", "", "");
    window->StartModule("waiting", "", "");
    rig.tick(2); // loaded, startup run: target and starter resident, waiting not
    postedLines();
    Script &target = modules().At(0);
    ASSERT_EQ(target.Event().cardText, "card");

    // The starter's section runs its three starts within this call, with no tick between. The name
    // that fits no module adds nothing to the list.
    modules().At(1).ReenterCard("x", 2048);
    EXPECT_EQ(target.Counter(1), 1) << "its reentry section ran at once";
    // A start from a script brings no card, so the "card" of the first start must not be left in
    // the event.
    EXPECT_EQ(target.Event().cardText, "");
    EXPECT_EQ(target.Event().outputCardText, "");
    EXPECT_EQ(target.Event().code, 0);
    EXPECT_EQ(listed(), (Lines{"target:Loop", "starter:Loop", "waiting:Loop", "waiting:Start"}))
        << "a module that is not resident gets another instance";
}

// "stopecl" and "startecl" naming the module that runs them, and two modules starting each
// other: each pass ends, nothing nests, the module goes at the end of a tick.
TEST_F(EclActions, ModulesStoppingAndRestartingThemselvesEndCleanly) {
    // The line after "stopecl" must not be posted, since the pass ends there.
    addModule("selfstop", crlf({":startup", "resident", ":loop", "[open(before)]", "stopecl selfstop", "[open(after)]"}));
    addModule("selfstart", crlf({":startup", "resident", ":loop", "incrementcounter 1", "startecl selfstart",
                                 ":reentry", "incrementcounter 2"}));
    // Ping starts pong from its loop and pong starts ping from its reentry, which would go round
    // for ever if a module could be entered inside its own pass.
    addModule("ping", crlf({":startup", "resident", ":loop", "startecl pong", ":reentry", "incrementcounter 2"}));
    addModule("pong", crlf({":startup", "resident", ":reentry", "incrementcounter 2", "startecl ping"}));
    for (const char *name : {"selfstop", "selfstart", "ping", "pong"})
        window->StartModule(name, "", "");
    rig.tick(2);
    // Reading the posted lines also empties them, so the next reading holds just what the
    // following tick posts.
    postedLines();

    rig.tick();
    EXPECT_EQ(postedLines(), Lines{"[open(before)]"}) << "the stopped pass runs no further line";
    EXPECT_EQ(listed(), (Lines{"selfstart:Loop", "ping:Loop", "pong:Loop"})) << "removed at the end of that tick";
    EXPECT_EQ(resident("selfstop"), "N");
    // With "selfstop" removed the others have moved up: 0 is "selfstart", 1 is "ping" and 2 is
    // "pong".
    Script &selfstart = modules().At(0);
    EXPECT_EQ(selfstart.Counter(1), 1);
    EXPECT_EQ(selfstart.Counter(2), 0) << "a module inside its pass is not re-entered";
    EXPECT_EQ(modules().At(1).Counter(2), 0) << "ping is inside its pass when pong starts it";
    // Pong was not in a pass when ping started it, so it was entered once, while its own start of
    // ping had no effect.
    EXPECT_EQ(modules().At(2).Counter(2), 1);
}

TEST_F(EclActions, StopeclEndsOnlyAResidentModule) {
    addModule("victim", crlf({":startup", "resident"}));
    addModule("passer", crlf({":startup", "[open(passer)]"}));
    addModule("stopper", crlf({":startup", "resident", ":reentry", "stopecl victim", "stopecl passer"}));
    for (const char *name : {"victim", "passer", "stopper"})
        window->StartModule(name, "", "");
    rig.tick(2);
    // Runs the stopper's section between two ticks, so the list can be read before a tick removes
    // anything.
    modules().At(2).ReenterCard({}, 0);
    EXPECT_EQ(listed(), (Lines{"victim:Destroy", "passer:Loop", "stopper:Loop"}))
        << "the module that is not resident runs on";
    // Stopping only marks the module; its resident flag stays "Y" until the tick that removes it.
    EXPECT_EQ(resident("victim"), "Y");
    rig.tick(1);
    // The stopper is the last module here and the first one below, so it is the only one left: the
    // passer, not being resident, has ended as well.
    EXPECT_EQ(modules().FindModule("stopper"), &modules().At(modules().Count() - 1));
    EXPECT_EQ(modules().At(0).ModuleName(), "stopper") << "victim went at the end of the tick";
    EXPECT_EQ(resident("victim"), "N");
}

class EclRuncmd : public EclSite {
protected:
    // Its initial value needs the rig from the base class, which is complete by then; the
    // constructor body then creates the folder.
    std::filesystem::path dir = rig.site.root() / "runcmd";
    EclRuncmd() { std::filesystem::create_directories(dir); }
};

TEST_F(EclRuncmd, TheProgramGetsItsArgumentsVerbatimAndNoShellRuns) {
    // A shell would cut the first name at "|" and replace the second by the home folder. Files
    // with exactly these names prove that the arguments went straight to the program.
    const std::filesystem::path piped = dir / "a|b&&c", substituted = dir / "$HOME";
    auto script = loop("run", {"runcmd /usr/bin/touch " + piped.string() + " " + substituted.string()});
    script->RunPass();
    // touch makes its files one after the other: wait for the second too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(piped); }, 5000)) << piped;
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(substituted); }, 5000))
        << "the second argument arrives as it is";
    // Under a shell, touch would have been given just the part before the pipe and made a file
    // "a".
    EXPECT_FALSE(std::filesystem::exists(dir / "a")) << "no shell cut the line at the pipe";
    EXPECT_EQ(boxes(), Lines{});
}

TEST_F(EclRuncmd, ArgumentBytesThatAreNotUtf8ArriveAsWritten) {
    const std::filesystem::path program = dir / "argv-writer", received = dir / "received";
    // The script writes each argument with a zero byte behind it, so the borders between arguments
    // can be compared too. It writes to a ".part" file and renames it at the end, so the file
    // waited for appears complete.
    std::ofstream(program) << "#!/bin/sh\nfor a; do printf '%s\\000' \"$a\"; done > '" << received.string()
                           << ".part'\nmv '" << received.string() << ".part' '" << received.string() << "'\n";
    // A new file is not executable, and the script could not be started without this.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // A plain argument ends at a double quote or ")", so those cannot be in the line.
    auto script = loop("bytes", {"runcmd " + program.string() + " caf\xe9 \xff a|b && $HOME `x` 'q' last"});
    script->RunPass();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(received); }, 5000));
    // Each of the eight words must come back as one argument. The bytes \xe9 and \xff are not
    // valid UTF-8 here, so a conversion to Unicode text and back would change them.
    std::string expected;
    for (const char *word : {"caf\xe9", "\xff", "a|b", "&&", "$HOME", "`x`", "'q'", "last"})
        expected += std::string(word) + '\0';
    EXPECT_EQ(readFile(received), expected);
    EXPECT_EQ(boxes(), Lines{});
}

TEST_F(EclRuncmd, AProgramThatCannotStartShowsItsCodeInDebugMode) {
    const std::filesystem::path plain = dir / "plain";
    std::ofstream(plain) << "not a program\n";
    // The permissions are set outright, so the file can be read but not executed whatever the
    // defaults are. It exists, which separates this case from the missing program.
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    struct Case {
        const char *name;
        std::string line;
        std::string box;
    };
    // The two failures must be told apart by their codes: 2 when there is no such file, 5 when the
    // file is there but may not be run.
    const std::vector<Case> cases = {
        {"missing", "runcmd " + (dir / "missing").string() + " x", "Run Batch Error | 2"},
        {"not executable", "runcmd " + plain.string(), "Run Batch Error | 5"},
    };
    int made = 0;
    for (const Case &c : cases) {
        auto script = loop("fail" + std::to_string(made++), {c.line});
        script->RunPass();
        // The boxes are read after each case and must hold that case's box alone.
        EXPECT_EQ(boxes(), Lines{c.box}) << c.name;
    }
}

} // namespace
} // namespace orvessa::test
