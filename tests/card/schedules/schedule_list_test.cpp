// The schedule list and the where-used search under it: the uses in their order and texts, and
// the delete with its refusals in order (the door position sensors not asked).
#include "card/schedules/schedule_uses.h"
#include "tests/card/schedules/schedule_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Runs the FindUsers search and the schedule list dialog over records the fixture adds, and checks
// what is reported, what may be deleted and where the selection goes. The search tests call
// start(), add their records and ask for a name. The dialog tests add their records first, open
// the list, then select a row and press a button. A BoxRecorder with queued answers plays the
// operator, so it has to exist before the press that brings up the box.
class ScheduleListTest : public ScheduleTest {
protected:
    // Turns the result into plain string pairs, so that the tests can compare and sort them. The
    // list starts empty, which is why the count FindUsers returns must equal its length.
    static std::vector<std::pair<std::string, std::string>> users(const std::string &name) {
        StringPairList pairs;
        const int added = FindUsers(name, pairs);
        std::vector<std::pair<std::string, std::string>> out;
        for (const StringPair &pair : pairs)
            out.emplace_back(pair.First().Text(), pair.Second().Text());
        EXPECT_EQ(added, static_cast<int>(out.size()));
        return out;
    }
};

} // namespace

// Seven records name "Office" and six uses come back, because the Floor point is left out. The
// network is added first but expected last, so the order cannot be that of insertion.
TEST_F(ScheduleListTest, UsesComeInTheirPlacesOrderWithTheirTexts) {
    start();
    addNetwork("N1", "Office");
    addDoor("D1", "Office");
    addPoint("O1", "Output", "Office", "N", "9");
    addPoint("F1", "Floor", "Office", "N", "7");
    addPoint("I1", "Input", "Office", "N", "5");
    addPoint("D1", "Access", "Office");
    addAccessSchedule("G1", "D1", "Office");
    const auto found = users("Office");
    using P = std::pair<std::string, std::string>;
    // An ASSERT, since the lines below index up to found[5].
    ASSERT_EQ(found.size(), 6u) << "the Floor point is not listed";
    EXPECT_EQ(found[0], P("AccGrp : G1", "Access Schedule used with\n Door : D1"));
    // Points come as the table layer returns them, each under its type's role.
    std::vector<P> points(found.begin() + 1, found.begin() + 4);
    // Sorted because the order among the three points is not promised; their block, entries 1 to
    // 3, is.
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points, (std::vector<P>{{"Door : D1", "Used as a :\n\"Door Open Schedule\""},
                                      {"Input : I1", "Used as a :\n\"Shunt Schedule\""},
                                      {"Output : O1", "Used as an :\n\"On Schedule\""}}));
    // D1 is listed twice with the same first text: once as an Access point, and here for the door
    // record's position sensor.
    EXPECT_EQ(found[4], P("Door : D1", "Used as a :\n\"Position Sensor Shunt Schedule\""));
    EXPECT_EQ(found[5], P("Network : N1", "Used as a :\n\"Connect Schedule\""));
    EXPECT_TRUE(users("Nothing").empty());
}

// The empty name would match every place without a schedule.
TEST_F(ScheduleListTest, AScheduleWithoutANameHasNoUsers) {
    start();
    addPoint("D1", "Access", "");
    addNetwork("N1", "");
    addAccessSchedule("G1", "D1", "");
    EXPECT_TRUE(users("").empty());
    EXPECT_FALSE(ScheduleIsUsed(""));
}

// The schedules are each used in one kind of place, except "Grouped", which has two so that the
// order of the checks shows in the message.
TEST_F(ScheduleListTest, DeleteIsRefusedInOrderAndOtherwiseTakesTheCopies) {
    const std::string office = addInterval("08:00", "17:00", "MTWHF");
    addSchedule("Grouped", {office});
    addAccessSchedule("G1", "D1", "Grouped");
    addPoint("D1", "Access", "Grouped"); // the access group is found first
    addSchedule("Floors", {office});
    // The search does not list a Floor point, yet one is enough to refuse the delete.
    addPoint("Lift", "Floor", "Floors");
    addSchedule("Linked", {office});
    addNetwork("N1", "Linked");
    addSchedule("Sensor", {office});
    // The reverse of the Floor point: the search lists a position sensor, but the delete goes
    // through.
    addDoor("D2", "Sensor");
    addSchedule("Office", {office});
    openList();
    EXPECT_EQ(list_->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    struct Case {
        const char *name, *message; // nullptr: deleted
    };
    const Case cases[] = {
        {"<Always>", "You cannot delete this Time Schedule."},
        {"<Never>", "You cannot delete this Time Schedule."},
        {"Grouped", "You cannot delete a Time Schedule which is used in an Access Group."},
        {"Floors", "You cannot delete a Time Schedule which is being used."},
        {"Linked", "You cannot delete a Time Schedule which is used in a Network."},
        {"Sensor", nullptr},
        {"Office", nullptr},
    };
    for (const Case &c : cases) {
        select(c.name);
        // A new recorder for each case, so that boxes[0] and the box count belong to this delete
        // alone.
        ui::BoxRecorder boxes;
        boxes.answers.push_back(ui::AnswerYes);
        press(ExamDialog::DeleteId);
        ASSERT_GE(boxes.boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes.boxes[0].text, "Do you wish to delete this Item?") << c.name;
        EXPECT_EQ(boxes.boxes[0].caption, "Delete") << c.name;
        // The confirmation comes first even for <Always> and <Never>; the refusal follows as a
        // second box after the Yes.
        if (c.message) {
            ASSERT_EQ(boxes.boxes.size(), 2u) << c.name;
            EXPECT_EQ(boxes.boxes[1].text, c.message) << c.name;
            EXPECT_EQ(boxes.boxes[1].caption, "Time Schedule") << c.name;
            EXPECT_NE(counts(c.name), "gone") << c.name;
            EXPECT_TRUE(rows().contains(c.name)) << c.name;
        } else {
            EXPECT_EQ(boxes.boxes.size(), 1u) << c.name;
            EXPECT_EQ(counts(c.name), "gone") << c.name;
            EXPECT_TRUE(copies(c.name).empty()) << c.name;
            EXPECT_FALSE(rows().contains(c.name)) << c.name;
        }
    }
    // Two of the five schedules built on this interval are gone by now, and the interval itself
    // must remain.
    EXPECT_TRUE(isFree(office)) << "free intervals stay";
    EXPECT_EQ(copies("Grouped").size(), 1u);
}

TEST_F(ScheduleListTest, AfterADeleteTheEntryBeforeIsSelected) {
    addSchedule("A first", {});
    addSchedule("B second", {});
    openList();
    // The rows are <Always>, <Never>, "A first", "B second". Deleting the last selects "A first";
    // deleting that one selects <Never>. The second step relies on the first having run.
    for (const auto &[name, then] : {std::pair{"B second", "A first"}, {"A first", "<Never>"}}) {
        select(name);
        ui::BoxRecorder boxes;
        boxes.answers.push_back(ui::AnswerYes);
        press(ExamDialog::DeleteId);
        EXPECT_EQ(selectedRow().toStdString(), then) << "after " << name;
    }
    select("<Always>");
    ui::BoxRecorder boxes;
    // With No, even the protected <Always> gives one box: the refusal is not reached.
    boxes.answers.push_back(ui::AnswerNo);
    press(ExamDialog::DeleteId);
    EXPECT_EQ(boxes.boxes.size(), 1u) << "not confirmed: nothing more";
    EXPECT_EQ(rows(), QStringList({"<Always>", "<Never>"}));
}

TEST_F(ScheduleListTest, CommandOneHundredNineListsEverySchedule) {
    addSchedule("Office", {});
    CardDataWindow &w = startLoggedOn("CHANGER");
    // Queued before the command, because the command is what opens the dialog the driver works on.
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto *list = dynamic_cast<TimeScheduleDialog *>(&d);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->windowTitle(), "Time Schedules");
        QStringList names;
        for (int i = 0; i < list->List()->GetCount(); ++i)
            names << list->List()->GetString(i);
        EXPECT_EQ(names, QStringList({"<Always>", "<Never>", "Office"}));
        EXPECT_EQ(list->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
        EXPECT_TRUE(list->control(ExamDialog::NewId)->isEnabled());
        d.closeWindow(ui::IdOk);
    });
    EXPECT_TRUE(w.command(card::CmTimeSchedules));
    // Shows that the driver ran; otherwise its checks could be skipped without a failure.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
}
