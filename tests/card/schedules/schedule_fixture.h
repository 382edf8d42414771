/*
 * Gives the schedule tests one way to seed tables, drive the windows and read back the result. A
 * test usually puts rows in with the static add helpers, which write straight to the tables, then
 * calls openList to log on and show the list. Work inside a modal editor is handed to nextEditor
 * before press opens it, since press returns only after the editor closes. The results are read
 * through fresh table objects, not through tables_, so they show what was stored. Helpers that
 * touch list_ need openList first; those that seed or read tables do not.
 */
#pragma once
// The card program's windows with an operator logged on, over a site of table files holding
// the built-in schedules, and the rows other programs leave that name a schedule (access
// schedules, points, doors, networks). The schedule list runs as command 109 runs it, shown
// modeless so a test can drive it; its editors and their dialogs are modal and driven by queued
// drivers.
#include "card/schedules/schedule_dialog.h"
#include "card/schedules/schedule_rows.h"
#include "custlib/list_box_wind.h"
#include "platform/ui/list_controls.h"
#include "tests/card/shell/card_window_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvessa::test {

class ScheduleTest : public CardWindowTest {
protected:
    // 0x01 opens the Schedules menu; 0x02 is the schedules' edit right.
    static constexpr std::uint32_t kChanger = 0x03, kViewer = 0x01;
    using Edit = TimeScheduleEdit;
    using IntervalEdit = TimeIntervalEdit;

    void SetUp() override {
        CardWindowTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before anything is added to a site that was not set up.
        if (IsSkipped())
            return;
        addOperators({{"CHANGER", kChanger}, {"VIEWER", kViewer}});
    }
    void TearDown() override {
        // The list was built on the tables and on the main window, so it goes first, then the
        // tables, and the base takes down the rest last.
        list_.reset();
        tables_.reset();
        CardWindowTest::TearDown();
    }

    // Logs the user on and shows the list. Call it once per test: a second call would replace
    // tables_ while the first list still stands on the old ones.
    TimeScheduleDialog &openList(const std::string &user = "CHANGER") {
        startLoggedOn(user);
        tables_ = std::make_unique<ScheduleTables>();
        list_ = std::make_unique<TimeScheduleDialog>(&window(), *tables_);
        list_->create();
        // Lets the event loop run briefly so the window's pending events are handled before a test
        // clicks in it.
        QTest::qWait(10);
        return *list_;
    }

    // ---- rows as other programs leave them ----

    // "08:00-17:00" with the day letters "MTWHF" and holiday times; the free row's name.
    static std::string addInterval(const std::string &start, const std::string &stop, const std::string &days,
                                   const std::string &h1 = "00:00-00:00", const std::string &h2 = "00:00-00:00") {
        // Cuts a holiday span by position: "10:00-12:00" gives "10:00" from the first five
        // characters and "12:00" from index 6 on, so both hours need two digits.
        IntervalValues v{start, stop, h1.substr(0, 5), h1.substr(6), h2.substr(0, 5), h2.substr(6)};
        // The place of a letter in MTWHFSU is its day index, so H is Thursday, at 3, and U is
        // Sunday, at 6. "MTWHF" sets days 0 to 4 and an empty string sets none.
        for (int day = 0; day < 7; ++day)
            v.days[day] = days.find("MTWHFSU"[day]) != std::string::npos;
        pxTimeIntervalRecord row;
        FillIntervalRow(v, row);
        EXPECT_TRUE(pxTimeInterval().Insert(row)) << row.Text("Name");
        return row.Text("Name");
    }
    // The schedule's row and a copy of each interval, as the editor writes them.
    static void addSchedule(const std::string &name, const std::vector<std::string> &intervals) {
        pxTimeScheduleRecord row;
        row.SetText("Name", name);
        // The count comes from the list given, so the row agrees with the copies added below; an
        // empty list makes a schedule with no copies.
        SetIntervalCount(row, static_cast<int>(intervals.size()));
        ASSERT_TRUE(pxTimeSchedule().Insert(row)) << name;
        for (const std::string &interval : intervals)
            addCopy(interval, name);
    }
    static void addCopy(const std::string &interval, const std::string &schedule) {
        pxTimeInterval table;
        pxTimeIntervalRecord row;
        // Looks the row up by interval name alone, gives it the schedule's name in memory and
        // inserts it as a further row, so the row it was read from stays as it was.
        ASSERT_TRUE(table.FindWhere(row, {{pxTimeIntervalRecord::Index("Name"), interval}})) << interval;
        row.SetText("Time Schedule Name", schedule);
        ASSERT_TRUE(table.Insert(row)) << interval << " in " << schedule;
    }
    static void addPoint(const std::string &name, const std::string &type, const std::string &schedule,
                         const std::string &modified = "N", const std::string &address = "1") {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net");
        row.SetText("APM", "Apm");
        row.SetText("Address", address);
        row.SetText("Type", type);
        row.SetText("Time Schedule", schedule);
        row.SetText("Modified", modified);
        ASSERT_TRUE(pxPoint().Insert(row)) << name;
    }
    static void addAccessSchedule(const std::string &group, const std::string &door, const std::string &schedule) {
        pxAccessScheduleRecord row;
        row.SetText("Access Group", group);
        row.SetText("Door", door);
        row.SetText("Hash Number", "1");
        row.SetText("Time Schedule", schedule);
        ASSERT_TRUE(pxAccessSchedule().Insert(row)) << group << "/" << door;
    }
    static void addDoor(const std::string &name, const std::string &contactSchedule) {
        pxAccessPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net");
        row.SetText("APM", "Apm");
        row.SetText("Contact Schedule", contactSchedule);
        ASSERT_TRUE(pxAccessPoint().Insert(row)) << name;
    }
    static void addNetwork(const std::string &name, const std::string &connectSchedule) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        row.SetText("Connect Schedule", connectSchedule);
        ASSERT_TRUE(pxNetwork().Insert(row)) << name;
    }

    // ---- what the tables hold ----

    static std::optional<pxTimeScheduleRecord> schedule(const std::string &name) {
        pxTimeScheduleRecord row;
        row.SetText("Name", name);
        return pxTimeSchedule().Find(row) ? std::optional(row) : std::nullopt;
    }
    // "Number/Type", or "gone".
    static std::string counts(const std::string &name) {
        // A missing row yields "gone", so one comparison checks both that the schedule exists and
        // what it holds.
        const auto row = schedule(name);
        return row ? std::string(row->Text("Number")) + "/" + row->Text("Type") : "gone";
    }
    static std::vector<std::string> copies(const std::string &schedule) {
        pxTimeInterval table;
        return ScheduleIntervalNames(table, schedule);
    }
    static bool isFree(const std::string &interval) {
        pxTimeInterval table;
        return FreeIntervalExists(table, interval);
    }

    // ---- the list ----

    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list_->List()->GetCount(); ++i)
            out << list_->List()->GetString(i);
        return out;
    }
    QString selectedRow() const {
        const int row = list_->List()->GetSelIndex();
        // Nothing selected gives an empty string, which no test mistakes for a schedule name.
        return row < 0 ? QString() : list_->List()->GetString(row);
    }
    void select(const std::string &name) const {
        const int row = list_->List()->FindString(QString::fromStdString(name), -1);
        // A failed ASSERT leaves only this helper; the test goes on with the former selection, so
        // the message names the row that was not found.
        ASSERT_GE(row, 0) << name;
        list_->List()->SetSelIndex(row);
    }
    void press(int id) const { QTest::mouseClick(list_->control<QAbstractButton>(id), Qt::LeftButton); }

    // ---- the editors ----

    static void nextEditor(int mode, std::function<void(Edit &)> act) {
        // mode and act are captured by value because the driver runs later, when this call has
        // already returned.
        ui::queueDialogDriver([mode, act](ui::Dialog &d) {
            auto *editor = dynamic_cast<Edit *>(&d);
            ASSERT_NE(editor, nullptr) << "the schedule editor opened";
            // Checks the mode first, so a test that expects to edit does not run its steps
            // unnoticed in an editor opened for viewing.
            EXPECT_EQ(editor->Mode(), mode);
            act(*editor);
        });
    }
    static void nextIntervalEditor(std::function<void(IntervalEdit &)> act) {
        ui::queueDialogDriver([act](ui::Dialog &d) {
            auto *editor = dynamic_cast<IntervalEdit *>(&d);
            ASSERT_NE(editor, nullptr) << "the interval editor opened";
            act(*editor);
        });
    }
    static QStringList lines(const ui::ListBox *box) {
        QStringList out;
        for (int i = 0; i < box->GetCount(); ++i)
            out << box->GetString(i);
        return out;
    }
    static void pick(ui::ListBox *box, const std::string &text) {
        const int row = box->FindExactString(QString::fromStdString(text));
        ASSERT_GE(row, 0) << text;
        box->SetSelIndex(row);
    }
    static void click(ui::Dialog &d, int id) { QTest::mouseClick(d.control<QAbstractButton>(id), Qt::LeftButton); }
    // Moves the free interval into the schedule.
    static void moveIn(Edit &e, const std::string &interval) {
        pick(e.FreeList(), interval);
        // Calls the command itself and not the button, so the move does not depend on whether the
        // button is enabled.
        e.CmAddInterval();
    }
    static void moveOut(Edit &e, const std::string &interval) {
        pick(e.HeldList(), interval);
        e.CmRemoveInterval();
    }
    static void typeName(ui::Dialog &e, const std::string &name) {
        e.control<QLineEdit>(Edit::NameId)->setText(QString::fromStdString(name));
    }
    // OK: true when the editor closed.
    static bool pressOk(ui::Dialog &e) {
        // Closing with OK runs the editor's checks and its save; when one of them refuses, the
        // window stays visible and the result is false.
        e.closeWindow(ui::IdOk);
        return !e.isVisible();
    }

    // Declared before list_ so that, members being destroyed in reverse order, the list goes
    // before its tables even without TearDown.
    std::unique_ptr<ScheduleTables> tables_;
    std::unique_ptr<TimeScheduleDialog> list_;
};

} // namespace orvessa::test
