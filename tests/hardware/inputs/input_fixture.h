/*
 * Writes point, interlock and group rows straight into the tables, then drives the input list and
 * its editor in the test's own process, so a test can compare rows, list lines and control states
 * after a step. The static helpers work on tables and need no window. openInputs builds the list,
 * openInput has that list create its editor, and the helpers that pick, type or read a field act
 * on the editor the list holds at that moment. The usual order is therefore rows, list, editor;
 * rows added later show up once the list reads its APM again.
 */
#pragma once
// The hardware-setup program's windows with an operator logged on, network "Net1" and its
// two-door 4420p APM "A1" at address 5 with exit inputs, two input modules and one output
// module: the input point list and editor as the Input Points command runs them.
#include "hardware/inputs/input_dialog.h"
#include "hardware/inputs/input_edit.h"
#include "hardware/inputs/interlock_edit.h"
#include "tests/hardware/doors/door_fixture.h"

namespace orvessa::test {

class InputTest : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        // Modifies a model row that has to exist already, so the base SetUp runs first.
        setModel("A1", {{"Input Modules", "2"}, {"Output Modules", "1"}});
    }
    void TearDown() override {
        // The list was built on a reference to *inputTables_ and with the shell window as parent,
        // so it goes first, then the tables, then what the base class owns.
        inputList_.reset();
        inputTables_.reset();
        DoorTest::TearDown();
    }

    // Fields of an APM's 4420p model row.
    static void setModel(const std::string &apm, const Fields &fields) {
        pxAPM4420pRecord row;
        row.SetText("Name", apm);
        row.SetText("Network", "Net1");
        // An ASSERT in a void helper ends the helper alone: the failure is recorded, but the
        // calling test runs on unless it checks for it.
        ASSERT_TRUE(pxAPM4420p().Modify(row, [&](pxRecord &r) {
            setFields<pxAPM4420p>(r, fields);
            return true;
        })) << apm;
    }
    // An input point as an earlier run left it: its "point" and "inputpt" rows.
    static void addInput(const std::string &name, int address, const std::string &apm = "A1",
                         const Fields &point = {}) {
        // The address carries the input number plus 100, so 112 is input 12; the tamper input is
        // added with the plain address 9.
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net1");
        row.SetText("APM", apm);
        row.SetText("Type", "Input");
        row.SetText("Address", std::to_string(address));
        row.SetText("Time Schedule", "<Never>");
        row.SetText("Shunted", "N");
        row.SetText("Enabled", "Y");
        row.SetText("Interlock Point", "N");
        row.SetText("Modified", "N");
        // Applied after the defaults, so a test can replace any field of the point row through
        // this argument.
        setFields<pxPoint>(row, point);
        ASSERT_TRUE(pxPoint().Insert(row)) << name;
        // The detail row takes its key from the name and apm arguments, not from the fields a test
        // passed for the point row.
        pxInputPointRecord input;
        input.SetText("Name", name);
        input.SetText("Network", "Net1");
        input.SetText("APM", apm);
        input.SetText("Open Name", "Open");
        input.SetText("Closed Name", "Closed");
        ASSERT_TRUE(pxInputPoint().Insert(input)) << name;
    }
    // One apm serves both sides: the output and the input of the pair are placed on the same APM.
    static void addInterlock(const std::string &output, const std::string &input, const std::string &apm = "A1") {
        pxPointInterlockRecord row;
        row.SetText("Name", output);
        row.SetText("APM", apm);
        row.SetText("Network", "Net1");
        row.SetText("Type", "0");
        row.SetText("Input Name", input);
        row.SetText("Input APM", apm);
        row.SetText("Input Network", "Net1");
        row.SetText("Enabled", "Y");
        ASSERT_TRUE(pxPointInterlock().Insert(row)) << output << " " << input;
    }
    static void addMember(const std::string &group, const std::string &point, const std::string &type,
                          const std::string &hash = "", const std::string &status = "") {
        pxPointGroupRecord row;
        row.SetText("Name", group);
        row.SetText("Point", point);
        row.SetText("APM", "A1");
        row.SetText("Network", "Net1");
        row.SetText("Type", type);
        row.SetText("Hash Number", hash);
        row.SetText("Point Status", status);
        ASSERT_TRUE(pxPointGroup().Insert(row)) << group << " " << point;
    }
    // Looks the row up by its three key fields and gives nullopt when there is none, so a test can
    // check for absence and presence with one call.
    static std::optional<pxInputPointRecord> inputRow(const std::string &name, const std::string &apm = "A1") {
        pxInputPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net1");
        row.SetText("APM", apm);
        return pxInputPoint().Find(row) ? std::optional(row) : std::nullopt;
    }
    // Field texts of every row, "a/b/c", sorted.
    template <typename Table, typename Row> static std::vector<std::string> rows(std::initializer_list<int> fields) {
        std::vector<std::string> out;
        Table table;
        Row row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row)) {
            std::string text;
            // The slash is left out while the text is still empty. Later empty fields keep theirs,
            // so a member without hash number and status reads "Inputs/Porch//".
            for (int f : fields)
                text += (text.empty() ? "" : "/") + std::string(pxText(row, f));
            out.push_back(text);
        }
        table.SelectEnd();
        // Sorted so that a test's expected lines don't depend on the order in which the table
        // hands out its rows.
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::string> members() { return rows<pxPointGroup, pxPointGroupRecord>({0, 1, 5, 6}); }
    static std::vector<std::string> interlocks() { return rows<pxPointInterlock, pxPointInterlockRecord>({0, 4}); }

    // The input list of the Input Points command, shown modeless so the test drives it.
    InputPointDialog &openInputs(const std::string &user = "CHANGER") {
        // The user counts only when no shell is open yet; otherwise the operator already logged on
        // stays.
        if (!tables_)
            openShell(user);
        inputTables_ = std::make_unique<InputTables>();
        inputList_ = std::make_unique<InputPointDialog>(&window(), *inputTables_);
        inputList_->create();
        QTest::qWait(10);
        return *inputList_;
    }
    // Chooses an APM of the network, the APM list read again first.
    void chooseInputApm(const QString &apm) {
        // Reading the APMs again lets a test choose one it added after the list was opened. The
        // selection is set in code, so ApmChanged is called by hand afterwards.
        inputList_->NetworkChanged();
        auto *apms = inputList_->control<ui::ComboBox>(ApmPointList::ApmListId);
        apms->SetSelIndex(apms->FindExactString(apm));
        inputList_->ApmChanged();
    }
    // The editor as the list opens it: New, or Edit or View of the named point.
    InputPointEdit &openInput(int mode, const std::string &name = "") {
        if (!inputList_)
            openInputs();
        // Takes the steps one at a time, PrepareEdit before CreateEditor, and shows the editor
        // with create() so that the test goes on while it is open. AfterEdit is left to the test
        // that wants it.
        EXPECT_TRUE(inputList_->PrepareEdit(name.c_str(), mode)) << name;
        inputList_->CreateEditor(name.c_str(), mode);
        auto &e = input();
        e.create();
        QTest::qWait(10);
        return e;
    }
    // Valid only once the list has created an editor; before that there is nothing to dereference.
    InputPointEdit &input() const { return *static_cast<InputPointEdit *>(inputList_->Editor()); }
    bool pressInputOk() {
        // An OK that the editor refuses leaves the window visible, which comes back as false.
        input().closeWindow(ui::IdOk);
        return !input().isVisible();
    }
    ui::ComboBox &field(int id) const { return *input().control<ui::ComboBox>(id); }
    std::string picked(int id) const { return field(id).GetSelString().toStdString(); }
    QStringList numbers() const {
        QStringList out;
        for (int i = 0; i < field(InputPointEdit::NumberId).GetCount(); ++i)
            out << field(InputPointEdit::NumberId).GetString(i);
        return out;
    }
    void pickNumber(int n) {
        ui::ComboBox &list = field(InputPointEdit::NumberId);
        // Compares whole texts, so asking for 1 cannot land on 12.
        const int index = list.FindExactString(QString::number(n));
        ASSERT_GE(index, 0) << n;
        list.setCurrentIndex(index);
        // The editor hears of the new choice through this notice, which the test sends itself.
        input().notify(InputPointEdit::NumberId, ui::Notify::SelectionChanged);
    }
    void pickText(int id, const QString &text) {
        const int index = field(id).FindExactString(text);
        ASSERT_GE(index, 0) << text.toStdString();
        field(id).setCurrentIndex(index);
        input().notify(id, ui::Notify::SelectionChanged);
    }
    void typeInto(int id, const std::string &value) const {
        input().control<QLineEdit>(id)->setText(QString::fromStdString(value));
    }
    bool inputChecked(int id) const { return input().control<QCheckBox>(id)->isChecked(); }
    // Qt also reports a control as disabled while a parent of it is disabled.
    bool inputOn(int id) const { return input().control(id)->isEnabled(); }
    bool listOn(int id) const { return inputList_->control(id)->isEnabled(); }
    std::vector<std::string> listLines() const {
        std::vector<std::string> out;
        for (int i = 0; i < inputList_->List()->GetCount(); ++i)
            out.push_back(inputList_->List()->GetString(i).toStdString());
        return out;
    }

    // Declared before the list, because members are destroyed in reverse order and the list refers
    // to these tables.
    std::unique_ptr<InputTables> inputTables_;
    std::unique_ptr<InputPointDialog> inputList_;
};

} // namespace orvessa::test
