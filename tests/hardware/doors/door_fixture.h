/*
 * Extends NetworkTest so that tests drive the door list and its editor as live windows and check
 * both the database rows and the commands sent. SetUp writes the operator, network and APM rows
 * and swaps the card reload for a recorder. openList then opens the shell if needed and builds the
 * list on a fresh DoorTables, and openEditor goes through that list. The helpers below openEditor
 * that read or fill the editor reach it through list_, so an editor must be open before they are
 * called. TearDown closes the windows before it puts the reload back.
 */
#pragma once
// The hardware-setup program's windows with an operator logged on, network "Net1" and its
// two-door 4420p APM "A1" at address 5 with exit inputs, and no points: the door editor and
// the door list as the Doors command runs them.
#include "hardware/doors/door_dialog.h"
#include "hardware/doors/door_edit.h"
#include "tests/hardware/networks/network_fixture.h"

namespace orvessa::test {

class DoorTest : public NetworkTest {
protected:
    // Two right bits joined into the mask 0x0402, which SetUp gives to operator DOORS, the default
    // user of openList.
    static constexpr std::uint32_t kDoorRights = 0x0400 | 0x0002;

    void SetUp() override {
        NetworkTest::SetUp();
        addOperators({{"DOORS", kDoorRights}});
        // The recorder captures this, so it has to be replaced before the fixture dies. It keeps
        // one text for a call, such as "Front 1" for door Front with sendNow 1.
        previousReload_ = SetDoorCardReload([this](const pxPointRecord &door, QWidget *, int sendNow) {
            reloads.push_back(std::string(door.Text("Name")) + " " + std::to_string(sendNow));
        });
        addNetwork("Net1");
        // By the layout's names, which the SQL server's columns need not share.
        pxAPMRecord apm;
        for (const auto &[field, value] : Fields{{"Name", "A1"}, {"Network", "Net1"}, {"Address", "5"},
                                                 {"Type", "4420p"}, {"Dual Door", "Y"}, {"Initialized", "Y"},
                                                 {"Modified", "N"}})
            pxSetText(apm, schema::fieldIndex(pxAPMRecord::Layout.fields, field), value);
        ASSERT_TRUE(pxAPM().Insert(apm));
        // The APM's type 4420p has a model row of its own, and the "Y" here is what gives A1 its
        // exit inputs.
        addModel<pxAPM4420p, pxAPM4420pRecord>("A1", "Y");
    }
    void TearDown() override {
        // The list was built on *doorTables_, so it goes before the tables do. The recorder stays
        // in place until the windows are gone.
        door_.reset();
        list_.reset();
        doorTables_.reset();
        SetDoorCardReload(previousReload_);
        NetworkTest::TearDown();
    }

    // The ASSERT ends only this helper, not the calling test, so the APM's name is added to the
    // message to tell which insert failed.
    template <typename Table, typename Row> static void addModel(const std::string &apm, const std::string &egress) {
        Row row;
        row.SetText("Name", apm);
        row.SetText("Network", "Net1");
        row.SetText("Egress", egress);
        ASSERT_TRUE(Table().Insert(row)) << apm;
    }
    // The address tells what the point is: 20 and 21 are the readers of doors 1 and 2, and 101 is
    // input 1. The hash number may stay empty.
    static void addPointRow(const std::string &name, const std::string &type, int address,
                            const std::string &apm = "A1", const std::string &hash = "") {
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
    // Find looks the row up by the three fields set here and fills in the rest, so a result holds
    // the stored row and nullopt means there is none.
    static std::optional<pxPointRecord> pointRow(const std::string &name, const std::string &apm = "A1") {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net1");
        row.SetText("APM", apm);
        return pxPoint().Find(row) ? std::optional(row) : std::nullopt;
    }
    static std::optional<pxAccessPointRecord> doorRow(const std::string &name, const std::string &apm = "A1") {
        pxAccessPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net1");
        row.SetText("APM", apm);
        return pxAccessPoint().Find(row) ? std::optional(row) : std::nullopt;
    }

    // The door list of the Doors command, shown modeless so the test drives it.
    AccessPointDialog &openList(const std::string &user = "DOORS") {
        // The user counts only while the shell is not open yet. A later call in the same test
        // keeps the operator who is already logged on.
        if (!tables_)
            openShell(user);
        doorTables_ = std::make_unique<DoorTables>();
        list_ = std::make_unique<AccessPointDialog>(&window(), *doorTables_);
        list_->create();
        // Nothing runs a modal loop here, so the wait lets Qt handle the events of showing the
        // window.
        QTest::qWait(10);
        return *list_;
    }
    // The editor as the list opens it: New, or Edit of the named door.
    AccessPointEdit &openEditor(int mode, const std::string &name = "") {
        if (!list_)
            openList();
        // EXPECT and not ASSERT, because a function that returns a reference cannot use the plain
        // return that ASSERT makes.
        EXPECT_TRUE(list_->PrepareEdit(name.c_str(), mode)) << name;
        list_->CreateEditor(name.c_str(), mode);
        auto *editor = static_cast<AccessPointEdit *>(list_->Editor());
        editor->create();
        QTest::qWait(10);
        return *editor;
    }
    AccessPointEdit &editor() const { return *static_cast<AccessPointEdit *>(list_->Editor()); }
    // Presses OK and takes a hidden editor as success. False means that the editor stayed open.
    bool pressDoorOk() {
        editor().closeWindow(ui::IdOk);
        return !editor().isVisible();
    }

    ui::ComboBox &list(int id) const { return *editor().control<ui::ComboBox>(id); }
    std::string chosen(int id) const { return list(id).GetSelString().toStdString(); }
    QStringList lines(int id) const {
        QStringList out;
        for (int i = 0; i < list(id).GetCount(); ++i)
            out << list(id).GetString(i);
        return out;
    }
    // The text must match a line of the box exactly. The notify call passes the selection change
    // to the editor, so that its handling of the new choice runs as well.
    void pick(int id, const QString &text) {
        const int index = list(id).FindExactString(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list(id).setCurrentIndex(index);
        editor().notify(id, ui::Notify::SelectionChanged);
    }
    // The same id may belong to an edit field or a label. The last return keeps a missing control
    // apart from one whose text is empty.
    std::string shown(int id) const {
        if (auto *edit = editor().control<QLineEdit>(id))
            return edit->text().toStdString();
        if (auto *label = editor().control<QLabel>(id))
            return label->text().toStdString();
        return "<no control>";
    }
    void type(int id, const std::string &value) const {
        editor().control<QLineEdit>(id)->setText(QString::fromStdString(value));
    }
    bool ticked(int id) const { return editor().control<QCheckBox>(id)->isChecked(); }
    // Sends what the queue holds and reads it where the I/O server would.
    std::vector<std::string> sent() {
        // There may be no queue, and then only the commands that have already arrived are read.
        if (TDispatchQueue *queue = ProgramDispatchQueue())
            queue->Send(100, true);
        return commands();
    }

    // Declared before list_, so that even without TearDown the list would be destroyed first.
    std::unique_ptr<DoorTables> doorTables_;
    std::unique_ptr<AccessPointDialog> list_;
    std::unique_ptr<AccessPointEdit> door_;
    std::vector<std::string> reloads;
    // The program's own reload, which the recorder stands in for.
    const DoorCardReload &programReload() const { return previousReload_; }

private:
    DoorCardReload previousReload_;
};

} // namespace orvessa::test
