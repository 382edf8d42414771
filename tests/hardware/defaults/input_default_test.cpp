// The input point default-settings dialog as the installer meets it: what a fresh settings
// file shows, what OK writes (all 14 keys of section "Input Point", in order), the scripts'
// "<none>" through the file and back, the state labels, and what the input point editor then
// starts a new input with.
#include "hardware/defaults/input_default.h"
#include "tests/hardware/defaults/defaults_fixture.h"
#include "tests/hardware/inputs/input_fixture.h"

#include <QGroupBox>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using I = InputPointEdit;

// The defaults dialog and the input point editor are run in turn against one settings file, so
// what the first saves is what the second must start from. Each run of the dialog reads section
// "Input Point" when it opens and rewrites it on OK. The tests compare the stored lines by text
// and position, then open the editor on a new input to see them applied. The script row has to be
// inserted before the shell opens.
class InputDefaultTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        pxScriptRecord row;
        row.SetText("Name", "Siren");
        ASSERT_TRUE(pxScript().Insert(row));
        openShell();
    }
    // False means the dialog did not appear, so callers check the result to be sure that act ran.
    bool run(const std::function<void(EditDialog &)> &act) {
        return runDefaults([this] { RunInputPointDefaults(&window()); }, act);
    }
};

TEST_F(InputDefaultTest, AFreshSettingsFileShowsTheStartValuesAndOkWritesAllFourteenKeys) {
    std::string schedule, response, graphic;
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(d.windowTitle(), " Def Input Point");
        EXPECT_EQ(shownText(d, I::NameId), "Name");
        EXPECT_EQ(entriesOf(d, I::NumberId), QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
        EXPECT_EQ(shownText(d, I::NumberId), "1");
        EXPECT_EQ(shownText(d, I::OpenMessageId) + "/" + shownText(d, I::ClosedMessageId), "Open Name/Closed Name");
        for (int id : {I::OpenScriptId, I::ClosedScriptId})
            EXPECT_EQ(shownText(d, id), "<none>") << id;
        // The disabled box starts clear here, unlike in the door dialog, so OK stores "Enabled=Y".
        for (int id : {I::DipSwitchId, I::ShuntedId, I::DisabledId})
            EXPECT_FALSE(isChecked(d, id)) << id;
        EXPECT_FALSE(d.control(PointEdit::InterlockButtonId)->isEnabled());
        EXPECT_EQ(d.control<QGroupBox>(I::OpenBoxId)->title(), "Open");
        EXPECT_EQ(shownText(d, I::NetworkId) + shownText(d, I::ApmId), "");
        // The first entries depend on the tables, so they are read from the lists and used to
        // build the expected lines.
        schedule = entriesOf(d, I::ScheduleId).first().toStdString();
        response = entriesOf(d, I::OpenResponseId).first().toStdString();
        graphic = entriesOf(d, I::OpenGraphicId).first().toStdString();
        EXPECT_EQ(shownText(d, I::ScheduleId), schedule);
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    // Each first entry is expected twice, once for the open state and once for the closed state.
    // The two script keys are present but empty.
    EXPECT_EQ(iniSection("Input Point"),
              std::vector<std::string>({"Name=Name", "Address=1", "Open Name=Open Name", "Closed Name=Closed Name",
                                        "Time Schedule=" + schedule, "Open Graphic=" + graphic,
                                        "Closed Graphic=" + graphic, "Open Exception=" + response,
                                        "Closed Exception=" + response, "Interlock Point=N", "Shunted=N",
                                        "Enabled=Y", "Open String=", "Closed String="}));
    EXPECT_TRUE(sent().empty()) << "nothing queued";

    // The section as saved: new inputs start enabled, and the empty scripts read "<none>".
    InputPointEdit &e = openInput(EditDialog::ModeNew);
    EXPECT_FALSE(inputChecked(I::DisabledId));
    EXPECT_EQ(picked(I::OpenScriptId), "<none>");
    EXPECT_EQ(picked(I::ClosedScriptId), "<none>");
    // The editor opened by openInput stays open until the test closes it.
    e.closeWindow(ui::IdCancel);
}

TEST_F(InputDefaultTest, StoredValuesComeBackAndTheStateLabelsChangeOnlyTheCaptions) {
    EXPECT_TRUE(run([&](EditDialog &d) {
        // The name is one character longer than a read returns, so 29 of the 30 letters come back
        // below.
        typeText(d, I::NameId, std::string(30, 'i'));
        chooseLine(d, I::NumberId, "8");
        chooseLine(d, I::OpenScriptId, "Siren");
        setChecked(d, I::DisabledId, true);
        setChecked(d, I::DipSwitchId, true);
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    // writeIni replaces the whole file, so the saved section is read back and added to the new
    // text. The lambda runs while the argument is being built, before the old file is overwritten.
    writeIni("[Database Prefs]\nInput State Labels=1\n[Input Point]\n" + [] {
        std::string lines;
        for (const std::string &line : iniSection("Input Point"))
            lines += line + "\n";
        return lines;
    }());
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(shownText(d, I::NameId), std::string(29, 'i'));
        EXPECT_EQ(shownText(d, I::NumberId), "8");
        EXPECT_EQ(shownText(d, I::OpenScriptId), "Siren");
        EXPECT_EQ(shownText(d, I::ClosedScriptId), "<none>");
        EXPECT_TRUE(isChecked(d, I::DisabledId));
        EXPECT_TRUE(isChecked(d, I::DipSwitchId));
        // The label setting changes what the boxes are called, while the saved keys keep saying
        // "Open" and "Closed".
        EXPECT_EQ(d.control<QGroupBox>(I::OpenBoxId)->title(), "Alarm");
        EXPECT_EQ(d.control<QGroupBox>(I::ClosedBoxId)->title(), "Normal");
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    EXPECT_EQ(keysOf(iniSection("Input Point")),
              std::vector<std::string>({"Name", "Address", "Open Name", "Closed Name", "Time Schedule",
                                        "Open Graphic", "Closed Graphic", "Open Exception", "Closed Exception",
                                        "Interlock Point", "Shunted", "Enabled", "Open String", "Closed String"}))
        << "the same keys whatever the captions";
    // Entry 11 is the twelfth key, after "Interlock Point" and "Shunted". The ticked disabled box
    // is stored as "N".
    EXPECT_EQ(iniSection("Input Point")[11], "Enabled=N");

    // Without a section a new input starts disabled.
    writeIni("");
    InputPointEdit &e = openInput(EditDialog::ModeNew);
    // The editor and the defaults dialog differ when there is no section: the dialog shows the box
    // clear, but a new input starts disabled. Saving the untouched dialog once therefore makes new
    // inputs start enabled.
    EXPECT_TRUE(inputChecked(I::DisabledId));
    e.closeWindow(ui::IdCancel);
}

} // namespace
