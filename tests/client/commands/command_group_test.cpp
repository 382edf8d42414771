// The point-group command dialogs against a "ptgptype" table as the hardware program writes it;
// every command is read off the I/O server's mailslot as the server would take it.
#include "client/commands/command_group_dialogs.h"
#include "client/commands/command_resources.h"
#include "tests/client/commands/command_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace orvessa::test {
namespace {

using namespace client;
using Commands = std::vector<std::string>;

// A group dialog whose debounce ticks are held back on request.
template <typename Base>
class Held : public Base {
public:
    using Base::Base;
    // While this is true the debounce never sees its own timer tick, so a second press falls
    // inside the same debounce however slow the machine is.
    bool holdDebounce = false;

protected:
    void timerEvent(QTimerEvent *event) override {
        // Only the debounce's timer is held; idFor maps Qt's timer id back to the dialog's own. A
        // held tick is dropped without stopping the timer, so ticks get through again once the
        // flag is cleared. All other timers still reach Base.
        if (holdDebounce && this->timers_.idFor(event->timerId()) == ActionDebounce::TimerId)
            return;
        Base::timerEvent(event);
    }
};

// One table holds the groups of all three types, so each dialog must pick out its own. The
// constructor fills it before a test opens a dialog.
class GroupDialogs : public CommandDialogTest {
protected:
    GroupDialogs() {
        // GroupB goes in before GroupA so that a list in table order can be told from a sorted
        // one.
        addGroup("GroupB", "Output");
        addGroup("GroupA", "Output");
        addGroup("Front Doors", "Access");
        addGroup("Perimeter", "Input");
    }
    void addGroup(const std::string &name, const std::string &type) {
        pxPointGroupTypeRecord row;
        row.SetText("Name", name);
        row.SetText("Type", type);
        // A failed assertion leaves only this helper: the constructor and the test run on with the
        // failure recorded.
        ASSERT_TRUE(pxPointGroupType().Insert(row)) << name;
    }
    template <typename D>
    std::unique_ptr<Held<D>> open() {
        // The link reads user and mask through lambdas on the fixture, so a test changes the
        // rights by setting mask. The dialog must not outlive the fixture; as a local of the test
        // body it doesn't.
        auto dialog = std::make_unique<Held<D>>(nullptr, link());
        dialog->create();
        return dialog;
    }
    // Reads the list box from top to bottom, so comparing the result checks the order as well as
    // the names.
    static std::vector<std::string> lines(ui::Dialog &d) {
        std::vector<std::string> out;
        auto *list = d.control<ui::ListBox>(GroupListId);
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetString(i).toStdString());
        return out;
    }
    static void choose(ui::Dialog &d, const std::string &group) {
        auto *list = d.control<ui::ListBox>(GroupListId);
        // The view's own selection is moved, so the dialog hears of it as it would of a click. The
        // group must be one the list shows, since the index found is used unchecked.
        list->setCurrentIndex(list->Lines().index(list->FindExactString(QString::fromStdString(group))));
    }
    // Builds the expected text of a group command: group("open", "GroupA") gives
    // [group(open(GroupA`1`<now>`0`0`OP1`))]. The default time matches what takeSent writes for a
    // command sent now; a scheduled command needs its seconds passed instead. OP1 is the fixture's
    // user.
    static std::string group(const std::string &verb, const std::string &target, const std::string &time = "<now>") {
        return "[group(" + verb + "(" + target + "`1`" + time + "`0`0`OP1`))]";
    }
};

TEST_F(GroupDialogs, TheOutputGroupDialogSendsOpenCloseAndPulseForTheChosenGroup) {
    auto d = open<CommandOutputPointGroupDialog>();
    EXPECT_EQ(d->windowTitle().toStdString(), "Command Output Point Group");
    EXPECT_EQ(lines(*d), (std::vector<std::string>{"GroupA", "GroupB"})) << "the output groups, sorted";
    EXPECT_EQ(d->GroupName(), "GroupA") << "the first in sort order is chosen";
    EXPECT_EQ(text(*d, GroupFirstButtonId), "&Open");
    EXPECT_EQ(text(*d, GroupSecondButtonId), "Clo&se");
    EXPECT_EQ(text(*d, PrimaryButtonId), "&Pulse");
    for (int id : {GroupShuntButtonId, GroupCancelShuntButtonId, ReaderLockButtonId, GroupUnlockButtonId})
        EXPECT_TRUE(d->control(id)->isHidden()) << id;

    press(*d, GroupFirstButtonId);
    // takeSent also waits a little after the first command, so a second one sent by the same press
    // would fail the comparison.
    EXPECT_EQ(takeSent(1), Commands{group("open", "GroupA")});
    choose(*d, "GroupB");
    press(*d, GroupSecondButtonId);
    EXPECT_EQ(takeSent(1), Commands{group("close", "GroupB")}) << "not the latch codes of the output dialog";
    choose(*d, "GroupA");
    press(*d, PrimaryButtonId);
    EXPECT_EQ(takeSent(1), Commands{group("pulse", "GroupA")});
    // A refused press beeps, so zero beeps shows that the choose between two presses released the
    // debounce each time.
    EXPECT_EQ(beeps, 0) << "each newly chosen group may act at once";
    EXPECT_EQ(ui::windowProperty(d.get(), CommandHelpProperty), CommandHelpContext);
    EXPECT_TRUE(IsNamedSemaphorePresent("CommandDialog"));
    // The dialog object is still alive in the checks after this, so the property and the semaphore
    // have to be given up on closing, not in the destructor.
    press(*d, DoneButtonId);
    EXPECT_EQ(ui::windowProperty(d.get(), CommandHelpProperty), 0u) << "the help context goes with it";
    EXPECT_FALSE(IsNamedSemaphorePresent("CommandDialog")) << "the lock goes with it";
}

TEST_F(GroupDialogs, EachDoorGroupButtonSendsItsCodeAndTheInputGroupOnlyShunts) {
    auto d = open<CommandAccessPointGroupDialog>();
    EXPECT_EQ(lines(*d), std::vector<std::string>{"Front Doors"});
    const std::pair<int, const char *> buttons[] = {
        {GroupFirstButtonId, "access"}, {GroupSecondButtonId, "secure"}, {PrimaryButtonId, "grant"},
        {ReaderLockButtonId, "lock"},   {GroupUnlockButtonId, "unlock"}, {GroupShuntButtonId, "disarm"},
        {GroupCancelShuntButtonId, "arm"}};
    // The seven buttons are pressed in one dialog on one group, so each code is tied to its button
    // and not to a fresh selection.
    for (const auto &[id, verb] : buttons) {
        EXPECT_TRUE(enabled(*d, id)) << verb;
        // The only group stays chosen, so the selection message is sent by hand; without it the
        // next press would come inside the debounce of the last one.
        d->OnGroupChange(CommandGroupDialog::SelectionChangedCode); // re-arms the debounce
        press(*d, id);
        // No settling time is spent here; a surplus command would turn up in the next round's take
        // and fail there.
        EXPECT_EQ(takeSent(1, 0), Commands{group(verb, "Front Doors")}) << verb;
    }
    EXPECT_EQ(text(*d, GroupFirstButtonId), "&Access");
    EXPECT_EQ(text(*d, GroupSecondButtonId), "Se&cure");
    EXPECT_EQ(text(*d, PrimaryButtonId), "&Grant Access");
    // The object lives until the test ends, so without this close two command dialogs would be
    // open at once.
    d->closeWindow(ui::IdOk);

    auto input = open<CommandInputPointGroupDialog>();
    EXPECT_EQ(lines(*input), std::vector<std::string>{"Perimeter"});
    // What stays visible is the shunt pair, and its codes are the alarm ones: Shunt sends
    // "disarm".
    for (int id : {GroupFirstButtonId, GroupSecondButtonId, PrimaryButtonId, ReaderLockButtonId, GroupUnlockButtonId})
        EXPECT_TRUE(input->control(id)->isHidden()) << id;
    press(*input, GroupShuntButtonId);
    EXPECT_EQ(takeSent(1), Commands{group("disarm", "Perimeter")});
}

TEST_F(GroupDialogs, WithoutGroupsOfItsTypeOrWithoutTheRightEveryButtonIsDisabled) {
    pxPointGroupTypeRecord row;
    row.SetText("Name", "Perimeter");
    // Perimeter is the only group of type Input, so the input dialog now finds nothing although
    // the table still has rows.
    ASSERT_TRUE(pxPointGroupType().Delete(row));
    auto input = open<CommandInputPointGroupDialog>();
    EXPECT_EQ(lines(*input), std::vector<std::string>{});
    const int buttons[] = {PrimaryButtonId,     GroupFirstButtonId, GroupSecondButtonId,      ReaderLockButtonId,
                           GroupUnlockButtonId, GroupShuntButtonId, GroupCancelShuntButtonId, ScheduleButtonId};
    for (int id : buttons)
        EXPECT_FALSE(enabled(*input, id)) << id;
    // Done has to stay enabled, or the operator could not leave an empty dialog by its button.
    EXPECT_TRUE(enabled(*input, DoneButtonId));
    input->closeWindow(ui::IdOk);

    // Set before the dialog opens, so its buttons are worked out with the reduced rights. The list
    // is still filled; only the actions are off.
    mask = 0x0004; // opens the dialogs, may not act
    auto doors = open<CommandAccessPointGroupDialog>();
    EXPECT_EQ(lines(*doors), std::vector<std::string>{"Front Doors"});
    for (int id : buttons)
        EXPECT_FALSE(enabled(*doors, id)) << id;
    // A queued driver runs when a dialog is shown modally. This one reports a failure if it ever
    // runs, and the count of one still pending below proves that no schedule dialog came up.
    ui::queueDialogDriver([](ui::Dialog &) { ADD_FAILURE() << "a double click schedules only with the right"; });
    doors->OnGroupChange(CommandGroupDialog::DoubleClickCode);
    EXPECT_EQ(ui::pendingDialogDrivers(), 1u);
    ui::clearDialogDrivers();
}

TEST_F(GroupDialogs, TwoQuickPressesSendOneCommandAndBeepOnce) {
    auto d = open<CommandOutputPointGroupDialog>();
    // Must be set before the first press, or a tick between the two clicks could let the second
    // one through.
    d->holdDebounce = true;
    press(*d, GroupFirstButtonId);
    press(*d, GroupFirstButtonId);
    EXPECT_EQ(takeSent(1), Commands{group("open", "GroupA")});
    // The first press sends in silence and the second is refused with the beep, so one beep goes
    // with one command.
    EXPECT_EQ(beeps, 1);

    d->holdDebounce = false;
    // Each try is a real press: a refused one adds a beep, an accepted one doesn't and ends the
    // wait at once. So exactly one pulse is sent however many tries it takes, while the number of
    // beeps is left open. The limit is one debounce interval plus a second to spare.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int before = beeps;
            press(*d, PrimaryButtonId);
            return beeps == before;
        },
        ActionDebounce::IntervalMs + 1000));
    EXPECT_EQ(takeSent(1), Commands{group("pulse", "GroupA")}) << "the debounce's tick frees the buttons";
}

// Adds a fixed clock to the groups, so that "before now" and a time without a date mean the same
// on every run.
class ScheduledGroups : public GroupDialogs {
protected:
    ScheduledGroups() {
        const std::time_t t = December18(10, 1, 40);
        // The clock stands still at 10:01:40 on 18 December 2026, and the times in the tests below
        // are chosen around it. The base fixture's destructor puts the real clock back.
        timedate::SetClock([t] { return t; });
    }
    // An empty startDate leaves the date the dialog offers. The other three texts are always
    // written, so an empty one clears its field.
    struct Entry {
        int action;
        std::string startTime, startDate, stopTime, stopDate;
    };
    // Schedules from the dialog as the operator would (button or double click); answers the
    // boxes shown and what the schedule dialog offered.
    template <typename D>
    std::vector<ui::BoxRequest> schedule(const Entry &e, bool doubleClick = false,
                                         std::vector<std::string> *captions = nullptr,
                                         std::vector<bool> *offered = nullptr) {
        auto d = open<D>();
        ui::BoxRecorder boxes;
        // The driver is queued before the press, because the schedule dialog runs inside that call
        // and nothing after it could fill in the fields.
        ui::queueDialogDriver([&](ui::Dialog &s) {
            // This order fixes the indexes the callers use: captions[0] is the first action,
            // offered[5] the shunt. Both vectors are appended to, so a caller that reuses one has
            // to clear it.
            for (int id : {FirstActionId, SecondActionId, PulseActionId, LockActionId, UnlockActionId, ShuntActionId,
                           CancelShuntActionId}) {
                if (captions)
                    captions->push_back(s.control<QAbstractButton>(id)->text().toStdString());
                if (offered)
                    offered->push_back(s.control(id)->isEnabled());
            }
            QTest::mouseClick(s.control<QAbstractButton>(e.action), Qt::LeftButton);
            s.control<QLineEdit>(StartTimeEditId)->setText(QString::fromStdString(e.startTime));
            if (!e.startDate.empty())
                s.control<QLineEdit>(StartDateEditId)->setText(QString::fromStdString(e.startDate));
            s.control<QLineEdit>(StopTimeEditId)->setText(QString::fromStdString(e.stopTime));
            s.control<QLineEdit>(StopDateEditId)->setText(QString::fromStdString(e.stopDate));
            QTest::mouseClick(s.control<QAbstractButton>(ui::IdOk), Qt::LeftButton);
        });
        if (doubleClick)
            d->OnGroupChange(CommandGroupDialog::DoubleClickCode);
        else
            press(*d, ScheduleButtonId);
        // Zero pending means the schedule dialog did open and the driver ran; otherwise an empty
        // list of boxes could pass for success.
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
        return boxes.boxes;
    }
    static std::string box(const std::vector<ui::BoxRequest> &boxes) {
        return boxes.empty() ? "<none>" : boxes[0].caption + ": " + boxes[0].text;
    }
};

TEST_F(ScheduledGroups, ADoorGroupsAccessWithAStopSendsAccessAtTheStartAndSecureAtTheStop) {
    std::vector<std::string> captions;
    std::vector<bool> offered;
    EXPECT_EQ(box(schedule<CommandAccessPointGroupDialog>({FirstActionId, "9:30", "12/19/26", "17:45", "12/19/26"},
                                                          false, &captions, &offered)),
              "<none>");
    EXPECT_EQ(captions, (std::vector<std::string>{"Access", "Secure", "Grant Access", "Lock Reader", "Unlock Reader",
                                                  "Shunt", "Cancel Shunt"}));
    EXPECT_EQ(offered, std::vector<bool>(7, true));
    // Both commands arrive while the clock still stands on the day before: each carries its own
    // future time, and the dialog does not wait for the stop to send the second.
    EXPECT_EQ(takeSent(2), (Commands{group("access", "Front Doors", SecondsOf("09:30 12/19/26")),
                                     group("secure", "Front Doors", SecondsOf("17:45 12/19/26"))}));
}

TEST_F(ScheduledGroups, EachActionSendsItsStartAndStopPair) {
    struct Row {
        int action;
        const char *atStart, *atStop;
    };
    // Each action is undone at the stop by its opposite. A grant has none, so its stop is null and
    // the stop time entered adds no command.
    const Row rows[] = {{FirstActionId, "access", "secure"}, {SecondActionId, "secure", "access"},
                        {PulseActionId, "grant", nullptr},   {LockActionId, "lock", "unlock"},
                        {UnlockActionId, "unlock", "lock"},  {ShuntActionId, "disarm", "arm"},
                        {CancelShuntActionId, "arm", "disarm"}};
    for (const Row &r : rows) {
        EXPECT_EQ(box(schedule<CommandAccessPointGroupDialog>({r.action, "10:30", "", "11:00", ""})), "<none>")
            << r.atStart;
        Commands expected{group(r.atStart, "Front Doors", SecondsOf("10:30"))};
        if (r.atStop)
            expected.push_back(group(r.atStop, "Front Doors", SecondsOf("11:00")));
        // Waits for one or two commands as the row expects; a surplus one shows up here or in the
        // next row's take.
        EXPECT_EQ(takeSent(expected.size(), 0), expected) << r.atStart;
    }
}

TEST_F(ScheduledGroups, OnlyAStopDateWithoutAStopTimeSendsOnlyTheStart) {
    // The stop date alone is no error: no box appears, and without a stop time no closing command
    // is made.
    EXPECT_EQ(box(schedule<CommandAccessPointGroupDialog>({FirstActionId, "10:30", "", "", "12/19/26"})), "<none>");
    EXPECT_EQ(takeSent(1), Commands{group("access", "Front Doors", SecondsOf("10:30"))});
}

// The group form checks the times as the single form does: a mistyped start would otherwise
// run the command now, and a stop before the start leave a door group unlocked.
TEST_F(ScheduledGroups, TheTimesAreCheckedAsForOnePoint) {
    const std::string late = "Time: Start or Stop Time before now, or Stop Time before Start Time.";
    struct Row {
        const char *name;
        Entry entry;
        std::string box;
        std::size_t commands;
    };
    // Against the clock's 10:01:40, a start of 09:00 is 3700 seconds back and refused, while 10:00
    // is 100 seconds back and still accepted. A stop one minute before the start is refused
    // although both lie ahead. A refused row must send nothing, not even its valid half.
    const Row rows[] = {
        {"930", {UnlockActionId, "930", "", "11:00", ""}, "Time: Invalid Start Time.", 0},
        {"bad start date", {UnlockActionId, "10:30", "13/40/26", "", ""}, "Time: Invalid Start Date.", 0},
        {"bad stop time", {UnlockActionId, "10:30", "", "25:00", ""}, "Time: Invalid Stop Time.", 0},
        {"stop before start", {UnlockActionId, "10:30", "", "10:29", ""}, late, 0},
        {"start long past", {UnlockActionId, "09:00", "", "", ""}, late, 0},
        {"100 s back", {UnlockActionId, "10:00", "", "", ""}, "<none>", 1},
        {"stop time without a date takes the dialog's", {UnlockActionId, "10:30", "", "11:00", ""}, "<none>", 2},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(box(schedule<CommandAccessPointGroupDialog>(r.entry)), r.box) << r.name;
        EXPECT_EQ(takeSent(r.commands, 0).size(), r.commands) << r.name;
    }
}

TEST_F(ScheduledGroups, PointGroupsPassTheirCapabilitiesAndKeepTheScheduleDialogsLabels) {
    std::vector<std::string> captions;
    std::vector<bool> offered;
    // This one goes in by double click, so both ways into the schedule dialog are covered by the
    // class.
    EXPECT_EQ(box(schedule<CommandOutputPointGroupDialog>({FirstActionId, "10:30", "", "11:00", ""}, true, &captions,
                                                          &offered)),
              "<none>")
        << "a double click schedules";
    EXPECT_EQ(captions[0], "Open");
    EXPECT_EQ(captions[1], "Close");
    // The flags follow the order in schedule: open, close and pulse are offered, while the reader
    // locks and the shunts are not.
    EXPECT_EQ(offered, (std::vector<bool>{true, true, true, false, false, false, false}));
    EXPECT_EQ(takeSent(2),
              (Commands{group("open", "GroupA", SecondsOf("10:30")), group("close", "GroupA", SecondsOf("11:00"))}));

    // schedule appends, so without this the output group's seven flags would stand before those of
    // the input group.
    offered.clear();
    EXPECT_EQ(box(schedule<CommandInputPointGroupDialog>({ShuntActionId, "10:30", "", "11:00", ""}, false, nullptr,
                                                         &offered)),
              "<none>");
    EXPECT_EQ(offered, (std::vector<bool>{false, false, false, false, false, true, true}));
    EXPECT_EQ(takeSent(2), (Commands{group("disarm", "Perimeter", SecondsOf("10:30")),
                                     group("arm", "Perimeter", SecondsOf("11:00"))}));
}

} // namespace
} // namespace orvessa::test
