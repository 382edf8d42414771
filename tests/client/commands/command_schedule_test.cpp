// Scheduled commands: the times the dialog takes and refuses, and the pairs of commands it
// sends with their start and stop seconds, read off the I/O server's mailslot.
#include "client/commands/command_door_dialog.h"
#include "client/commands/command_point_dialogs.h"
#include "client/commands/command_resources.h"
#include "client/commands/command_schedule_dialog.h"
#include "tests/client/commands/command_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTreeWidget>

namespace orvessa::test {
namespace {

using namespace client;
using Commands = std::vector<std::string>;

// The result is minutes after midnight, so "9:30" gives 9 * 60 + 30 = 570 and "23:59" gives 1439;
// -1 means refused and cannot be mistaken for midnight, which is 0. The hour may have one digit,
// the minutes need exactly two, and a leading space or a missing colon is refused.
TEST(ScheduleParseTime, TakesHoursAndMinutesOnly) {
    const std::pair<const char *, int> cases[] = {
        {"9:30", 570}, {"09:30", 570}, {"00:00", 0},  {"23:59", 1439}, {"930", -1},   {"09:3", -1},
        {"24:00", -1}, {"12:60", -1},  {"1a:30", -1}, {"12-30", -1},   {"12:3a", -1}, {"", -1},
        {"9:3", -1},   {"09:300", -1}, {" 9:30", -1}};
    for (const auto &[text, minutes] : cases)
        EXPECT_EQ(CommandScheduleDialog::ParseTime(text), minutes) << '"' << text << '"';
}

// One door, one output and one input under the same APM, so that each dialog used below has a
// point to command. The clock starts at 10:01:40.
class ScheduledCommands : public CommandDialogTest {
protected:
    ScheduledCommands() {
        addNetwork("Plant");
        addApm("Plant", "APM1");
        addDoor("Plant", "APM1", "Door1", 3);
        addNamedPoint<pxOutputPoint, pxOutputPointRecord>("Plant", "APM1", "Siren", 1, "Sounding", "Quiet");
        addNamedPoint<pxInputPoint, pxInputPointRecord>("Plant", "APM1", "Tamper", 1, "Tampered", "Sealed");
        now(10, 1, 40);
    }
    // The time is worked out once and the clock then gives that same value on each call, so it
    // stands still while a dialog is open; a later call to now() replaces it.
    void now(int hour, int minute, int second) {
        const std::time_t t = December18(hour, minute, second);
        timedate::SetClock([t] { return t; });
    }

    struct Entry {
        int action;
        std::string startTime, startDate, stopTime, stopDate;
    };
    // The schedule dialog, filled in as the operator would and confirmed with OK.
    static void fill(ui::Dialog &d, const Entry &e) {
        const auto type = [&d](int id, const std::string &text) {
            d.control<QLineEdit>(id)->setText(QString::fromStdString(text));
        };
        // The action comes first because OK is off until one is chosen, and a click on a disabled
        // button does nothing.
        QTest::mouseClick(d.control<QAbstractButton>(e.action), Qt::LeftButton);
        type(StartTimeEditId, e.startTime);
        // An empty start date leaves what the dialog put there itself, while an empty stop time or
        // stop date is really typed and clears its edit.
        if (!e.startDate.empty())
            type(StartDateEditId, e.startDate);
        type(StopTimeEditId, e.stopTime);
        type(StopDateEditId, e.stopDate);
        QTest::mouseClick(d.control<QAbstractButton>(ui::IdOk), Qt::LeftButton);
    }
    // Opens the door dialog on Door1 and schedules from it; answers the boxes shown.
    std::vector<ui::BoxRequest> scheduleDoor(const Entry &e) {
        CommandAccessPointDialog door(nullptr, link());
        door.create();
        const auto found = door.Tree()->findItems("[DOOR] Door1", Qt::MatchExactly | Qt::MatchRecursive);
        door.Tree()->setCurrentItem(found.first());
        return schedule(door, e);
    }
    std::vector<ui::BoxRequest> schedule(CommandDialog &from, const Entry &e) {
        ui::BoxRecorder boxes;
        // The driver has to wait in the queue before the press, since the press opens the schedule
        // dialog and the boxes are read as soon as it returns.
        ui::queueDialogDriver([&](ui::Dialog &d) { fill(d, e); });
        press(from, ScheduleButtonId);
        // A driver still waiting means that no dialog took it; it would otherwise be left for the
        // next one that opens.
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
        return boxes.boxes;
    }
    static std::string refusal(const std::vector<ui::BoxRequest> &boxes) {
        if (boxes.empty())
            return "<none>";
        EXPECT_EQ(boxes[0].caption, "Time");
        EXPECT_EQ(boxes[0].style, ui::BoxOk | ui::BoxIconInformation);
        return boxes[0].text;
    }
};

TEST_F(ScheduledCommands, OnADoorTheFirstActionWithAStopSendsAccessThenSecure) {
    // 9:30 is earlier than the clock's 10:01:40 but lies on the next day, so the date has to count
    // in the check against now.
    EXPECT_EQ(refusal(scheduleDoor({FirstActionId, "9:30", "12/19/26", "17:45", "12/19/26"})), "<none>");
    EXPECT_EQ(takeSent(2), (Commands{"[access(Plant@APM1@Door1`1`" + SecondsOf("09:30 12/19/26") + "`0`0`OP1`)]",
                                     "[secure(Plant@APM1@Door1`1`" + SecondsOf("17:45 12/19/26") + "`0`0`OP1`)]"}));
}

TEST_F(ScheduledCommands, AStopWithoutADateTakesTheDialogsDate) {
    // Both dates are empty here: the start date stays as the dialog set it, the stop date is
    // cleared, and both commands still carry 12/18/26, the day of the clock.
    EXPECT_EQ(refusal(scheduleDoor({ShuntActionId, "10:30", "", "11:00", ""})), "<none>");
    EXPECT_EQ(takeSent(2), (Commands{"[disarm(Plant@APM1@Door1`1`" + SecondsOf("10:30 12/18/26") + "`0`0`OP1`)]",
                                     "[arm(Plant@APM1@Door1`1`" + SecondsOf("11:00 12/18/26") + "`0`0`OP1`)]"}));
}

// Now is 10:01:40; 10:00 lies 100 seconds back.
TEST_F(ScheduledCommands, WhatTheTimesMayBe) {
    const std::string late = "Start or Stop Time before now, or Stop Time before Start Time.";
    struct Row {
        const char *name;
        Entry entry;
        std::string box;
        std::size_t commands;
    };
    // Pairs of rows mark the limits: a stop equal to the start passes and one a minute earlier
    // does not. A pulse sends no stop command, yet its stop time is still parsed, so "99:99"
    // refuses it and "11:00" gives one command, not two. 2026 is no leap year, so 02/29 names no
    // day in it.
    const Row rows[] = {
        {"100 s back", {PulseActionId, "10:00", "", "", ""}, "<none>", 1},
        {"stop equal to start", {FirstActionId, "10:30", "", "10:30", ""}, "<none>", 2},
        {"930", {PulseActionId, "930", "", "", ""}, "Invalid Start Time.", 0},
        {"09:3", {PulseActionId, "09:3", "", "", ""}, "Invalid Start Time.", 0},
        {"bad start date", {PulseActionId, "10:30", "13/40/26", "", ""}, "Invalid Start Date.", 0},
        {"bad stop time", {FirstActionId, "10:30", "", "25:00", ""}, "Invalid Stop Time.", 0},
        {"bad stop date", {FirstActionId, "10:30", "", "11:00", "02/30/27"}, "Invalid Stop Date.", 0},
        {"29 February of this year", {PulseActionId, "10:30", "02/29", "", ""}, "Invalid Start Date.", 0},
        {"stop before start", {FirstActionId, "10:30", "", "10:29", ""}, late, 0},
        {"stop long past", {FirstActionId, "10:30", "", "09:00", ""}, late, 0},
        {"pulse still reads its stop", {PulseActionId, "10:30", "", "99:99", ""}, "Invalid Stop Time.", 0},
        {"pulse sends the start only", {PulseActionId, "10:30", "", "11:00", ""}, "<none>", 1},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(refusal(scheduleDoor(r.entry)), r.box) << r.name;
        EXPECT_EQ(takeSent(r.commands, 0).size(), r.commands) << r.name;
    }
    // 10:02:01 puts 10:00 back by 121 seconds, and the same entry that passed at 100 is now
    // refused: the allowance ends somewhere between the two.
    now(10, 2, 1);
    EXPECT_EQ(refusal(scheduleDoor({PulseActionId, "10:00", "", "", ""})), late) << "121 s back";
    EXPECT_EQ(takeSent(0).size(), 0u);
}

TEST_F(ScheduledCommands, ReaderLockAndUnlockSendTheirCodesAndOkWaitsForAChoice) {
    CommandAccessPointDialog door(nullptr, link());
    door.create();
    door.Tree()->setCurrentItem(door.Tree()->findItems("[DOOR] Door1", Qt::MatchExactly | Qt::MatchRecursive).first());
    // Starts as true so that the check below fails if the driver never ran.
    bool okAtFirst = true;
    std::vector<std::string> captions;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        okAtFirst = d.control(ui::IdOk)->isEnabled();
        for (int id : {FirstActionId, SecondActionId, PulseActionId, ShuntActionId, CancelShuntActionId})
            captions.push_back(d.control<QAbstractButton>(id)->text().toStdString());
        fill(d, {LockActionId, "10:30", "", "11:00", ""});
    });
    press(door, ScheduleButtonId);
    EXPECT_FALSE(okAtFirst);
    EXPECT_EQ(captions, (std::vector<std::string>{"Access", "Secure", "Grant Access", "Shunt", "Cancel Shunt"}));
    EXPECT_EQ(takeSent(2), (Commands{"[lock(Plant@APM1@Door1`1`" + SecondsOf("10:30") + "`0`0`OP1`)]",
                                     "[unlock(Plant@APM1@Door1`1`" + SecondsOf("11:00") + "`0`0`OP1`)]"}));

    // The same door dialog again: scheduling leaves it open with Door1 still chosen, and starting
    // with unlock makes lock the command sent at the stop.
    EXPECT_EQ(refusal(schedule(door, {UnlockActionId, "10:30", "", "11:00", ""})), "<none>");
    EXPECT_EQ(takeSent(2), (Commands{"[unlock(Plant@APM1@Door1`1`" + SecondsOf("10:30") + "`0`0`OP1`)]",
                                     "[lock(Plant@APM1@Door1`1`" + SecondsOf("11:00") + "`0`0`OP1`)]"}));
}

// The scheduled form of an output sends open and close, not the latch codes of its buttons.
TEST_F(ScheduledCommands, AnOutputsScheduleSendsOpenAndCloseAndOffersItsTwoStateActionsOnly) {
    CommandOutputPointDialog output(nullptr, link());
    output.create();
    std::vector<bool> offered;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        for (int id : {FirstActionId, SecondActionId, PulseActionId, LockActionId, UnlockActionId, ShuntActionId,
                       CancelShuntActionId})
            offered.push_back(d.control(id)->isEnabled());
        // Starting with the second action mirrors the pair: close goes out at the start and open
        // at the stop.
        fill(d, {SecondActionId, "10:30", "", "11:00", ""});
    });
    press(output, ScheduleButtonId);
    EXPECT_EQ(offered, (std::vector<bool>{true, true, true, false, false, false, false}));
    EXPECT_EQ(takeSent(2), (Commands{"[close(Plant@APM1@Siren`1`" + SecondsOf("10:30") + "`0`0`OP1`)]",
                                     "[open(Plant@APM1@Siren`1`" + SecondsOf("11:00") + "`0`0`OP1`)]"}));

    CommandInputPointDialog input(nullptr, link());
    input.create();
    offered.clear();
    ui::queueDialogDriver([&](ui::Dialog &d) {
        for (int id : {FirstActionId, PulseActionId, LockActionId, ShuntActionId})
            offered.push_back(d.control(id)->isEnabled());
        // Without a stop time there is no second command to send, so a single arm is expected.
        fill(d, {CancelShuntActionId, "10:30", "", "", ""});
    });
    press(input, ScheduleButtonId);
    EXPECT_EQ(offered, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(takeSent(1), (Commands{"[arm(Plant@APM1@Tamper`1`" + SecondsOf("10:30") + "`0`0`OP1`)]"}));
}

} // namespace
} // namespace orvessa::test
