/*
 * Drives the output point list and its editor without an operator. Static helpers write rows
 * straight into the tables, openOutputs builds the list on them, and openOutput has that list make
 * an editor. The pick, type and read helpers then work on the editor the list currently holds, so
 * they need openOutput first, and chooseOutputApm needs openOutputs. The list and its tables are
 * the state they share.
 */
#pragma once
// The hardware-setup program's windows with an operator logged on, network "Net1" and its
// two-door 4420p APM "A1" at address 5 with one output module (outputs 1-8): the output point
// list and editor as the Output Points command runs them.
#include "hardware/outputs/output_dialog.h"
#include "hardware/outputs/output_edit.h"
#include "tests/hardware/inputs/input_fixture.h"

namespace orvessa::test {

class OutputTest : public InputTest {
protected:
    void TearDown() override {
        // The list was built on these tables and on the main window, so it goes first, then the
        // tables, then what the input fixture holds.
        outputList_.reset();
        outputTables_.reset();
        InputTest::TearDown();
    }

    // An output point as an earlier run left it: its "point" and "outputpt" rows.
    static void addOutput(const std::string &name, int number, const std::string &apm = "A1",
                          const Fields &point = {}, const Fields &output = {}) {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net1");
        row.SetText("APM", apm);
        row.SetText("Type", "Output");
        // An output is stored as 300 plus its number, so output 5 has the address "305".
        row.SetText("Address", std::to_string(number + 300));
        row.SetText("Time Schedule", "<Never>");
        row.SetText("Shunted", "N");
        row.SetText("Enabled", "Y");
        row.SetText("Interlock Point", "N");
        row.SetText("Modified", "N");
        // Applied after the defaults, so a test can replace any of them, for example "Time
        // Schedule".
        setFields<pxPoint>(row, point);
        ASSERT_TRUE(pxPoint().Insert(row)) << name;
        pxOutputPointRecord detail;
        detail.SetText("Name", name);
        detail.SetText("Network", "Net1");
        detail.SetText("APM", apm);
        detail.SetText("Open Name", "Open");
        detail.SetText("Closed Name", "Closed");
        detail.SetText("Pulse Length", "5");
        setFields<pxOutputPoint>(detail, output);
        ASSERT_TRUE(pxOutputPoint().Insert(detail)) << name;
    }
    // Looks the row up by name, network and APM. A missing row gives nullopt, which lets a test
    // check that a row was not written.
    static std::optional<pxOutputPointRecord> outputRow(const std::string &name, const std::string &apm = "A1") {
        pxOutputPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "Net1");
        row.SetText("APM", apm);
        return pxOutputPoint().Find(row) ? std::optional(row) : std::nullopt;
    }
    static void addSchedule(const std::string &name, const std::string &intervals) {
        pxTimeScheduleRecord row;
        row.SetText("Name", name);
        // Holds the count of intervals as text. No interval rows are written here, so a test that
        // needs them has to add them itself.
        row.SetText("Number", intervals);
        ASSERT_TRUE(pxTimeSchedule().Insert(row)) << name;
    }

    // The output list of the Output Points command, shown modeless so the test drives it.
    OutputPointDialog &openOutputs(const std::string &user = "CHANGER") {
        // The shell is opened once per test, so the user counts on the first call alone; a later
        // call keeps the operator already logged on.
        if (!tables_)
            openShell(user);
        outputTables_ = std::make_unique<OutputTables>();
        outputList_ = std::make_unique<OutputPointDialog>(&window(), *outputTables_);
        outputList_->create();
        // Runs the event loop briefly so that pending show and paint events are handled before a
        // test looks at the controls.
        QTest::qWait(10);
        return *outputList_;
    }
    void chooseOutputApm(const QString &apm) {
        // Fills the APM list again, so that an APM added after the list was opened can be found.
        outputList_->NetworkChanged();
        auto *apms = outputList_->control<ui::ComboBox>(ApmPointList::ApmListId);
        apms->SetSelIndex(apms->FindExactString(apm));
        outputList_->ApmChanged();
    }
    // The editor as the list opens it: New, or Edit or View of the named point.
    OutputPointEdit &openOutput(int mode, const std::string &name = "") {
        if (!outputList_)
            openOutputs();
        // Preparing comes before creating the editor, as the list needs it. A refusal is recorded
        // as a failure but does not stop the helper.
        EXPECT_TRUE(outputList_->PrepareEdit(name.c_str(), mode)) << name;
        outputList_->CreateEditor(name.c_str(), mode);
        auto &e = output();
        e.create();
        QTest::qWait(10);
        return e;
    }
    // The cast is unchecked and relies on this list creating output editors. It needs an editor,
    // so openOutput comes first.
    OutputPointEdit &output() const { return *static_cast<OutputPointEdit *>(outputList_->Editor()); }
    // True means the save was accepted and the window closed. After a refusal the window is still
    // visible and can be corrected.
    bool pressOutputOk() {
        output().closeWindow(ui::IdOk);
        return !output().isVisible();
    }
    ui::ComboBox &outField(int id) const { return *output().control<ui::ComboBox>(id); }
    std::string outPicked(int id) const { return outField(id).GetSelString().toStdString(); }
    QStringList entries(int id) const {
        QStringList out;
        for (int i = 0; i < outField(id).GetCount(); ++i)
            out << outField(id).GetString(i);
        return out;
    }
    void pickOutNumber(int n) { pickOutText(OutputPointEdit::NumberId, QString::number(n)); }
    void pickOutText(int id, const QString &text) {
        const int index = outField(id).FindExactString(text);
        // A text that is not in the list fails the test and leaves this helper with the old choice
        // in place; the test itself goes on.
        ASSERT_GE(index, 0) << text.toStdString();
        outField(id).setCurrentIndex(index);
        // Tells the dialog of the change, on which it refreshes what depends on the number.
        output().notify(id, ui::Notify::SelectionChanged);
    }
    void typeOut(int id, const std::string &value) const {
        output().control<QLineEdit>(id)->setText(QString::fromStdString(value));
    }
    bool outChecked(int id) const { return output().control<QCheckBox>(id)->isChecked(); }
    bool outOn(int id) const { return output().control(id)->isEnabled(); }
    bool outListOn(int id) const { return outputList_->control(id)->isEnabled(); }
    std::vector<std::string> outLines() const {
        std::vector<std::string> out;
        for (int i = 0; i < outputList_->List()->GetCount(); ++i)
            out.push_back(outputList_->List()->GetString(i).toStdString());
        return out;
    }

    // Declared before the list, so that it outlives the list when the members are destroyed in
    // reverse order.
    std::unique_ptr<OutputTables> outputTables_;
    std::unique_ptr<OutputPointDialog> outputList_;
};

} // namespace orvessa::test
