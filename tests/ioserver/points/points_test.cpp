// Doors, inputs and outputs of a 4420p at address 7 against its simulated panel: the lines each
// command sends, the states the panel's reports leave in "Current State", the events posted
// under the configured responses (or not, while shunted, disabled or inside the schedule),
// the modules started, the interlock line and the schedule's re-check.
#include "tests/ioserver/panels/apm_fixture.h"
#include "ioserver/ecl/ecl_host.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/points/access_point.h"
#include "ioserver/points/input_output.h"

#include <filesystem>
#include <fstream>

namespace orvessa::test {
namespace {

// A host for the module list: the points only start modules, none runs here.
struct IdleHost : ScriptHost {
    bool DebugMode() const override { return false; }
    void PostCommandLine(const std::string &) override {}
    void ShowBox(const std::string &, const std::string &) override {}
    // Schedules for the points themselves come from the rig's services.activeSchedules, as the
    // schedule test shows, so this answer has no bearing on whether a point posts its alarms.
    bool IsTimeScheduleActive(const std::string &, timedate::Seconds) override { return false; }
    std::string OperatorName() const override { return {}; }
    bool DispatchCommand(const std::string &, const NMessage &) override { return true; }
    bool HasOutputPort(int) const override { return false; }
    void WriteOutput(int, const std::string &) override {}
    int StartProgram(const std::string &, const std::vector<std::string> &) override { return 2; }
    ScriptList &Modules() override { return *list; }
    // Modules() dereferences this, so it must be set before a module list user calls it. The list
    // is built from the host, so the two can't be linked at construction. The rig's constructor
    // fills the pointer in once both exist.
    ScriptList *list = nullptr;
};

// A door that counts its card downloads and schedule changes.
struct CountingDoor : IOAccessPoint {
    using IOAccessPoint::IOAccessPoint;
    // Replaces the base's download rather than wrapping it: the card is only written down and no
    // line goes to the panel. A test can then compare the exact sequence of cards asked for.
    int DownloadCard(const std::string &card) override {
        downloads.push_back(card);
        return 0;
    }
    // The base still handles the change after the count, so the door's "Current State" moves as it
    // would for a plain IOAccessPoint. The schedule test checks both the count and the state.
    void OnScheduleChange(bool active) override {
        ++scheduleChanges;
        IOAccessPoint::OnScheduleChange(active);
    }
    std::vector<std::string> downloads;
    int scheduleChanges = 0;
};

// Stands in for the usual way of making points: only doors get a counting type, while inputs and
// outputs are the real classes. PointsRig::door() casts to CountingDoor, so the Access case must
// go on returning one.
std::unique_ptr<IOPoint> makeCounted(PointType type, IOApm &apm, const std::string &name, int address, bool flag) {
    switch (type) {
    case PointType::Access: return std::make_unique<CountingDoor>(apm, name, address, flag);
    case PointType::Input: return std::make_unique<IOInputPoint>(apm, name, address, flag);
    case PointType::Output: return std::make_unique<IOOutputPoint>(apm, name, address, flag);
    }
    // Reached only for a value outside the three enumerators, since every case above returns.
    return nullptr;
}

// Adds the row that lets a module named in a point's settings be found. ASSERT_TRUE returns from
// the function it stands in, which is why this helper is void; a failed insert marks the test
// failed but does not stop the caller.
void addScriptRow(const std::string &name) {
    pxScriptRecord row;
    row.SetText("Name", name);
    row.SetText("File", name + ".ecl");
    row.SetText("Resident", "N");
    ASSERT_TRUE(pxScript().Insert(row)) << name;
}

// Door1 at 20 (strike 301, contact 101), Window at input 105, Siren at output 303.
class PointsRig : public ApmRig {
public:
    // Leaves a configured site that is not yet running: a test may still change rows, and then
    // calls start(). Settings a door reads when it is made, such as its responses, have to be
    // changed before that.
    explicit PointsRig(const std::string &type = "4420p")
        : ApmRig({.type = type, .address = 7, .realPoints = true}), modules(host) {
        host.list = &modules;
        services.modules = &modules;
        // Has to be in place before start() makes the points, or the door would not be a
        // CountingDoor and door() would throw.
        SetIOPointMaker(makeCounted);
        pxPointInterlock().Create();
        pxAccessInterval().Create();
        pxScript().Create();
        addApmPoint("Door1", "20", "Access");
        // Each response and module has a name of its own, so a posted event or a started module
        // shows which setting it was taken from. "Forced 4 3 |", for example, can only have come
        // from "Forced Open Exception".
        setDoor({{"Strike Point", "301"},
                 {"Switch Point", "101"},
                 {"Strike Time", "15"},
                 {"Locked", "N"},
                 {"Command Exception", "Cmd"},
                 {"Forced Open Exception", "Forced"},
                 {"Door Ajar Exception", "Ajar"},
                 {"Valid Access Exception", "Valid"},
                 {"InValid Access Exception", "Invalid"},
                 {"Valid String", "ValidMod"},
                 {"Invalid String", "InvalidMod"},
                 {"Door Ajar String", "AjarMod"},
                 {"Forced Open String", "ForcedMod"}});
        addApmPoint("Window", "105", "Input");
        setDetail<pxInputPoint, pxInputPointRecord>("Window", {{"Open Exception", "WinOpen"}, {"Open String", "WinMod"}});
        addApmPoint("Siren", "303", "Output");
        setDetail<pxOutputPoint, pxOutputPointRecord>("Siren",
                                                      {{"Pulse Length", "3"}, {"Command Exception", "SirenCmd"}});
        // One script row for each module the door and the window name. The siren is given no
        // module, so it needs none.
        for (const char *module : {"ValidMod", "InvalidMod", "AjarMod", "ForcedMod", "WinMod"})
            addScriptRow(module);
    }
    // The services belong to a base class and outlive the module list, which is a member here.
    // Clearing the pointer first keeps the base's teardown from reaching a destroyed list.
    ~PointsRig() { services.modules = nullptr; }

    // Writes just the fields passed in and leaves the others as the constructor set them, so a
    // case can blank one response and keep the rest. An empty map changes nothing.
    void setDoor(const std::map<std::string, std::string> &fields) {
        setDetail<pxAccessPoint, pxAccessPointRecord>("Door1", fields);
    }
    // Finds the point's row by name, network and APM, then writes each given field by its position
    // in the row's layout. The position is found by comparing names, so a key must be spelled
    // exactly as in the layout to take effect.
    template <class Table, class Row>
    void setDetail(const std::string &name, const std::map<std::string, std::string> &fields) {
        Row row;
        row.SetText("Name", name);
        row.SetText("Network", "North");
        row.SetText("APM", kApm);
        ASSERT_TRUE(Table().Modify(row, [&](pxRecord &current) {
            for (const auto &[field, value] : fields) {
                const auto &layout = Row::Layout.fields;
                for (std::size_t i = 0; i < layout.size(); ++i)
                    if (field == layout[i].name)
                        pxSetText(current, static_cast<int>(i), value);
            }
            return true;
        })) << name;
    }
    // A false return from ChangePointField is accepted when the field already reads as the wanted
    // value, so a test may set a field to what it already holds, such as an empty schedule.
    void setPoint(const std::string &name, pxPointRecord::FieldName field, const std::string &value) {
        ASSERT_TRUE(ChangePointField(name, kApm, "North", field, value) || pointField(name, field) == value);
    }
    // Usable only after start() has made the points. It asks for the point owned at 20, not for an
    // entry of the address map, and the reference cast throws if that point is not a CountingDoor.
    CountingDoor &door() { return dynamic_cast<CountingDoor &>(*apm().OwnedPoint(20)); }

    // The exceptions posted by the action, as "response code number text|second".
    std::vector<std::string> posted(const std::function<void()> &action) {
        // Only the count is kept, not an iterator, because the action appends to the same list and
        // may move its elements. Events posted earlier, during start-up for instance, are thereby
        // left out.
        const std::size_t before = publisher.exceptions.size();
        action();
        std::vector<std::string> texts;
        for (std::size_t i = before; i < publisher.exceptions.size(); ++i) {
            const auto &e = publisher.exceptions[i];
            // A secure command on the door gives "Cmd 3 0 ADMIN|": response Cmd, code 3, number 0,
            // text ADMIN and an empty second text after the bar.
            texts.push_back(e.response + " " + std::to_string(e.code) + " " + std::to_string(e.number) + " " + e.text +
                            "|" + e.secondText);
        }
        return texts;
    }
    // The modules started so far, as "name:card text:code".
    std::vector<std::string> started() const {
        // Unlike posted(), this covers everything since the rig was built, so table-driven tests
        // build a new rig for each case. A module started without a card shows an empty middle
        // part, as in "ForcedMod::4".
        std::vector<std::string> names;
        for (std::size_t i = 0; i < modules.Count(); ++i)
            names.push_back(modules.At(i).ModuleName() + ":" + modules.At(i).Event().cardText + ":" +
                            std::to_string(modules.At(i).Event().code));
        return names;
    }
    // Goes through the network by the point's full name, as "North@Lobby@Door1", rather than
    // calling the point directly. The text comes back in the posted event, which is where ADMIN in
    // the expected strings is from.
    void command(const std::string &point, int code, const std::string &text = "ADMIN") {
        rig().net->DispatchCommand("North@" + std::string(kApm) + "@" + point, NMessage(code, text, 0, {}, 0, 1));
    }
    PointsRig &rig() { return *this; }
    // True once no packet waits to be sent and none awaits its answer, false if that takes more
    // than maxTicks. Tests call it after start() so that start-up traffic does not mix with the
    // lines or states they check.
    bool settle(int maxTicks = 60) {
        return runUntil([&] { return net->WaitingPackets() == 0 && net->OutstandingPackets() == 0; }, maxTicks);
    }

    // Declared before the list because the list is constructed from it; members are destroyed in
    // reverse, so the host also outlives the list.
    IdleHost host;
    ScriptList modules;
};

TEST(DoorCommands, EachCommandSendsItsLineAndPostsItsCommandEvent) {
    struct Case {
        const char *name;
        int code;
        std::vector<std::string> lines;
        std::string state; // "Current State" right after the command ("": not looked at)
        std::string locked;
    };
    // The strike's address 301 appears as 001 in the on and off lines, and as 1 before the colon
    // in the pulse line, where the three digits after the colon are the pulse length.
    const Case cases[] = {
        {"secure", 3, {"O 07-F;001"}, "", "N"},
        {"access", 5, {"O 07-N;001"}, "", "N"},
        {"lock", 16, {"N 07-N"}, "", "Y"},
        {"unlock", 17, {"N 07-F"}, "", "N"},
        {"grant, Strike Time 15 pulses for 9", 6, {"O 07-P;1:009"}, "6", "N"},
    };
    // One rig serves all the cases, so their order counts: lock sets "Locked" to Y and unlock must
    // put it back to N before the grant expects N. The grant stays last because the checks after
    // the loop wait for its strike report.
    PointsRig rig;
    rig.start();
    ASSERT_TRUE(rig.settle());
    for (const Case &c : cases) {
        std::vector<std::string> events;
        std::string state;
        const auto lines = rig.linesOf([&] {
            events = rig.posted([&] { rig.command("Door1", c.code); });
            // Read inside the action, before the panel's answer can arrive. The grant's state is 6
            // only until the strike's report turns it into 5.
            state = rig.pointField("Door1", "Current State");
        });
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(events, std::vector<std::string>{"Cmd " + std::to_string(c.code) + " 0 ADMIN|"}) << c.name;
        if (!c.state.empty()) {
            EXPECT_EQ(state, c.state) << c.name;
        }
        // "Locked" is kept in the door's own table, not among the point fields that pointField()
        // reads, so the row is looked up by its three key fields.
        pxAccessPointRecord door;
        door.SetText("Name", "Door1");
        door.SetText("Network", "North");
        door.SetText("APM", ApmRig::kApm);
        ASSERT_TRUE(pxAccessPoint().Find(door));
        EXPECT_EQ(std::string(door.Text("Locked")), c.locked) << c.name;
    }
    EXPECT_GE(rig.publisher.changesOf("North@Lobby@Door1"), 1) << "the grant's state change";
    // The panel took the pulse: the strike's report puts the door in access mode. The report may
    // still be on its way on a loaded machine: wait for it (a second of pumping, the clock barely moved).
    rig.runUntil([&] { return rig.pointField("Door1", "Current State") == "5"; }, 200, 1, 5);
    EXPECT_EQ(rig.pointField("Door1", "Current State"), "5");
}

TEST(DoorCommands, TenSecondsAfterTheStrikePulseTheDoorAsksForItsState) {
    PointsRig rig;
    rig.start();
    ASSERT_TRUE(rig.settle());
    rig.command("Door1", 6);
    // The timer is started by the panel's report, not by the command, so the report has to be in
    // before the timer is looked at.
    ASSERT_TRUE(rig.settle());
    const IOTimer &timer = rig.door().stateRequestTimer();
    ASSERT_TRUE(timer.running()) << "started by the strike's pulse report";
    EXPECT_EQ(timer.interval(), IOAccessPoint::kStateRequestDelay);
    EXPECT_EQ(rig.linesOf([&] { rig.tick(1000); }), std::vector<std::string>{}) << "not yet";
    // This tick comes on top of the 1000 above, so the delay has surely run out. The request names
    // the strike, 301, as 001.
    EXPECT_EQ(rig.linesOf([&] { rig.tick(IOAccessPoint::kStateRequestDelay); }),
              std::vector<std::string>{"O 07-Q;001:S"});
    EXPECT_FALSE(timer.running()) << "once";
}

// The counterpart of the lock case above: a 4420p gets "N 07-N", while here no line goes out and
// the lock exists only as "Locked" = "Y" in the door's row.
TEST(DoorCommands, OnA4420ALockChangesTheRowOnly) {
    PointsRig rig("4420");
    rig.start();
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.linesOf([&] { rig.command("Door1", 16); }), std::vector<std::string>{});
    pxAccessPointRecord door;
    door.SetText("Name", "Door1");
    door.SetText("Network", "North");
    door.SetText("APM", ApmRig::kApm);
    ASSERT_TRUE(pxAccessPoint().Find(door));
    EXPECT_EQ(std::string(door.Text("Locked")), "Y");
}

TEST(DoorReports, StatesEventsAndModulesOfTheReports) {
    // The members with empty defaults may be left out of a case, which then expects no module.
    struct Case {
        const char *name;
        int address;
        int code;
        // Also turns up as the number in the expected events: a door at 3 that goes to 4 posts
        // "Forced 4 3 |".
        std::string prev;
        std::map<std::string, std::string> door{}; // door-row fields for this case
        std::map<std::string, std::string> point{}; // "Shunted", "Enabled"
        std::string state;
        std::vector<std::string> events;
        std::vector<std::string> modules{};
    };
    // The address matters as much as the code: an open report, 2, gives state 4 at the contact but
    // leaves 3 at the door's own address, and the event carries 4 or 2 accordingly. Without a
    // forced-open response the ajar one is posted, yet ForcedMod still starts. A door not enabled
    // still posts an egress; a shunted one does not.
    const Case cases[] = {
        {"open at the contact", 101, 2, "3", {}, {}, "4", {"Forced 4 3 |"}, {"ForcedMod::4"}},
        {"open at the door's own address", 20, 2, "3", {}, {}, "3", {"Forced 2 3 |"}, {"ForcedMod::2"}},
        {"no forced-open response", 101, 2, "3", {{"Forced Open Exception", ""}}, {}, "4", {"Ajar 4 3 |"}, {"ForcedMod::4"}},
        {"closed after an alarm", 101, 1, "4", {}, {}, "3", {"Ajar 3 4 |"}, {"AjarMod::3"}},
        {"ajar", 101, 19, "3", {}, {}, "19", {"Ajar 19 3 |"}, {"AjarMod::19"}},
        {"shunted", 101, 2, "3", {}, {{"Shunted", "Y"}}, "4", {}},
        {"not enabled", 101, 2, "3", {}, {{"Enabled", "N"}}, "4", {}},
        {"egress while not enabled", 20, 18, "3", {}, {{"Enabled", "N"}}, "3", {"Valid 18 3 |"}},
        {"egress while shunted", 20, 18, "3", {}, {{"Shunted", "Y"}}, "3", {}},
        {"strike pulsed", 301, 7, "3", {}, {}, "5", {}},
        {"latched on at the contact after an alarm", 101, 10, "4", {}, {}, "5", {"Ajar 5 4 |"}, {"AjarMod::5"}},
        {"latched off at the contact", 101, 11, "3", {}, {}, "4", {"Forced 4 3 |"}, {"ForcedMod::4"}},
        {"another address", 102, 2, "3", {}, {}, "3", {}},
    };
    for (const Case &c : cases) {
        // A new rig for each case, because started() accumulates and a report changes the door's
        // row for whatever follows.
        PointsRig rig;
        rig.setDoor(c.door); // the door reads its settings when it is made
        rig.start();
        ASSERT_TRUE(rig.settle());
        // Set after settling, because start-up itself leaves the door at 3 and would overwrite a
        // previous state of 4.
        rig.setPoint("Door1", "Current State", c.prev);
        for (const auto &[field, value] : c.point) {
            // A case's point map may hold just these two names; any key other than "Shunted" is
            // written to "Enabled".
            if (field == "Shunted")
                rig.setPoint("Door1", "Shunted", value);
            else
                rig.setPoint("Door1", "Enabled", value);
        }
        // Taken after the set-up, since changing the point's fields may publish changes too.
        const int changes = rig.publisher.changesOf("North@Lobby@Door1");
        // A report for an address the door does not hold is handed to the door all the same.
        IOPoint *point = rig.apm().PointAt(c.address);
        // The report is handed straight to the point, bypassing the simulated panel, so exactly
        // one report with this address and code is measured.
        const auto events = rig.posted([&] { (point ? *point : rig.door()).SetState(c.address, c.code, 1000); });
        EXPECT_EQ(rig.pointField("Door1", "Current State"), c.state) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(rig.started(), c.modules) << c.name;
        // A report at one of the door's addresses publishes exactly one change even when the state
        // ends where it began, as with the egress at 3. The report for 102 publishes none.
        EXPECT_EQ(rig.publisher.changesOf("North@Lobby@Door1"), changes + (c.address == 102 ? 0 : 1)) << c.name;
    }
}

TEST(DoorCards, CardEventsPostTheirResponsesWithTheCardAndStartTheirModules) {
    struct Case {
        const char *name;
        int code;
        std::vector<std::string> events;
        std::vector<std::string> modules;
    };
    // The card loses its leading zeros, so "000123" is posted and passed to the module as 123. A
    // mask error posts 0 in place of the card and starts no module, and at the exit reader it
    // posts nothing at all.
    const Case cases[] = {
        {"valid", 2048, {"Valid 2048 3 LOBBY|123"}, {"ValidMod:123:2048"}},
        {"mask error", 2050, {"Invalid 2050 3 LOBBY|0"}, {}},
        {"site code at the exit reader", 3076, {"Invalid 3076 3 LOBBY|123"}, {"InvalidMod:123:3076"}},
        {"mask error at the exit reader", 3074, {}, {}},
    };
    for (const Case &c : cases) {
        PointsRig rig;
        rig.start();
        ASSERT_TRUE(rig.settle());
        const auto events = rig.posted([&] { rig.apm().PointAt(20)->CardEvent(20, c.code, "000123", "LOBBY", 1000); });
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(rig.started(), c.modules) << c.name;
        EXPECT_EQ(rig.pointField("Door1", "Current State"), "3") << c.name << ": card events change no state";
    }
}

TEST(DoorCards, AResidentModuleTakesTheNextCardEventInItsReentryPass) {
    PointsRig rig;
    const auto folder = rig.site.root() / "c" / "cordex32" / "modules";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any module can read it. The script row says "Resident" = "N"; it is the script's own
    // resident line that keeps the module loaded.
    std::ofstream(folder / "ValidMod.ecl") << ":startup\r\nresident\r\n:reentry\r\nincrementcounter 1\r\n";
    rig.start();
    ASSERT_TRUE(rig.settle());
    rig.apm().PointAt(20)->CardEvent(20, 2048, "000123", "", 1000);
    ASSERT_EQ(rig.modules.Count(), 1u);
    // Modules advance only when stepped, so the startup part is run by hand until the module is
    // resident. The second card must find it in that state to be taken by the reentry part.
    for (int i = 0; i < 3; ++i)
        rig.modules.StepAll();
    ASSERT_TRUE(rig.modules.At(0).Resident());
    rig.apm().PointAt(20)->CardEvent(20, 2048, "0077", "", 1000);
    ASSERT_EQ(rig.modules.Count(), 1u) << "no second instance";
    EXPECT_EQ(rig.modules.At(0).Counter(1), 1) << "its reentry pass ran";
    EXPECT_EQ(rig.modules.At(0).Event().cardText, "77");
    EXPECT_EQ(rig.modules.At(0).Event().point, "Door1");
}

TEST(DoorCards, AnInvalidCardNumberTwiceDownloadsTheCardOnce) {
    PointsRig rig;
    rig.start();
    ASSERT_TRUE(rig.settle());
    // The same card twice in a row asks for one download; the different card below asks for
    // another. All three events are posted, so the repeat suppresses the download and not the
    // report.
    for (int i = 0; i < 2; ++i)
        rig.apm().PointAt(20)->CardEvent(20, 2056, "000123", "", 1000);
    rig.apm().PointAt(20)->CardEvent(20, 2056, "77", "", 1000);
    EXPECT_EQ(rig.door().downloads, (std::vector<std::string>{"123", "77"}));
    EXPECT_EQ(rig.publisher.withCode(2056).size(), 3u) << "each is still an invalid access";
}

TEST(InputPoints, AlarmsOutsideTheScheduleArePostedAndInsideItOnlyChangeTheState) {
    for (const std::string schedule : {"", "<Always>"}) {
        PointsRig rig;
        // Set before start(), so the input is made with its schedule. The empty value relies on
        // setPoint() accepting a field that already holds it.
        rig.setPoint("Window", "Time Schedule", schedule);
        rig.start();
        ASSERT_TRUE(rig.settle());
        const auto events = rig.posted([&] { rig.apm().PointAt(105)->SetState(105, 2, 1000); });
        EXPECT_EQ(rig.pointField("Window", "Current State"), "2") << schedule;
        EXPECT_EQ(events, schedule.empty() ? std::vector<std::string>{"WinOpen 2 1 |"} : std::vector<std::string>{})
            << schedule;
        EXPECT_EQ(rig.started(), schedule.empty() ? std::vector<std::string>{"WinMod::2"} : std::vector<std::string>{})
            << schedule;
    }
}

TEST(InputPoints, AShuntGoesToThePanelOnlyFromA4420p) {
    for (const std::string type : {"4420p", "4420e"}) {
        PointsRig rig(type);
        rig.start();
        ASSERT_TRUE(rig.settle());
        const std::size_t changes = rig.publisher.changesOf("North@Lobby@Window");
        // Input 105 goes out as 005. On a 4420e the shunt is kept in the row alone, which is why
        // the row and the single published change are checked for both types and the line differs.
        const auto lines = rig.linesOf([&] { rig.command("Window", 75); });
        EXPECT_EQ(lines, type == "4420p" ? std::vector<std::string>{"I 07-X;005"} : std::vector<std::string>{})
            << type;
        EXPECT_EQ(rig.pointField("Window", "Shunted"), "Y") << type;
        EXPECT_EQ(rig.publisher.changesOf("North@Lobby@Window"), static_cast<int>(changes) + 1) << type;
        // Shunted, the alarm changes the state but posts nothing; a disarm does nothing more.
        EXPECT_TRUE(rig.posted([&] { rig.apm().PointAt(105)->SetState(105, 2, 1000); }).empty()) << type;
        EXPECT_TRUE(rig.linesOf([&] { rig.command("Window", 9); }).empty()) << type;
    }
}

TEST(InputPoints, ADisarmOfAnInputNotEnabledDoesNothing) {
    PointsRig rig;
    rig.setPoint("Window", "Enabled", "N");
    rig.start();
    ASSERT_TRUE(rig.settle());
    EXPECT_TRUE(rig.linesOf([&] { rig.command("Window", 9); }).empty());
    // Still empty rather than "Y": for an input not enabled the disarm stops before the row is
    // touched, not merely before a line is sent.
    EXPECT_EQ(rig.pointField("Window", "Shunted"), "");
}

TEST(OutputPoints, APulseSendsItsLengthAndReportsOfFifteenPostNothing) {
    PointsRig rig;
    rig.start();
    ASSERT_TRUE(rig.settle());
    std::vector<std::string> events;
    std::string state;
    // The state is read inside the action for the same reason as in the door commands: 7 is what
    // the command itself writes, before the panel reports.
    const auto lines = rig.linesOf([&] {
        events = rig.posted([&] { rig.command("Siren", 7); });
        state = rig.pointField("Siren", "Current State");
    });
    // The first 3 is the output, from address 303, and 003 is the "Pulse Length" of 3. The door's
    // grant, "O 07-P;1:009", shows the same two places with different numbers.
    EXPECT_EQ(lines, std::vector<std::string>{"O 07-P;3:003"});
    EXPECT_EQ(state, "7");
    EXPECT_EQ(events, std::vector<std::string>{"SirenCmd 7 2 ADMIN|"});
    EXPECT_TRUE(rig.posted([&] { rig.apm().PointAt(303)->SetState(303, 15, 1000); }).empty());
    EXPECT_EQ(rig.pointField("Siren", "Current State"), "2");
}

TEST(OutputPoints, TheInterlockLineNamesTheInputNumbersAndKeepsItsLength) {
    PointsRig rig;
    rig.addApmPoint("Yard", "112", "Input");
    for (int n = 130; n < 140; ++n)
        rig.addApmPoint("Extra" + std::to_string(n), std::to_string(n), "Input");
    // Ties one output to one input by a row of its own, so an output with several inputs has
    // several rows. The lambda returns nothing, as ASSERT_TRUE requires.
    const auto interlock = [](const std::string &output, const std::string &input) {
        pxPointInterlockRecord row;
        row.SetText("Name", output);
        row.SetText("APM", ApmRig::kApm);
        row.SetText("Network", "North");
        row.SetText("Type", "0");
        row.SetText("Input Name", input);
        row.SetText("Input APM", ApmRig::kApm);
        row.SetText("Input Network", "North");
        ASSERT_TRUE(pxPointInterlock().Insert(row)) << input;
    };
    interlock("Siren", "Window");
    interlock("Siren", "Yard");
    interlock("Siren", "Nowhere"); // no such input: adds nothing
    rig.addApmPoint("Horn", "304", "Output");
    for (int n = 130; n < 140; ++n)
        interlock("Horn", "Extra" + std::to_string(n));
    rig.start();
    ASSERT_TRUE(rig.settle());
    auto &siren = dynamic_cast<IOOutputPoint &>(*rig.apm().PointAt(303));
    // The line was already due at start-up, so the output is initialized again to catch it. Inputs
    // 105 and 112 appear as 5 and 12, without padding, while the output is written as 03.
    EXPECT_EQ(rig.linesOf([&] { siren.Initialize(true); }), std::vector<std::string>{"O 07-I;03:5,12"});
    auto &horn = dynamic_cast<IOOutputPoint &>(*rig.apm().PointAt(304));
    const std::string line = horn.InterlockLine();
    // Ten inputs are tied to the horn but seven are named. The line has 10 characters up to the
    // colon, 14 digits and 6 commas, 30 in all; an eighth input would make 33. Inputs that do not
    // fit are dropped whole, never cut in the middle of a number.
    EXPECT_EQ(line, "O 07-I;04:30,31,32,33,34,35,36");
    EXPECT_LE(line.size(), IOOutputPoint::kInterlockLineLength);
}

TEST(PointSchedules, TheScheduleIsEvaluatedOncePerIntervalAndReloadReportsItOnce) {
    PointsRig rig;
    rig.setPoint("Door1", "Time Schedule", "Office");
    rig.start();
    ASSERT_TRUE(rig.settle());
    CountingDoor &door = rig.door();
    EXPECT_EQ(door.scheduleChanges, 1) << "the reload's";
    EXPECT_EQ(rig.pointField("Door1", "Current State"), "3");
    // The interval lies from kScheduleRecheck up to, but not including, kScheduleRecheck +
    // kRecheckSpread, so the test checks the range and not a fixed value.
    EXPECT_GE(door.recheckTimer().interval(), kScheduleRecheck);
    EXPECT_LT(door.recheckTimer().interval(), kScheduleRecheck + kRecheckSpread);

    rig.services.activeSchedules.insert("Office");
    // The schedule is active by now, but neither call notices it, because the re-check interval
    // has not run out.
    door.CheckSchedule();
    door.CheckSchedule();
    EXPECT_EQ(door.scheduleChanges, 1) << "not yet due";
    // Advances by the upper bound of the interval, so the check is due whatever spread this door
    // was given.
    rig.ticks.advance(kScheduleRecheck + kRecheckSpread);
    door.CheckSchedule();
    // The schedule ends right after the evaluation, yet the next check comes within the new
    // interval and does not see it: the count stays at 2 and the door stays at 5.
    rig.services.activeSchedules.clear();
    door.CheckSchedule();
    EXPECT_EQ(door.scheduleChanges, 2) << "one evaluation in the interval";
    EXPECT_EQ(rig.pointField("Door1", "Current State"), "5");
}

TEST(PointMap, ADoorsAddressesOutsideTheMapAreLeftOutAndADoorLeavesOnlyItsOwnEntries) {
    PointsRig rig;
    // Written before start() so the door is made with a contact address the map has no entry for.
    // The door keeps the setting, and its other addresses must still be entered.
    rig.setDoor({{"Switch Point", "450"}});
    rig.start();
    ASSERT_TRUE(rig.settle());
    IOApm &apm = rig.apm();
    EXPECT_EQ(apm.PointAt(301), apm.PointAt(20)) << "the strike reaches the door";
    EXPECT_EQ(rig.door().switchPoint(), 450);
    // An output made later at the strike's address takes the entry; the door, destroyed,
    // leaves it alone.
    rig.addApmPoint("Lamp", "301", "Output");
    // Makes the Lamp, whose entry at 301 replaces the door's. The pointer is fetched after the
    // reload so that it refers to the new output.
    apm.ReloadPoints(true);
    IOPoint *lamp = apm.PointAt(301);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->name(), "Lamp");
    pxPointRecord row;
    row.SetText("Name", "Door1");
    row.SetText("Network", "North");
    row.SetText("APM", ApmRig::kApm);
    ASSERT_TRUE(pxPoint().Delete(row));
    // With its row gone the door is destroyed here, so door() must not be used afterwards. It
    // clears 20, which still led to it, but not 301, which now leads to the Lamp.
    apm.RemoveStalePoints();
    EXPECT_EQ(apm.PointAt(20), nullptr);
    EXPECT_EQ(apm.PointAt(301), lamp);
}

// A door's table check finds "Modified" = "Y" by a read of its own, among the rows its moment
// shares, and by a read of its own again when its row is no longer a door's (shared rows are
// the doors' only).
TEST(DoorTableCheck, AModifiedRowIsSentAgainHoweverTheCheckReadsIt) {
    struct Case {
        const char *name;
        const char *type;
        int checksBefore; // checks of the moment before: the fifth one on reads the shared rows
    };
    // With 0 checks before, the door's first check is the one tested; with 4 it is the fifth, the
    // one that turns to the shared rows.
    const Case cases[] = {{"read by the door", "Access", 0}, {"among the shared rows", "Access", 4},
                          {"a row of another type", "Input", 4}};
    std::uint32_t moment = 0;
    for (const Case &c : cases) {
        PointsRig rig;
        pxAccessSchedule().Create(); // the moment's rows are read from every table a check reads
        rig.start();
        ASSERT_TRUE(rig.settle()) << c.name;
        // A moment of its own: the rigs' clocks run alike, and the moments outlive the rigs.
        rig.ticks.advance(moment += 10000);
        // Changed only after start(), because the point has to be made as a door before its row
        // can stop being a door's.
        rig.setPoint("Door1", "Type", c.type);
        for (int i = 0; i < c.checksBefore; ++i)
            rig.door().CheckTables();
        // Set after the earlier checks, so that the single check below is the one that has to find
        // it; "N" afterwards shows that it did.
        rig.setPoint("Door1", "Modified", "Y");
        rig.door().CheckTables();
        EXPECT_EQ(rig.pointField("Door1", "Modified"), "N") << c.name;
    }
}

TEST(DoorLoading, AReleaseLowersTheLoadingCountOnce) {
    PointsRig rig;
    rig.start();
    ASSERT_TRUE(rig.settle());
    IONetwork &net = *rig.net;
    EXPECT_EQ(net.downloadsRunning(), 0) << "loading ended with nothing pending";
    rig.command("Door1", 66); // readdcard: loading starts again
    EXPECT_TRUE(rig.door().counted());
    EXPECT_EQ(net.downloadsRunning(), 1);
    // The count goes 0, 1 by the command, 2 here, then 1 by the release. The second download keeps
    // it above zero, so if the end of the loading lowered it again the result would be 0 and the
    // test would show it.
    net.BeginDownload(); // another door of the network loading
    rig.door().Release();
    EXPECT_EQ(net.downloadsRunning(), 1);
    rig.door().LoadCardsStep();
    EXPECT_EQ(net.downloadsRunning(), 1) << "the end of the loading does not lower it again";
}

} // namespace
} // namespace orvessa::test
