// Modules living in the server: started by the commands "module" and "killmodule" (through the
// real mailslot too), stepped by the clock from load to removal, fed events while they run,
// ending by "stop", "end", "stopecl" and a full list, with field "Resident" and the "eclmodule"
// state change following them. Command lines serve as markers of what ran.
#include "tests/ioserver/ecl/ecl_fixture.h"
#include "platform/ipc/mailslot.h"
#include "tests/ioserver/publishing/subscriber_process.h"

#include <gtest/gtest.h>

namespace orvessa::test {
namespace {

using Lines = std::vector<std::string>;

class EclLife : public EclSite {
protected:
    Script &module(std::size_t index) { return modules().At(index); }
    // The command "module" as the monitoring client sends it.
    void startByCommand(const std::string &name, const std::string &text = {}, const std::string &target = "ADMIN") {
        window->StartModule(name, text, target);
    }
    void kill(const std::string &name) { window->KillModule(NMessage(79, name, 0, {}, 0, 0)); }
};

TEST_F(EclLife, AModuleThatIsNotResidentLoadsStartsLoopsOnceAndGoesOnTheFourthTick) {
    SubscriberProcess station({"ChangeOfState"});
    ASSERT_TRUE(station.ready());
    addModule("once", crlf({":startup", "[open(startup)]", ":loop", "[open(loop)]", ":closing", "[open(closing)]"}));

    startByCommand("once");
    EXPECT_EQ(resident("once"), "Y");
    EXPECT_EQ(listed(), Lines{"once:Start"});
    rig.tick();
    EXPECT_EQ(listed(), Lines{"once:Initialize"}) << "tick 1 reads the file";
    EXPECT_EQ(postedLines(), Lines{});
    rig.tick();
    EXPECT_EQ(listed(), Lines{"once:Loop"}) << "tick 2 runs the startup section";
    EXPECT_EQ(postedLines(), Lines{"[open(startup)]"});
    rig.tick();
    EXPECT_EQ(listed(), Lines{"once:Destroy"}) << "tick 3 runs the loop section and ends it";
    EXPECT_EQ(postedLines(), Lines{"[open(loop)]"});
    EXPECT_EQ(resident("once"), "Y");
    rig.tick();
    EXPECT_EQ(listed(), Lines{}) << "tick 4 removes it";
    EXPECT_EQ(resident("once"), "N");
    EXPECT_EQ(postedLines(), Lines{}) << "the closing section never ran";

    // Created, ended, marked "N".
    ASSERT_TRUE(station.waitForData("ChangeOfState", 3));
    EXPECT_EQ(station.data("ChangeOfState"), (Lines{"eclmodule", "eclmodule", "eclmodule"}));
}

TEST_F(EclLife, TwoEventsForAModuleNotYetResidentMakeTwoInstancesAndKillmoduleTakesTheFirst) {
    addModule("twice", crlf({":startup", "incrementcounter 1", "resident", ":loop", "incrementcounter 1"}));
    startByCommand("twice", "a");
    startByCommand("twice", "b");
    ASSERT_EQ(listed(), (Lines{"twice:Start", "twice:Start"})) << "FindModule finds neither";
    rig.tick(3);
    ASSERT_EQ(listed(), (Lines{"twice:Loop", "twice:Loop"}));
    module(0).SetCounter(1, 40);
    rig.tick();
    EXPECT_EQ(module(0).Counter(1), 41);
    EXPECT_EQ(module(1).Counter(1), 3) << "each instance has its own counters";
    EXPECT_EQ(module(1).Event().cardText, "b");
    EXPECT_EQ(modules().FindModule("twice"), &module(0)) << "an event goes to the first";

    kill("twice");
    ASSERT_EQ(listed(), Lines{"twice:Loop"});
    EXPECT_EQ(module(0).Event().cardText, "b") << "the first one went";
    EXPECT_EQ(modules().FindModule("twice"), &module(0)) << "and events go to the other";
    EXPECT_EQ(resident("twice"), "Y") << "while another instance runs";
    kill("twice");
    EXPECT_EQ(listed(), Lines{});
    EXPECT_EQ(modules().FindModule("twice"), nullptr);
    EXPECT_EQ(resident("twice"), "N");
    kill("twice"); // runs nowhere: nothing happens
}

// The reentry pass: "stop" and "end" end a resident module, but the state comes back to Loop,
// so one more step runs before it goes.
TEST_F(EclLife, StopOrEndInAReentryPassGoBackToLoopForOneMorePassThenTheModuleGoes) {
    struct Case {
        const char *name;
        const char *ending;
        Lines reentry;   // posted by the reentry pass
        Lines nextStep;  // posted by the step after it
    };
    const std::vector<Case> cases = {
        {"stop", "stop", {"[open(reentry)]", "[open(closing)]"}, {"[open(loop)]"}},
        {"end", "end", {"[open(reentry)]"}, {}},
    };
    for (const Case &c : cases) {
        const std::string name = std::string("ending ") + c.name;
        addModule(name, crlf({":startup", "resident", ":loop", "[open(loop)]", ":reentry", "[open(reentry)]", c.ending,
                              ":closing", "[open(closing)]"}));
        startByCommand(name);
        rig.tick(3);
        postedLines();
        ASSERT_EQ(listed(), Lines{name + ":Loop"}) << c.name;

        startByCommand(name, "card"); // resident: re-entered
        EXPECT_EQ(postedLines(), c.reentry) << c.name;
        EXPECT_EQ(listed(), Lines{name + ":Loop"}) << c.name;
        rig.tick();
        EXPECT_EQ(postedLines(), c.nextStep) << c.name;
        EXPECT_EQ(listed(), Lines{name + ":Destroy"}) << c.name;
        rig.tick();
        EXPECT_EQ(listed(), Lines{}) << c.name;
        EXPECT_EQ(resident(name), "N") << c.name;
    }
}

TEST_F(EclLife, TheModuleCommandThroughTheMailslotStartsAModuleAndThenReentersIt) {
    addModule("Door Alarm", crlf({":startup", "resident", ":reentry", "incrementcounter 1"}));
    window->runCommands = true;
    const std::string command = "[module(ADMIN`1`0`0`0`Door Alarm`start)]";
    auto send = [&](const std::string &text) {
        ASSERT_TRUE(ipc::writeMailslot(R"(\\.\mailslot\messages)",
                                       QByteArray(text.c_str(), static_cast<qsizetype>(text.size() + 1))));
        do // up to the fourth tick, which drains the mailslot
            rig.tick();
        while (window->TickCounter() != 0);
        QCoreApplication::processEvents();
    };
    send(command);
    ASSERT_EQ(modules().Count(), 1u);
    EXPECT_EQ(module(0).ModuleName(), "Door Alarm");
    EXPECT_EQ(module(0).Event().cardText, "start");
    EXPECT_EQ(module(0).Event().outputCardText, "start");
    EXPECT_EQ(module(0).Event().extra, "ADMIN");
    rig.tick(2);
    ASSERT_TRUE(module(0).Resident());

    send("[module(OPER2`1`0`0`0`Door Alarm`again)]");
    ASSERT_EQ(modules().Count(), 1u) << "once resident, it is re-entered";
    EXPECT_EQ(module(0).Counter(1), 1);
    EXPECT_EQ(module(0).Event().cardText, "again");
    EXPECT_EQ(module(0).Event().extra, "OPER2");
    EXPECT_EQ(module(0).State(), ScriptState::Loop);
}

// Events for a running module: its state comes back, the card texts follow the kind of event.
TEST_F(EclLife, DeliveriesSetTheCardTextsAndRestoreTheState) {
    addModule("events", crlf({":startup", "resident", ":reentry", "incrementcounter 1"}));
    startByCommand("events", "first", "OPER");
    rig.tick(2);
    Script &m = module(0);
    ASSERT_EQ(m.State(), ScriptState::Loop);

    m.Reenter({.cardText = "1234", .code = 2048, .network = "N", .apm = "A", .point = "P"});
    EXPECT_EQ(m.Event().cardText, "1234");
    EXPECT_EQ(m.Event().outputCardText, "first") << "a point event leaves the output card text";
    EXPECT_EQ(m.Event().extra, "") << "a point event replaces every event text";
    EXPECT_EQ(m.Event().code, 2048);
    m.Reenter({.code = 4, .network = "N", .point = "P2"});
    EXPECT_EQ(m.Event().outputCardText, "") << "no card text empties both";
    m.ReenterCard("5678", 2049);
    EXPECT_EQ(m.Event().outputCardText, "5678");
    m.ReenterCommand("cmd", 0, "");
    EXPECT_EQ(m.Event().cardText, "cmd");
    EXPECT_EQ(m.Event().point, "P2") << "a command keeps the event texts";
    EXPECT_EQ(m.Counter(1), 4);
    EXPECT_EQ(m.State(), ScriptState::Loop);
}

TEST_F(EclLife, AFullListStartsNoFurtherModuleAndLeavesItsRowAlone) {
    addModule("many", crlf({":startup", "resident"}));
    addModule("one more", crlf({":startup", "resident"}));
    for (std::size_t i = 0; i < ScriptList::kCapacity; ++i)
        ASSERT_NE(modules().Start("many"), nullptr) << i;
    EXPECT_EQ(modules().Start("one more"), nullptr);
    startByCommand("one more");
    EXPECT_EQ(modules().Count(), ScriptList::kCapacity);
    EXPECT_EQ(resident("one more"), "N") << "the refused module's row is not marked";
    EXPECT_EQ(resident("many"), "Y");
}

TEST_F(EclLife, NoRowNoModuleAndANameLongerThanTheKeyStartsNothing) {
    addModule(std::string(30, 'm'), crlf({":startup", "resident"}));
    startByCommand("nobody");
    startByCommand(std::string(30, 'm') + "x"); // cut to the key it would name the module above
    EXPECT_EQ(listed(), Lines{});
    EXPECT_EQ(resident(std::string(30, 'm')), "N");
}

} // namespace
} // namespace orvessa::test
