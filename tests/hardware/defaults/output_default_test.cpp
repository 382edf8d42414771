// The output point default-settings dialog as the installer meets it: what a fresh settings
// file shows, what OK writes (all 14 keys of section "Output Point", in the write order),
// the pulse lengths and scripts through the file and back, and what the output point editor
// then starts a new output with.
#include "hardware/defaults/output_default.h"
#include "tests/hardware/defaults/defaults_fixture.h"
#include "tests/hardware/outputs/output_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using O = OutputPointEdit;

// Every test here starts with one script, "Siren", in the table and the shell already open, so the
// tests go straight to run().
class OutputDefaultTest : public OutputTest {
protected:
    // The base set-up comes first, then the script row, then the shell, so the row is there before
    // a dialog fills its script lists. A failed insert leaves SetUp() early, and GoogleTest then
    // skips the test body.
    void SetUp() override {
        OutputTest::SetUp();
        pxScriptRecord row;
        row.SetText("Name", "Siren");
        ASSERT_TRUE(pxScript().Insert(row));
        openShell();
    }
    // The dialog has no kinds, so the steps are the only argument; they must close the dialog by
    // OK or Cancel.
    bool run(const std::function<void(EditDialog &)> &act) {
        return runDefaults([this] { RunOutputPointDefaults(&window()); }, act);
    }
};

TEST_F(OutputDefaultTest, AFreshSettingsFileShowsTheStartValuesAndOkWritesAllFourteenKeys) {
    // The first entries of these lists come from the site's tables. They are noted while the
    // dialog is open and build the expected lines once it has closed.
    std::string schedule, response, graphic;
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(d.windowTitle(), " Def Output Point");
        EXPECT_EQ(shownText(d, O::NameId), "Name");
        EXPECT_EQ(entriesOf(d, O::NumberId), QStringList({"1", "2", "3", "4"}));
        EXPECT_EQ(entriesOf(d, O::PulseId), QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
        // Two values are joined to make one check: number 1 and pulse length 5.
        EXPECT_EQ(shownText(d, O::NumberId) + "/" + shownText(d, O::PulseId), "1/5");
        EXPECT_EQ(shownText(d, O::OpenMessageId) + "/" + shownText(d, O::ClosedMessageId), "Open Name/Closed Name");
        EXPECT_TRUE(isChecked(d, O::DisabledId));
        EXPECT_FALSE(isChecked(d, O::ShuntedId));
        EXPECT_FALSE(isChecked(d, O::DipSwitchId));
        for (int id : {O::OpenScriptId, O::ClosedScriptId, O::DipSwitchId}) {
            EXPECT_TRUE(d.control(id)->isEnabled()) << "none of the editor's number rules: " << id;
        }
        EXPECT_EQ(shownText(d, O::OpenScriptId) + "/" + shownText(d, O::ClosedScriptId), "<none>/<none>");
        schedule = entriesOf(d, O::ScheduleId).first().toStdString();
        response = entriesOf(d, O::ResponseId).first().toStdString();
        graphic = entriesOf(d, O::OpenGraphicId).first().toStdString();
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    EXPECT_EQ(iniSection("Output Point"),
              std::vector<std::string>({"Name=Name", "Address=1", "Open Name=Open Name", "Closed Name=Closed Name",
                                        "Pulse Length=5", "Time Schedule=" + schedule, "Open Graphic=" + graphic,
                                        "Closed Graphic=" + graphic, "Command Exception=" + response,
                                        "Interlock Point=N", "Shunted=N", "Enabled=N", "Open String=",
                                        "Closed String="}));
    EXPECT_TRUE(sent().empty()) << "nothing queued";
}

TEST_F(OutputDefaultTest, StoredValuesComeBackInTheDialogAndInTheEditor) {
    EXPECT_TRUE(run([&](EditDialog &d) {
        // Number 4 is the last entry of its list and pulse length 0 the first, a value the editor
        // does not offer.
        chooseLine(d, O::NumberId, "4");
        chooseLine(d, O::PulseId, "0");
        chooseLine(d, O::ClosedScriptId, "Siren");
        setChecked(d, O::DisabledId, false);
        setChecked(d, O::ShuntedId, true);
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    // Read back and cancelled, so the section the editor starts from is still the one OK wrote.
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(shownText(d, O::NumberId) + "/" + shownText(d, O::PulseId), "4/0");
        EXPECT_EQ(shownText(d, O::OpenScriptId) + "/" + shownText(d, O::ClosedScriptId), "<none>/Siren");
        EXPECT_FALSE(isChecked(d, O::DisabledId));
        EXPECT_TRUE(isChecked(d, O::ShuntedId));
        d.closeWindow(ui::IdCancel);
    }));
    // The editor reads the same section with its own lists, so a value valid in the dialog can
    // lack an entry here.
    OutputPointEdit &e = openOutput(EditDialog::ModeNew);
    EXPECT_EQ(outPicked(O::PulseId), "1") << "\"0\" selects nothing in the editor: its first entry";
    EXPECT_FALSE(outChecked(O::DisabledId));
    EXPECT_TRUE(outChecked(O::ShuntedId));
    EXPECT_EQ(outPicked(O::OpenScriptId), "<none>");
    e.closeWindow(ui::IdCancel);
}

TEST_F(OutputDefaultTest, AListWithoutASelectionWritesAnEmptyValue) {
    // Written by hand, because the dialog's own lists offer neither 7 nor 12. An empty schedule is
    // a different case: it leaves the first entry selected instead of clearing the list.
    writeIni("[Output Point]\nAddress=7\nPulse Length=12\nTime Schedule=\n");
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(shownText(d, O::NumberId), "") << "\"7\" matches none of 1-4";
        EXPECT_EQ(shownText(d, O::PulseId), "") << "no entry of 0-9 begins with \"12\"";
        EXPECT_EQ(shownText(d, O::ScheduleId), entriesOf(d, O::ScheduleId).first().toStdString())
            << "an empty text keeps the first schedule";
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    const std::vector<std::string> stored = iniSection("Output Point");
    // The file held three keys; OK writes the full 14, with start values such as Name=Name for
    // those that were absent.
    EXPECT_EQ(stored.size(), 14u);
    // std::find compares whole lines, so "Address=" is found only if the value is empty; a kept
    // "Address=7" would not match.
    for (const char *line : {"Address=", "Pulse Length=", "Name=Name"})
        EXPECT_NE(std::find(stored.begin(), stored.end(), line), stored.end()) << line;
}

} // namespace
