// The APM state dialogs against a simulated panel at address 7, driven through the window layer
// as the operator drives them: what they list, what each button sends or changes, the two
// enable rules, and a dialog whose APM goes away while it is open. The dialog stays open while
// the network runs on (nothing in it waits).
#include "tests/ioserver/panels/apm4420k_fixture.h"
#include "tests/ioserver/panels/apm4420p_fixture.h"
#include "tests/ioserver/points/elevator_fixture.h"
#include "ioserver/windows/apm_state_dialog.h"
#include "ioserver/windows/elevator_state_dialog.h"
#include "ioserver/points/access_point.h"
#include "ioserver/networks/network.h"
#include "ioserver/schedules/schedule_rows.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace orvessa::test {
namespace {

using D = ApmPropertiesDialog;

// The dialog as the APM menu opens it, left open as an operator leaves it.
QPointer<ApmPropertiesDialog> openDialog(IOApm &apm, ApmDialog kind) {
    // The driver does nothing to the dialog, so Show returns with it still open and the test
    // presses the buttons itself. The caller holds a QPointer because the dialog can be deleted
    // behind its back; the pointer then reads as null.
    ui::queueDialogDriver([](ui::Dialog &) {});
    return ApmPropertiesDialog::Show(nullptr, apm, kind);
}

std::vector<std::string> listLines(const ui::Dialog &d, int id) {
    std::vector<std::string> out;
    const auto *list = d.control<ui::ListBox>(id);
    for (int i = 0; i < list->GetCount(); ++i)
        out.push_back(list->GetString(i).toStdString());
    return out;
}

std::string shown(const ui::Dialog &d, int id) { return d.control<QLabel>(id)->text().toStdString(); }
// Hands the click to the dialog without going through the button widget, so it says nothing about
// whether the button is grey; reloads() checks that.
void press(ui::Dialog &d, int id) { d.notify(id, ui::Notify::Clicked); }
// The operator's click: the box changes, then the dialog hears of it.
void click(ui::Dialog &d, int id) { d.control<QCheckBox>(id)->click(); }

// Which of the four reload buttons can be pressed, as "107 105 104 106" with "-" for a grey one.
std::string reloads(const ui::Dialog &d) {
    // The order is that of the loop below, not numeric: reload all, schedules, holidays, cards.
    // With all four grey the result is "- - - -".
    std::string out;
    for (const int id : {D::ID_RELOAD_ALL, D::ID_RELOAD_SCHEDULES, D::ID_RELOAD_HOLIDAYS, D::ID_RELOAD_CARDS})
        out += (out.empty() ? "" : " ") + (d.control(id)->isEnabled() ? std::to_string(id) : std::string("-"));
    return out;
}

// Changes one field of a point's detail row, found by name, network and APM. Table and Row must
// belong together, as pxInputPoint and pxInputPointRecord do. The ASSERT ends only this helper,
// not the calling test, though the test still fails.
template <class Table, class Row>
void setDetail(const std::string &name, typename Row::FieldName field, const std::string &value) {
    Row row;
    row.SetText("Name", name);
    row.SetText("Network", "North");
    row.SetText("APM", ApmRig::kApm);
    ASSERT_TRUE(Table().Modify(row, [&](pxRecord &current) {
        pxSetText(current, field.index, value);
        return true;
    })) << name;
}

// Writes the state into the point's row and reads it back, so a change that did not take is
// reported here under the point's name and not later as a wrong list line.
void setState(const std::string &point, const std::string &state) {
    ChangePointField(point, ApmRig::kApm, "North", "Current State", state);
    pxPointRecord row;
    ASSERT_TRUE(FindPointRow(point, ApmRig::kApm, "North", row)) << point;
    ASSERT_EQ(std::string(row.Text("Current State")), state) << point;
}

// What a door needs to load a card: the card's access group "G" holds schedule "Office" at the
// door, whose interval "Weekday" is the door's zone A.
void grantAtDoor(const std::string &door, int hash, const std::vector<std::string> &cards) {
    // These objects serve only to create the tables, which must exist before the inserts below.
    // The last two, pxCardGroups and pxAGCG, get no rows here.
    for (_pxClass *table : std::initializer_list<_pxClass *>{new pxAccessSchedule, new pxAccessInterval, new pxCardAG,
                                                            new pxCardGroups, new pxAGCG}) {
        table->Create();
        delete table;
    }
    pxAccessScheduleRecord schedule;
    schedule.SetText("Access Group", "G");
    schedule.SetText("Door", door);
    schedule.SetText("Hash Number", std::to_string(hash));
    schedule.SetText("Time Schedule", "Office");
    schedule.SetText("Type", "Door");
    ASSERT_TRUE(pxAccessSchedule().Insert(schedule));
    // Tied to the schedule row above by the same door name and hash number; a test must pass the
    // hash number it also gives the door's point.
    pxAccessIntervalRecord zone;
    zone.SetText("Door", door);
    zone.SetText("Hash Number", std::to_string(hash));
    zone.SetText("Time Interval", "Weekday");
    zone.SetText("APM Zone", "A");
    zone.SetText("Times Used", "1");
    ASSERT_TRUE(pxAccessInterval().Insert(zone));
    // One grant row per card, all in group "G", so a single schedule row serves every card.
    for (const std::string &card : cards) {
        pxCardAGRecord grant;
        grant.SetText("Card", card);
        grant.SetText("Access Group", "G");
        ASSERT_TRUE(pxCardAG().Insert(grant)) << card;
    }
}

std::vector<std::string> startingWith(const std::vector<std::string> &lines, const std::string &prefix) {
    std::vector<std::string> out;
    for (const std::string &line : lines)
        if (line.starts_with(prefix))
            out.push_back(line);
    return out;
}

// The questions the rig's recorder answered, as "caption | text".
std::vector<std::string> asked(NetworkRig &rig) {
    std::vector<std::string> out;
    for (const ui::BoxRequest &box : rig.boxes.boxes)
        out.push_back(box.caption + " | " + box.text);
    // Emptied on each call, so the next call returns only the questions asked since this one.
    rig.boxes.boxes.clear();
    return out;
}

// Each test runs once per link type, and the parameter goes into the rig's set-up.
class ApmStateDialogs : public ::testing::TestWithParam<Link> {
protected:
    // A driver still queued when a test ends early would otherwise be there for the next test's
    // dialog.
    ~ApmStateDialogs() override { ui::clearDialogDrivers(); }
};

// Covers each way a state becomes a word: names from the detail row, fixed words, "Unknown" for a
// state without a word, and nothing at all when the output's row is missing.
TEST_P(ApmStateDialogs, ListsShowEachPointWithItsStateWordAsTheDialogOpens) {
    Rig4420e rig({.link = GetParam(), .dualDoor = true});
    // The lists show a number within the kind of point, not the address given here: input 101 is
    // listed as 1, door 20 as 1, door 21 as 2 and output 301 as 1. Input 9 keeps its 9.
    rig.addApmPoint("Tamper", "9", "Input");
    rig.addApmPoint("Hall", "101", "Input");
    rig.addApmPoint("Vault", "102", "Input");
    rig.addApmPoint("Yard", "103", "Input");
    rig.addApmPoint("Front", "20", "Access");
    rig.addApmPoint("Back", "21", "Access");
    rig.addApmPoint("Horn", "301", "Output");
    rig.addApmPoint("Lamp", "302", "Output");
    rig.addApmPoint("Bell", "303", "Output");
    for (const char *input : {"Tamper", "Hall", "Vault", "Yard"}) {
        // State 1 shows the closed name and state 2 the open name, so "Hall" in state 1 reads
        // "Shut" and "Vault" in state 2 reads "Ajar".
        setDetail<pxInputPoint, pxInputPointRecord>(input, "Closed Name", "Shut");
        setDetail<pxInputPoint, pxInputPointRecord>(input, "Open Name", "Ajar");
    }
    setDetail<pxOutputPoint, pxOutputPointRecord>("Lamp", "Closed Name", "Dark");
    rig.start();
    setState("Tamper", "1");
    setState("Hall", "1");
    setState("Vault", "2");
    // Neither closed nor open, so this input must read "Unknown" although both of its names are
    // set.
    setState("Yard", "12");
    setState("Front", "3");
    setState("Back", "5");
    setState("Horn", "7");
    setState("Lamp", "1");
    setState("Bell", "7");
    // "Bell" has the same state 7 as "Horn", so the missing row alone explains why one line ends
    // in "Pulse" and the other in nothing. The row goes after start(), when the point exists and
    // still gets its line.
    pxOutputPointRecord bell;
    bell.SetText("Name", "Bell");
    bell.SetText("Network", "North");
    bell.SetText("APM", ApmRig::kApm);
    ASSERT_TRUE(pxOutputPoint().Delete(bell)) << "the output's row goes after its point was made";

    QPointer<ApmPropertiesDialog> d = openDialog(rig.apm(), ApmDialog::State);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->resourceId(), ApmStateDialog::kResourceId);
    EXPECT_EQ(shown(*d, D::ID_NAME), "Lobby");
    EXPECT_EQ(shown(*d, D::ID_TYPE), "4420e");
    EXPECT_EQ(shown(*d, D::ID_ADDRESS), "7");
    EXPECT_EQ(listLines(*d, D::ID_INPUTS), (std::vector<std::string>{"9   Tamper    Shut", "1   Hall    Shut",
                                                                     "2   Vault    Ajar", "3   Yard    Unknown"}));
    EXPECT_EQ(listLines(*d, D::ID_DOORS), (std::vector<std::string>{"1   Front    Secure", "2   Back    Access"}));
    EXPECT_EQ(listLines(*d, D::ID_OUTPUTS),
              (std::vector<std::string>{"1   Horn    Pulse", "2   Lamp    Dark", "3   Bell    "}))
        << "no state word for an output without its \"outputpt\" row";
    EXPECT_TRUE(d->control<QCheckBox>(D::ID_ENABLED)->isChecked());
    // control() gives null for an id the dialog does not have, which is how the missing button is
    // recognised.
    EXPECT_EQ(d->control(D::ID_WARM_RESTART), nullptr) << "dialog 102 has no restarts";

    // Both rows change under the open dialog. Its lines must stay as they were, and only a dialog
    // opened afterwards shows the new states.
    setState("Back", "4");
    setState("Hall", "2");
    EXPECT_EQ(listLines(*d, D::ID_DOORS)[1], "2   Back    Access") << "the lists are not refreshed";
    d->closeWindow(ui::IdOk);
    QPointer<ApmPropertiesDialog> again = openDialog(rig.apm(), ApmDialog::State);
    ASSERT_TRUE(again);
    EXPECT_EQ(listLines(*again, D::ID_DOORS)[1], "2   Back    Unknown") << "an alarm is no door word";
    EXPECT_EQ(listLines(*again, D::ID_INPUTS)[1], "1   Hall    Ajar");
    again->closeWindow(ui::IdOk);
}

TEST_P(ApmStateDialogs, TimeSchedulesReloadOnlyOnTheirOwnModel) {
    {
        // The inner block ends this rig before the second one is built, so the two panels never
        // exist side by side.
        ApmRig rig({.link = GetParam(), .type = "4420", .address = 7});
        rig.start();
        QPointer<ApmPropertiesDialog> d = openDialog(rig.apm(), ApmDialog::State);
        ASSERT_TRUE(d);
        // Compared without withoutClock(), so the press must produce no line of any kind.
        EXPECT_EQ(rig.linesOf([&] { press(*d, D::ID_RELOAD_SCHEDULES); }), std::vector<std::string>{})
            << "a 4420 reloads no schedules";
        d->closeWindow(ui::IdOk);
    }
    Rig4420e rig({.link = GetParam()});
    // The scheduled point is there to give the "Q" lines and the zone to give the "Z" lines;
    // without either row the matching check below would have nothing to find.
    rig.addScheduledPoint("Hall", "101", "Input", "Office");
    rig.addZone("1", "A", "Weekday", "Y");
    rig.start();
    QPointer<ApmPropertiesDialog> d = openDialog(rig.apm(), ApmDialog::State);
    ASSERT_TRUE(d);
    const std::vector<std::string> sent = withoutClock(rig.linesOf([&] { press(*d, D::ID_RELOAD_SCHEDULES); }));
    EXPECT_FALSE(startingWith(sent, "Z 07-").empty()) << joined(sent) << ": the access intervals";
    EXPECT_FALSE(startingWith(sent, "Q 07-").empty()) << joined(sent) << ": the point schedules";
    EXPECT_TRUE(asked(rig).empty()) << "no question";
    d->closeWindow(ui::IdOk);
}

// The address in the line tells the two answers apart: "H 00-" goes to every panel, "H 07-" only
// to the panel at address 7.
TEST_P(ApmStateDialogs, HolidaysGoToEveryPanelOnYesAndToThisOneOnNo) {
    Rig4420e rig({.link = GetParam()});
    rig.start();
    QPointer<ApmPropertiesDialog> d = openDialog(rig.apm(), ApmDialog::State);
    ASSERT_TRUE(d);
    for (const auto &[answer, prefix] : {std::pair{ui::AnswerYes, "H 00-"}, std::pair{ui::AnswerNo, "H 07-"}}) {
        // The answer has to be queued before the press, because the question is asked and answered
        // inside the button's handler.
        rig.boxes.answers.push_back(answer);
        const std::vector<std::string> sent = withoutClock(rig.linesOf([&] { press(*d, D::ID_RELOAD_HOLIDAYS); }));
        EXPECT_EQ(asked(rig), std::vector<std::string>{"Holidays | Would you like to load Holidays Globally?"});
        // Must come before the next check: with no lines at all, both counts there would be 0 and
        // would agree.
        ASSERT_FALSE(sent.empty()) << prefix;
        // Equal counts mean that every line sent carries the prefix, so no line for the other
        // scope is mixed in.
        EXPECT_EQ(startingWith(sent, prefix).size(), sent.size()) << prefix << ": " << joined(sent);
    }
    d->closeWindow(ui::IdOk);
}

// Runs both restarts on both models. Each button is pressed twice, first answered No and then Yes,
// so the same dialog proves that No leaves it usable.
TEST_P(ApmStateDialogs, RestartsAskFirstAndNoSendsNothing) {
    struct Case {
        const char *name;
        ApmDialog kind;
        int button;
        const char *line;
    };
    for (const Case &c : {Case{"4420p warm", ApmDialog::Model4420p, D::ID_WARM_RESTART, "X 07-W"},
                          Case{"4420p cold", ApmDialog::Model4420p, D::ID_COLD_RESTART, "X 07-C"},
                          Case{"4420k warm", ApmDialog::Model4420k, D::ID_WARM_RESTART, "X 07-W"},
                          Case{"4420k cold", ApmDialog::Model4420k, D::ID_COLD_RESTART, "X 07-C"}}) {
        SCOPED_TRACE(c.name);
        // Held through the base class so that one test body serves both models; each case gets a
        // fresh rig and panel.
        std::unique_ptr<ApmRig> rig;
        if (c.kind == ApmDialog::Model4420p)
            rig = std::make_unique<Rig4420p>(ApmSetUp{.link = GetParam()});
        else
            rig = std::make_unique<Rig4420k>(ApmSetUp{.link = GetParam()});
        rig->start();
        QPointer<ApmPropertiesDialog> d = openDialog(rig->apm(), c.kind);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->resourceId(), c.kind == ApmDialog::Model4420p ? Apm4420pDialog::kResourceId
                                                                   : Apm4420kDialog::kResourceId);
        rig->boxes.answers.push_back(ui::AnswerNo);
        EXPECT_EQ(withoutClock(rig->linesOf([&] { press(*d, c.button); })), std::vector<std::string>{});
        rig->boxes.answers.push_back(ui::AnswerYes);
        // The whole list is compared, so a Yes must send exactly this one line and nothing besides
        // the clock.
        EXPECT_EQ(withoutClock(rig->linesOf([&] { press(*d, c.button); })), std::vector<std::string>{c.line});
        EXPECT_EQ(asked(*rig), (std::vector<std::string>{"WARNING | Are you sure?", "WARNING | Are you sure?"}));
        d->closeWindow(ui::IdOk);
    }
}

// Follows the "Initialized" field through the work: "Y" after the start, still "Y" after No, and
// "P" once a confirmed initialize is under way. The first Yes checks the lines sent, the second
// checks the row.
TEST_P(ApmStateDialogs, InitializeMarksTheRowThenSendsTheInitSchedulesAndCards) {
    for (const ApmDialog kind : {ApmDialog::Model4420p, ApmDialog::Model4420k}) {
        const char *name = kind == ApmDialog::Model4420p ? "4420p" : "4420k";
        SCOPED_TRACE(name);
        std::unique_ptr<ApmRig> rig;
        if (kind == ApmDialog::Model4420p)
            rig = std::make_unique<Rig4420p>(ApmSetUp{.link = GetParam()});
        else
            rig = std::make_unique<Rig4420k>(ApmSetUp{.link = GetParam()});
        rig->start();
        // The starting point for the No case below; without it an unchanged "Y" would prove
        // nothing.
        ASSERT_EQ(rig->apmField(ApmRig::kApm, "Initialized"), "Y");
        QPointer<ApmPropertiesDialog> d = openDialog(rig->apm(), kind);
        ASSERT_TRUE(d);
        rig->boxes.answers.push_back(ui::AnswerNo);
        EXPECT_EQ(withoutClock(rig->linesOf([&] { press(*d, D::ID_INITIALIZE); })), std::vector<std::string>{});
        EXPECT_EQ(rig->apmField(ApmRig::kApm, "Initialized"), "Y") << "No changes nothing";
        rig->boxes.answers.push_back(ui::AnswerYes);
        const std::vector<std::string> sent = withoutClock(rig->linesOf([&] { press(*d, D::ID_INITIALIZE); }));
        EXPECT_EQ(asked(*rig), (std::vector<std::string>{"WARNING | Are you sure?", "WARNING | Are you sure?"}));
        ASSERT_FALSE(sent.empty());
        EXPECT_TRUE(sent.front().starts_with("C 07-B")) << joined(sent) << ": the row was marked uninitialised first";
        EXPECT_GT(sent.size(), 1u) << joined(sent) << ": the schedules follow";
        // This press is not wrapped in linesOf(), so the network does not run between the press
        // and the two reads of the row.
        rig->boxes.answers.push_back(ui::AnswerYes);
        press(*d, D::ID_INITIALIZE); // the row before the panel answers
        EXPECT_EQ(rig->apmField(ApmRig::kApm, "Modified"), "Y");
        EXPECT_EQ(rig->apmField(ApmRig::kApm, "Initialized"), "P") << "from \"N\", the initialize under way";
        // Lets the network run on with the initialize just asked for before the dialog closes.
        rig->tick();
        d->closeWindow(ui::IdOk);
    }
}

// The box acts only if the row still holds the opposite of what the box now asks for. Row and APM
// are set apart on purpose here to show that the row decides.
TEST_P(ApmStateDialogs, TheEnableBoxActsOnlyWhenTheRowIsInTheOppositeState) {
    Rig4420e rig({.link = GetParam()});
    rig.start();
    QPointer<ApmPropertiesDialog> d = openDialog(rig.apm(), ApmDialog::State);
    ASSERT_TRUE(d);
    EXPECT_EQ(reloads(*d), "107 105 104 106");

    // The row is changed behind the APM's back. The click unchecks the box, which asks for "N",
    // and the row already holds "N", so neither the APM nor the buttons change.
    rig.setApmField("Enabled", "N");
    click(*d, D::ID_ENABLED);
    EXPECT_TRUE(rig.apm().enabled()) << "the row said \"N\" already: the APM stays enabled";
    EXPECT_EQ(reloads(*d), "107 105 104 106") << "and the buttons stay";

    rig.setApmField("Enabled", "Y");
    click(*d, D::ID_ENABLED); // checked again: the row says "Y", nothing to do
    EXPECT_TRUE(rig.apm().enabled());
    // Now the box goes from checked to unchecked while the row says "Y", so this click does
    // disable the APM, write "N" and grey the reloads.
    click(*d, D::ID_ENABLED);
    EXPECT_FALSE(rig.apm().enabled());
    EXPECT_EQ(rig.apmField(ApmRig::kApm, "Enabled"), "N");
    EXPECT_EQ(reloads(*d), "- - - -");
    click(*d, D::ID_ENABLED);
    EXPECT_TRUE(rig.apm().enabled());
    EXPECT_EQ(rig.apmField(ApmRig::kApm, "Enabled"), "Y");
    EXPECT_EQ(reloads(*d), "107 105 104 106");
    d->closeWindow(ui::IdOk);

    // Disabled directly, not through a box, so the new dialog has to take its check mark and grey
    // buttons from what it finds on opening.
    rig.apm().Disable();
    QPointer<ApmPropertiesDialog> disabled = openDialog(rig.apm(), ApmDialog::State);
    ASSERT_TRUE(disabled);
    EXPECT_FALSE(disabled->control<QCheckBox>(D::ID_ENABLED)->isChecked());
    EXPECT_EQ(reloads(*disabled), "- - - -") << "a disabled APM opens with the reloads grey";
    disabled->closeWindow(ui::IdOk);
}

// Follows the flags of three cards: "III" when loaded, "FFF" right after a confirmed reload, and
// "III" again once the network has sent them.
TEST_P(ApmStateDialogs, ReloadCardsMarksEveryLoadedCardOfTheDoorToLoadAgain) {
    // Names the door's own card table. The table, the door's point and the grant rows must all use
    // this number, or the door would not be tied to these cards.
    constexpr int kHash = 42;
    Rig4420p rig({.link = GetParam(), .realPoints = true});
    pxDoorCard(kHash).Create();
    rig.addApmPoint("Front", "20", "Access");
    ASSERT_TRUE(ChangePointField("Front", ApmRig::kApm, "North", "Hash Number", std::to_string(kHash)));
    grantAtDoor("Front", kHash, {"1001", "1002", "1003"});
    for (const char *card : {"1001", "1002", "1003"}) {
        rig.addCard(card);
        pxDoorCardRecord row;
        row.SetText("Flags", "I");
        row.SetText("Card", card);
        row.SetNumber("Intervals", 1);
        ASSERT_TRUE(pxDoorCard(kHash).Insert(row)) << card;
    }
    // Joins the flags of all rows into one string, so "III" also says that there are exactly three
    // cards. SelectEnd() closes the selection after the last row.
    const auto flags = [&] {
        std::string out;
        pxDoorCard table(kHash);
        pxDoorCardRecord row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            out += row.Text("Flags");
        table.SelectEnd();
        return out;
    };
    rig.start();
    // Waits for the door to finish its first load, so that later "U" lines can be put down to the
    // reload. The cast to a reference throws if point 20 is not an access point.
    ASSERT_TRUE(rig.runUntil([&] { return dynamic_cast<IOAccessPoint &>(*rig.apm().OwnedPoint(20)).cardsLoaded(); }));
    ASSERT_EQ(flags(), "III");
    QPointer<ApmPropertiesDialog> d = openDialog(rig.apm(), ApmDialog::Model4420p);
    ASSERT_TRUE(d);

    rig.boxes.answers.push_back(ui::AnswerNo);
    press(*d, D::ID_RELOAD_CARDS);
    EXPECT_EQ(flags(), "III") << "No changes nothing";
    rig.boxes.answers.push_back(ui::AnswerYes);
    press(*d, D::ID_RELOAD_CARDS);
    EXPECT_EQ(asked(rig), (std::vector<std::string>{"WARNING | Are you sure you want to reload cards?",
                                                 "WARNING | Are you sure you want to reload cards?"}));
    // Read before the network runs again; once it runs, the flags go back to "I" as the cards are
    // sent.
    EXPECT_EQ(flags(), "FFF");
    // Lines already sent are counted first, so the check below asks for three new ones, one per
    // card, and the first load cannot satisfy it.
    const std::size_t cardLines = startingWith(rig.commands(), "U 07-").size();
    EXPECT_TRUE(rig.runUntil([&] { return flags() == "III"; })) << "the cards go out again, the dialog still open";
    EXPECT_TRUE(rig.runUntil([&] { return startingWith(rig.commands(), "U 07-").size() >= cardLines + 3; }))
        << joined(rig.commands());
    EXPECT_TRUE(d && d->isRunning());
    d->closeWindow(ui::IdOk);
}

// The floor number is the output's address less 304, in two digits: 305 is "01", 306 is "02" and
// 314 is "10". "Roof" is added first but listed last, so the order comes from the floor and not
// from the order of adding.
TEST_P(ApmStateDialogs, ElevatorFloorsInFloorOrderWithTheirStates) {
    RigElevator rig({.link = GetParam()});
    rig.addElevatorRow();
    rig.addApmPoint("Roof", "314", "Output");
    rig.addApmPoint("Lobby floor", "305", "Output");
    rig.addApmPoint("Garage", "306", "Output");
    setDetail<pxOutputPoint, pxOutputPointRecord>("Lobby floor", "Open Name", "Released");
    setDetail<pxOutputPoint, pxOutputPointRecord>("Roof", "Closed Name", "Held");
    rig.start();
    setState("Lobby floor", "2");
    setState("Roof", "1");
    // A state that is neither 1 nor 2, so "Garage" must read "Unknown".
    setState("Garage", "9");
    // The 4420k kind is asked for, but the APM is an elevator, and that decides which dialog
    // opens.
    QPointer<ApmPropertiesDialog> d = openDialog(rig.apm(), ApmDialog::Model4420k);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->resourceId(), ApmIOElevatorDialog::kResourceId) << "an elevator opens its own dialog";
    EXPECT_EQ(d->windowTitle().toStdString(), "Elevator");
    EXPECT_EQ(listLines(*d, ApmIOElevatorDialog::ID_FLOORS),
              (std::vector<std::string>{"01   Lobby floor    Released", "02   Garage    Unknown", "10   Roof    Held"}));
    d->closeWindow(ui::IdOk);
}

// The counterpart of the test for dialog 102: here the row is written by the click but not
// consulted first.
TEST_P(ApmStateDialogs, ElevatorEnableBoxActsOnTheElevatorWhateverTheRowSays) {
    RigElevator rig({.link = GetParam()});
    rig.addElevatorRow();
    rig.start();
    QPointer<ApmPropertiesDialog> d = openDialog(rig.apm(), ApmDialog::Model4420k);
    ASSERT_TRUE(d);
    EXPECT_EQ(reloads(*d), "107 105 104 106");
    click(*d, D::ID_ENABLED);
    EXPECT_FALSE(rig.apm().enabled());
    EXPECT_EQ(rig.apmField(ApmRig::kApm, "Enabled"), "N");
    EXPECT_EQ(reloads(*d), "- - - -") << "greyed at once";
    click(*d, D::ID_ENABLED);
    EXPECT_TRUE(rig.apm().enabled());
    EXPECT_EQ(reloads(*d), "107 105 104 106") << "and back";

    // The same set-up that leaves the APM enabled in dialog 102: the row already says "N" while
    // the elevator is running.
    rig.setApmField("Enabled", "N");
    click(*d, D::ID_ENABLED);
    EXPECT_FALSE(rig.apm().enabled()) << "unlike dialog 102, the row already saying \"N\" does not stop it";
    EXPECT_EQ(reloads(*d), "- - - -");
    d->closeWindow(ui::IdOk);
}

// Takes the APM away under an open dialog and checks the stages in turn: closed with no APM, deaf
// to its buttons, and at last deleted.
TEST_P(ApmStateDialogs, ADialogWhoseApmIsDestroyedClosesAndNoButtonReachesIt) {
    Rig4420p rig({.link = GetParam()});
    rig.start();
    QPointer<ApmPropertiesDialog> d = openDialog(rig.apm(), ApmDialog::Model4420p);
    ASSERT_TRUE(d);
    EXPECT_EQ(withoutClock(rig.linesOf([&] { rig.apm().SendRaw("STILL"); })).size(), 1u)
        << "the network runs on while the dialog is open";
    ASSERT_TRUE(d->isRunning());

    // "destroyapm": the row is gone, the network drops the APM.
    pxAPMRecord row;
    // The row read here is what Delete() is given, and it has to be gone before the command tells
    // the network to look again.
    ASSERT_TRUE(FindApmRow(ApmRig::kApm, "North", row));
    ASSERT_TRUE(pxAPM().Delete(row));
    EXPECT_TRUE(rig.net->DispatchCommand("North", NMessage(IONetwork::CMD_DESTROYAPM, "North", 0, 0, 0)));
    ASSERT_EQ(rig.net->ApmAt(7), nullptr);
    // The object must outlive its closing for now, because the presses below still go to it.
    ASSERT_TRUE(d) << "closed, deleted later";
    EXPECT_FALSE(d->isRunning());
    EXPECT_EQ(d->Apm(), nullptr);
    // Compared after the presses and a tick, so a command that was only queued by a button would
    // show as well.
    const std::size_t before = rig.commands().size();
    for (const int button : {D::ID_WARM_RESTART, D::ID_COLD_RESTART, D::ID_INITIALIZE, D::ID_RELOAD_ALL,
                             D::ID_RELOAD_CARDS, D::ID_RELOAD_HOLIDAYS, D::ID_RELOAD_SCHEDULES})
        press(*d, button);
    click(*d, D::ID_ENABLED);
    EXPECT_TRUE(asked(rig).empty()) << "no button asks anything of a gone APM";
    rig.tick();
    EXPECT_EQ(rig.commands().size(), before);
    // Qt holds back objects given to deleteLater() until their DeferredDelete event is delivered.
    // Sending it by hand makes the deletion happen here, and the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d) << "the closed dialog is deleted";
}

// The APM is freed inside the button's own handler, between the question and its answer, so the
// handler has to find out after the question that its APM is gone.
TEST_P(ApmStateDialogs, AnApmThatGoesWhileAQuestionWaitsIsNotReachedAfterIt) {
    Rig4420p rig({.link = GetParam()});
    rig.start();
    QPointer<ApmPropertiesDialog> d = openDialog(rig.apm(), ApmDialog::Model4420p);
    ASSERT_TRUE(d);
    // The network goes down while the operator reads the question, and the operator says Yes.
    const ui::BoxHook previous = ui::setMessageBoxHook([&](const ui::BoxRequest &) {
        // Runs in place of the rig's recorder, while the restart handler is still waiting for the
        // return value.
        rig.net->DestroyApms();
        return ui::AnswerYes;
    });
    press(*d, D::ID_WARM_RESTART);
    // The hook refers to this test's rig, so the earlier one is put back before the rig goes.
    ui::setMessageBoxHook(previous);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->isRunning()) << "closed once its handler was done";
    // Gives a restart that had been queued time to go out, so that the count of 0 below means
    // something.
    rig.tick();
    rig.tick();
    EXPECT_EQ(rig.countCommand("X 07-W"), 0) << "no restart reached the freed APM";
}

INSTANTIATE_TEST_SUITE_P(Links, ApmStateDialogs, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const ::testing::TestParamInfo<Link> &info) {
                             // Makes the link readable in the test's name, which then ends in
                             // "/Pty" or "/Tcp" instead of an index.
                             return info.param == Link::Pty ? std::string("Pty") : std::string("Tcp");
                         });

} // namespace
} // namespace orvessa::test
