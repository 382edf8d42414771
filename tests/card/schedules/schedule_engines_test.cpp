// The schedule writes on both engines, table files and the SQL server: a new schedule with its
// copies, a rename that moves them, the list's delete with a refusal and the copies it takes,
// and a rename that cannot move every copy (nothing changes, the operator is told); a new
// schedule or a delete that the interval table refuses changes nothing either; a save over
// another station's delete or remake of the schedule since the editor opened is refused.
#include "card/schedules/schedule_uses.h"
#include "platform/dbengine/dbengine.h"
#include "tests/card/schedules/schedule_fixture.h"
#include "tests/support/refused_table.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

class ScheduleEnginesTest : public ScheduleTest, public ::testing::WithParamInterface<bool> {
protected:
    bool onSqlServer() const override { return GetParam(); }

    void editSelected(const std::string &name, std::function<void(Edit &)> act) {
        select(name);
        nextEditor(EditDialog::ModeEdit, act);
        press(ExamDialog::EditId);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the editor ran";
    }
};

} // namespace

TEST_P(ScheduleEnginesTest, NewRenamedAndDeletedSchedulesKeepTheirCopiesInStep) {
    const std::string a = addInterval("08:00", "12:00", "MTWHF"), b = addInterval("13:00", "17:00", "MTWHF");
    addSchedule("Linked", {a});
    addNetwork("N1", "Linked");
    openList();
    nextEditor(EditDialog::ModeNew, [&](Edit &e) {
        moveIn(e, a);
        moveIn(e, b);
        typeName(e, "Office");
        EXPECT_TRUE(pressOk(e));
    });
    press(ExamDialog::NewId);
    EXPECT_EQ(counts("Office"), "2/4420");
    EXPECT_EQ(copies("Office").size(), 2u);

    editSelected("Office", [](Edit &e) {
        typeName(e, "Head Office");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(counts("Office"), "gone");
    EXPECT_EQ(copies("Office").size(), 0u);
    EXPECT_EQ(copies("Head Office").size(), 2u);

    for (const char *name : {"Linked", "Head Office"}) {
        select(name);
        ui::BoxRecorder boxes;
        boxes.answers.push_back(ui::AnswerYes);
        press(ExamDialog::DeleteId);
        const bool used = std::string(name) == "Linked";
        ASSERT_EQ(boxes.boxes.size(), used ? 2u : 1u) << name;
        if (used) {
            EXPECT_EQ(boxes.boxes[1].text, "You cannot delete a Time Schedule which is used in a Network.");
        }
        EXPECT_EQ(counts(name), used ? "1/4410" : "gone") << name;
        EXPECT_EQ(copies(name).size(), used ? 1u : 0u) << name;
    }
    EXPECT_TRUE(isFree(a) && isFree(b)) << "free intervals stay";
}

TEST_P(ScheduleEnginesTest, ARenameThatCannotMoveEveryCopyChangesNothingAndSaysSo) {
    const std::string a = addInterval("08:00", "12:00", "MTWHF"), b = addInterval("13:00", "17:00", "MTWHF");
    addSchedule("Office", {a, b});
    addCopy(b, "Head Office"); // left behind by an earlier run: the second copy cannot move
    openList();
    editSelected("Office", [](Edit &e) {
        typeName(e, "Head Office");
        ui::BoxRecorder boxes;
        EXPECT_FALSE(pressOk(e)) << "the editor stays open";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text.rfind("Database error #: ", 0), 0u) << boxes.boxes[0].text;
        e.closeWindow(ui::IdCancel);
    });
    EXPECT_EQ(counts("Office"), "2/4420");
    EXPECT_EQ(counts("Head Office"), "gone");
    EXPECT_EQ(copies("Office").size(), 2u);
    EXPECT_EQ(copies("Head Office"), std::vector<std::string>({b}));
}

// Mend: a new schedule that a table refuses (its copies, or its row after its copies) is not
// saved: the operator is told under the editor's caption, the editor stays open, and the
// schedule's rows are as before (a copy left by an earlier run stays, and is the one the
// schedule holds once it is saved). Once the table takes writes again, OK saves it whole.
TEST_P(ScheduleEnginesTest, ANewScheduleThatATableRefusesIsNotSavedAndSaysSo) {
    const std::string a = addInterval("08:00", "12:00", "MTWHF"), b = addInterval("13:00", "17:00", "MTWHF");
    struct Case {
        const char *name;
        std::function<std::unique_ptr<RefusedTable>()> refuse;
    } cases[] = {
        {"Office", [] { return std::make_unique<RefusedTable>(pxTimeInterval()); }},
        {"Annex", [] { return std::make_unique<RefusedTable>(pxTimeSchedule()); }},
    };
    openList();
    for (const Case &c : cases) {
        addCopy(b, c.name);
        nextEditor(EditDialog::ModeNew, [&](Edit &e) {
            moveIn(e, a);
            moveIn(e, b);
            typeName(e, c.name);
            {
                const auto refused = c.refuse();
                ASSERT_TRUE(refused->refuses()) << c.name;
                ui::BoxRecorder boxes;
                EXPECT_FALSE(pressOk(e)) << c.name << ": the editor stays open";
                ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
                EXPECT_EQ(boxes.boxes[0].caption, e.Caption()) << c.name;
                EXPECT_EQ(boxes.boxes[0].text.rfind("Database error #: ", 0), 0u) << boxes.boxes[0].text;
                EXPECT_EQ(counts(c.name), "gone") << c.name;
                EXPECT_EQ(copies(c.name), std::vector<std::string>({b})) << c.name;
            }
            EXPECT_TRUE(pressOk(e)) << c.name << ": saved once the table takes writes again";
        });
        press(ExamDialog::NewId);
        EXPECT_EQ(counts(c.name), "2/4420") << c.name;
        EXPECT_EQ(copies(c.name), std::vector<std::string>({a, b})) << c.name;
        EXPECT_TRUE(rows().contains(c.name)) << c.name;
    }
    EXPECT_TRUE(isFree(a) && isFree(b));
}

// Mend: the list's delete takes the row and its copies together; when the interval table
// refuses, the schedule stays whole and listed.
TEST_P(ScheduleEnginesTest, ADeleteWhoseCopiesAreRefusedLeavesTheScheduleWhole) {
    const std::string a = addInterval("08:00", "12:00", "MTWHF"), b = addInterval("13:00", "17:00", "MTWHF");
    addSchedule("Office", {a, b});
    openList();
    select("Office");
    {
        RefusedTable refused{pxTimeInterval()};
        ASSERT_TRUE(refused.refuses());
        ui::BoxRecorder boxes;
        boxes.answers.push_back(ui::AnswerYes);
        press(ExamDialog::DeleteId);
        EXPECT_EQ(boxes.boxes.size(), 1u) << "only the question";
    }
    EXPECT_EQ(counts("Office"), "2/4420");
    EXPECT_EQ(copies("Office").size(), 2u);
    EXPECT_TRUE(rows().contains("Office"));
}

// Another station deletes the schedule, or deletes it and makes it again with other intervals,
// while this editor is open: its OK does not bring back the row or its old count over that.
TEST_P(ScheduleEnginesTest, ASaveOverAScheduleChangedSinceTheEditorOpenedIsRefused) {
    const std::string a = addInterval("08:00", "12:00", "MTWHF"), b = addInterval("13:00", "17:00", "MTWHF");
    struct Case {
        const char *name;
        std::vector<std::string> remade; // empty: deleted only
        dbengine::Result result;
        const char *counts;
    };
    const Case cases[] = {
        {"Office", {}, dbengine::kRowNotFound, "gone"},
        {"Annex", {a, b}, dbengine::kRecordChanged, "2/4420"},
    };
    for (const Case &c : cases)
        addSchedule(c.name, {a});
    openList();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editSelected(c.name, [&c](Edit &e) {
            pxTimeSchedule schedules;
            pxTimeInterval intervals;
            ASSERT_TRUE(DeleteScheduleRows(schedules, intervals, c.name));
            if (!c.remade.empty())
                addSchedule(c.name, c.remade);
            ui::BoxRecorder boxes;
            EXPECT_FALSE(pressOk(e)) << "the editor stays open";
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].caption, e.Caption());
            EXPECT_EQ(boxes.boxes[0].text, "Database error #: " + std::to_string(c.result) + " has occurred");
            e.closeWindow(ui::IdCancel);
        });
        EXPECT_EQ(counts(c.name), c.counts);
        EXPECT_EQ(copies(c.name), c.remade);
    }
    editSelected("Annex", [](Edit &e) { EXPECT_TRUE(pressOk(e)) << "opened afresh"; });
    EXPECT_EQ(counts("Annex"), "2/4420");
}

// The same for a rename: over another station's delete or remake it is refused and told, no
// copy moves and nothing comes back under either name; an unchanged schedule is renamed.
TEST_P(ScheduleEnginesTest, ARenameOfAScheduleChangedSinceTheEditorOpenedIsRefused) {
    const std::string a = addInterval("08:00", "12:00", "MTWHF"), b = addInterval("13:00", "17:00", "MTWHF");
    struct Case {
        const char *name;
        std::vector<std::string> remade; // empty: deleted only
        dbengine::Result result;
        const char *counts;
    };
    const Case cases[] = {
        {"Office", {}, dbengine::kRowNotFound, "gone"},
        {"Annex", {a, b}, dbengine::kRecordChanged, "2/4420"},
    };
    for (const Case &c : cases)
        addSchedule(c.name, {a});
    openList();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editSelected(c.name, [&c](Edit &e) {
            pxTimeSchedule schedules;
            pxTimeInterval intervals;
            ASSERT_TRUE(DeleteScheduleRows(schedules, intervals, c.name));
            if (!c.remade.empty())
                addSchedule(c.name, c.remade);
            typeName(e, "Renamed");
            ui::BoxRecorder boxes;
            EXPECT_FALSE(pressOk(e)) << "the editor stays open";
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, "Database error #: " + std::to_string(c.result) + " has occurred");
            e.closeWindow(ui::IdCancel);
        });
        EXPECT_EQ(counts(c.name), c.counts);
        EXPECT_EQ(copies(c.name), c.remade);
        EXPECT_EQ(counts("Renamed"), "gone");
        EXPECT_TRUE(copies("Renamed").empty());
    }
    editSelected("Annex", [](Edit &e) {
        typeName(e, "Renamed");
        EXPECT_TRUE(pressOk(e)) << "opened afresh";
    });
    EXPECT_EQ(counts("Annex"), "gone");
    EXPECT_EQ(counts("Renamed"), "2/4420");
    EXPECT_EQ(copies("Renamed").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScheduleEnginesTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "SqlServer" : "TableFiles"; });
