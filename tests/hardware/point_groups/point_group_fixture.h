/*
 * Builds a small site through the operator's connection, opens the list over it, hands the editor
 * to a test's callback and reads the tables back as text lines. A test calls start first, because
 * it opens the shell before inserting rows, then openGroups, which fills groups_. The helpers that
 * read or drive the list dereference groups_ and so need that call. The table helpers are static
 * and work through table objects of their own, so what they compare is what was stored and not
 * what a dialog holds.
 */
#pragma once
// The point group commands as the operator runs them, on table files and on the SQL server: the
// hardware-setup program's windows with an operator logged on, network "Net1" with the APM "A1"
// (doors D1 and D2, inputs I1-I3, outputs O1-O3) and "A2" (door D3, input I4), and the elevator
// "L1" (a 4420k with 8 floors: outputs 301, 305, 306). The list runs modeless so the test drives
// it; its editor runs as the list opens it, driven by the test.
#include "custlib/drawable_button.h"
#include "hardware/point_groups/point_group_dialog.h"
#include "hardware/point_groups/point_group_save.h"
#include "platform/ui/test_hooks.h"
#include "tests/hardware/apm/apm_fixture.h"

#include <QLineEdit>
#include <algorithm>

namespace orvessa::test {

using Lines = std::vector<std::string>;

class PointGroupTest : public ApmTest {
protected:
    // Releases in the reverse of the order in which openGroups creates: the list was built on the
    // tables object, and that on the points table. The base class's teardown comes last, since the
    // list was created over its window.
    void TearDown() override {
        groups_.reset();
        groupTables_.reset();
        points_.reset();
        ApmTest::TearDown();
    }

    // The program with the operator logged on, then the site's rows through its connection.
    void start(const std::string &user = "CHANGER") {
        openShell(user);
        addNetwork("Net1");
        addApmRow("A1", "4420p");
        addApmRow("A2", "4420p");
        addApmRow("L1", "4420k");
        addElevator("L1", "8");
        // Addresses repeat between APMs (D1 and D3 are both 20, O1 and F0 both 301), while the
        // names and the hash numbers 5 to 17 are used once each, so an expected line identifies
        // one point.
        for (const auto &[name, type, address, apm, hash] : std::vector<std::tuple<const char *, const char *, int,
                                                                                   const char *, const char *>>{
                 {"D1", "Access", 20, "A1", "5"},   {"D2", "Access", 21, "A1", "6"},  {"D3", "Access", 20, "A2", "7"},
                 {"I1", "Input", 101, "A1", "8"},   {"I2", "Input", 102, "A1", "9"},  {"I3", "Input", 103, "A1", "10"},
                 {"I4", "Input", 101, "A2", "11"},  {"O1", "Output", 301, "A1", "12"}, {"O2", "Output", 302, "A1", "13"},
                 {"O3", "Output", 305, "A1", "14"}, {"F0", "Output", 301, "L1", "15"}, {"F1", "Output", 305, "L1", "16"},
                 {"F2", "Output", 306, "L1", "17"}})
            addPoint(name, type, address, apm, hash);
    }

    // Starts with Modified "N", so a later "Y" from apmModified shows that a save marked this APM.
    static void addApmRow(const std::string &name, const std::string &model) {
        addModelApm(model, name, "Net1", {{"Modified", "N"}});
    }
    // Finds the row by name and network, then replaces or inserts it, so a second call changes the
    // floors of an elevator that start has already added. A failed ASSERT returns from this helper
    // only, and the test goes on.
    static void addElevator(const std::string &name, const std::string &floors, const std::string &network = "Net1") {
        pxAPM4420kRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        pxAPM4420k elevators;
        if (elevators.Find(row)) {
            // Replace takes the old row as well as the new one, so the change is made on a copy
            // that differs in Floors alone.
            pxAPM4420kRecord changed = row;
            changed.SetText("Floors", floors);
            ASSERT_TRUE(elevators.Replace(row, changed)) << name;
            return;
        }
        row.SetText("Floors", floors);
        ASSERT_TRUE(elevators.Insert(row)) << name;
    }
    static void addPoint(const std::string &name, const std::string &type, int address, const std::string &apm,
                         const std::string &hash) {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net1");
        row.SetText("APM", apm);
        row.SetText("Type", type);
        row.SetText("Address", std::to_string(address));
        row.SetText("Hash Number", hash);
        row.SetText("Modified", "N");
        ASSERT_TRUE(pxPoint().Insert(row)) << name;
    }
    // Without an APM the network stays empty too, as for a group tied to no elevator; with one the
    // network is "Net1". Thus "Busy" reads back as "Busy/Access/101///N" and "Low" as
    // "Low/Floor/30001/Net1/L1/N".
    static void addHeader(const std::string &name, const std::string &type, const std::string &hash,
                          const std::string &modified = "N", const std::string &apm = "") {
        pxPointGroupTypeRecord row;
        row.SetText("Name", name);
        row.SetText("Type", type);
        row.SetText("Hash Number", hash);
        row.SetText("Network", apm.empty() ? "" : "Net1");
        row.SetText("APM", apm);
        row.SetText("Modified", modified);
        ASSERT_TRUE(pxPointGroupType().Insert(row)) << name;
    }
    static void addMember(const std::string &group, const std::string &point, const std::string &apm,
                          const std::string &type, const std::string &hash = "", const std::string &status = "") {
        pxPointGroupRecord row;
        row.SetText("Name", group);
        row.SetText("Point", point);
        row.SetText("APM", apm);
        row.SetText("Network", "Net1");
        row.SetText("Type", type);
        row.SetText("Hash Number", hash);
        row.SetText("Point Status", status);
        ASSERT_TRUE(pxPointGroup().Insert(row)) << group << " " << point;
    }

    // Rows as "field/field/..." in key order.
    template <typename Table, typename Row> static Lines rows(std::initializer_list<const char *> fields) {
        Lines out;
        Table table;
        Row row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row)) {
            // The separator is left out only while the line is still empty, so the first field
            // asked for should be one that is filled, as Name is here. Later empty fields keep
            // their slashes.
            std::string line;
            for (const char *field : fields)
                line += (line.empty() ? "" : "/") + std::string(pxText(row, schema::fieldIndex(Row::Layout.fields, field)));
            out.push_back(line);
        }
        table.SelectEnd();
        // Sorting the finished text makes the result independent of the order in which either
        // engine returns its rows.
        std::sort(out.begin(), out.end());
        return out;
    }
    static Lines headers() {
        return rows<pxPointGroupType, pxPointGroupTypeRecord>({"Name", "Type", "Hash Number", "Network", "APM", "Modified"});
    }
    static Lines members() {
        return rows<pxPointGroup, pxPointGroupRecord>({"Name", "Point", "APM", "Type", "Hash Number", "Point Status"});
    }
    // The text for a missing row keeps that case apart from a row whose Modified is "N" or empty.
    static std::string apmModified(const std::string &apm) {
        const auto row = NetworkTest::apm(apm, "Net1");
        return row ? row->Text("Modified") : "<no row>";
    }

    // The list of a kind, as its menu command (or an APM editor, with a kept elevator) opens it.
    PointGroupDialog &openGroups(PointGroupData data) {
        data_ = std::move(data);
        points_ = std::make_unique<pxPoint>();
        groupTables_ = std::make_unique<PointGroupTables>(*points_);
        groups_ = std::make_unique<PointGroupDialog>(&window(), data_, *groupTables_);
        groups_->create();
        // The list has no modal loop of its own, so the event loop runs for 10 ms to handle what
        // its creation queued before a test reads the controls.
        QTest::qWait(10);
        return *groups_;
    }
    // Sorted, so the tests check which groups are listed and not their order; shown keeps the
    // list's order because move needs the real index.
    Lines listed() const {
        Lines out;
        for (int i = 0; i < groups_->List()->GetCount(); ++i)
            out.push_back(groups_->List()->GetString(i).toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
    void selectGroup(const std::string &name) {
        const int row = groups_->List()->FindString(QString::fromStdString(name), -1);
        // Stops before a negative index, meaning not found, could be set as the selection.
        ASSERT_GE(row, 0) << name;
        groups_->List()->SetSelIndex(row);
    }
    bool on(int id) const { return groups_->control(id)->isEnabled(); }

    // New (mode 1), Edit or View of the selected group through the list, the editor handed to
    // the driver while it runs.
    void runEditor(int mode, const std::function<void(PointGroupEdit &)> &drive) {
        // Queued before EditRecord because that call runs the editor. A driver queued earlier,
        // such as the one for the elevator list, is used up first.
        ui::queueDialogDriver([drive](ui::Dialog &d) {
            auto *editor = dynamic_cast<PointGroupEdit *>(&d);
            ASSERT_NE(editor, nullptr) << "the point group editor";
            drive(*editor);
        });
        groups_->EditRecord(mode);
        // A driver still pending means that no editor opened; it is then cleared so that a later
        // dialog does not receive it.
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the editor ran";
        ui::clearDialogDrivers();
    }

    // The operator's moves in a running editor.
    static Lines shown(TListBoxWind *list) {
        Lines out;
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetString(i).toStdString());
        return out;
    }
    // The text must match a whole line, such as "Net1 @ L4 @ G1". Its position in the unsorted
    // lines is the list index to select, and the button's click is then sent as a notification.
    static void move(PointGroupEdit &e, const std::string &point, bool in) {
        TListBoxWind *from = in ? e.AvailableList() : e.MembersList();
        const Lines lines = shown(from);
        const auto at = std::find(lines.begin(), lines.end(), point);
        ASSERT_NE(at, lines.end()) << point << (in ? " is not available" : " is not a member");
        from->SetSelIndex(static_cast<int>(at - lines.begin()));
        e.notify(in ? PointMemberLists::AddButtonId : PointMemberLists::RemoveButtonId, ui::Notify::Clicked);
    }
    static void name(PointGroupEdit &e, const std::string &text) {
        e.control<QLineEdit>(PointGroupEdit::NameId)->setText(QString::fromStdString(text));
    }
    // OK: true when the editor closed.
    static bool ok(PointGroupEdit &e) {
        e.closeWindow(ui::IdOk);
        return e.closeCode() == ui::IdOk;
    }

    // Declared in the order in which they build on one another, so that plain destruction would
    // also run from the list back to the points.
    PointGroupData data_;
    std::unique_ptr<pxPoint> points_;
    std::unique_ptr<PointGroupTables> groupTables_;
    std::unique_ptr<PointGroupDialog> groups_;
};

// Gives the latest box as "caption: text", for example "Elevators: There are no elevators
// defined.", and an empty string when none was shown.
inline std::string boxText(const ui::BoxRecorder &boxes) {
    return boxes.boxes.empty() ? std::string() : boxes.boxes.back().caption + ": " + boxes.boxes.back().text;
}

} // namespace orvessa::test
