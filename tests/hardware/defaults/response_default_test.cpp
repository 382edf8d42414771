// The response default-settings dialog as the installer meets it, on table files and on the
// SQL server: what a fresh settings file shows with and without the "Default ..." rows, what OK
// writes (the ten keys of section "Event Response", the priorities as words), the priority
// rule, and what the response editor then starts a new response with.
#include "hardware/defaults/response_default.h"
#include "hardware/responses/response_edit.h"
#include "tests/hardware/defaults/defaults_fixture.h"
#include "tests/hardware/responses/response_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using F = ResponseForm;

// Each test runs once per engine given at the end of the file, so what it expects must hold for
// table files and for the SQL server alike.
class ResponseDefaultTest : public ResponseTest {
protected:
    // Logs on at the first call only; later calls in the same test open the dialog again in the
    // running session. Rows a test adds before its first run() are therefore in the tables before
    // the log-on.
    bool run(const std::function<void(EditDialog &)> &act) {
        if (!started_)
            startLoggedOn("CHANGER");
        started_ = true;
        return runDefaults([this] { RunResponseDefaults(&window()); }, act);
    }
};

TEST_P(ResponseDefaultTest, AFreshSettingsFileShowsTheStartValuesAndOkWritesTheTenKeys) {
    // A script that is not called "Default Script" gives the list a real module, which must not be
    // picked merely for being first.
    addRow<pxScript, pxScriptRecord>("Alarm Relay", {});
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(d.windowTitle(), " Def Event Response");
        EXPECT_EQ(shownText(d, F::NameId), "Name");
        for (int id : {F::LogId, F::HistoryId, F::AlertId, F::AutoDisplayId})
            EXPECT_FALSE(isChecked(d, id)) << id;
        EXPECT_EQ(shownText(d, F::InitialId) + "/" + shownText(d, F::PersistentId), "Urgent/None");
        EXPECT_TRUE(d.control(F::InitialId)->isVisibleTo(&d)) << "shown whatever Alert";
        EXPECT_TRUE(d.control(F::PersistentId)->isVisibleTo(&d));
        EXPECT_EQ(shownText(d, F::InstructionId), entriesOf(d, F::InstructionId).first().toStdString());
        EXPECT_EQ(shownText(d, F::GraphicId), entriesOf(d, F::GraphicId).first().toStdString());
        EXPECT_EQ(shownText(d, F::ScriptId), "<none>") << "no \"Default Script\" module";
        for (int id : {F::ToGraphicsId, F::ToInstructionsId, F::ToScriptsId})
            EXPECT_FALSE(d.control(id)->isEnabled()) << id;
        EXPECT_FALSE(d.control(F::CctvId)->isVisibleTo(&d));
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    const std::vector<std::string> stored = iniSection("Event Response");
    EXPECT_EQ(keysOf(stored), std::vector<std::string>({"Name", "Log", "History", "Alert", "Auto Display", "Priority",
                                                        "Persistent Priority", "Instructions", "Graphics",
                                                        "CCTV String"}));
    // Stops the test before the indexes below could run past a shorter list.
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored[1] + stored[2] + stored[3] + stored[4], "Log=NHistory=NAlert=NAuto Display=N");
    EXPECT_EQ(stored[5] + " " + stored[6], "Priority=Urgent Persistent Priority=None");
    EXPECT_EQ(stored[9], "CCTV String=");

    // With the "Default ..." rows, and the empty script kept from the first run.
    addRow<pxInstruction, pxInstructionRecord>("Default Instruction", {});
    addRow<pxGraphic, pxGraphicRecord>("Default Graphic", {});
    addRow<pxScript, pxScriptRecord>("Default Script", {});
    // Passing no value takes the key out, and only then does the dialog look for the "Default ..."
    // row. The names stored by the first OK would otherwise be shown again.
    ini::writeProfileString("Event Response", "Instructions", std::nullopt);
    ini::writeProfileString("Event Response", "Graphics", std::nullopt);
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(shownText(d, F::InstructionId), "Default Instruction");
        EXPECT_EQ(shownText(d, F::GraphicId), "Default Graphic");
        EXPECT_EQ(shownText(d, F::ScriptId), "<none>") << "an empty value matches no module";
        d.closeWindow(ui::IdCancel);
    }));
    ini::writeProfileString("Event Response", "CCTV String", std::nullopt);
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(shownText(d, F::ScriptId), "Default Script");
        d.closeWindow(ui::IdCancel);
    }));
    expectNothingQueued();
}

TEST_P(ResponseDefaultTest, PrioritiesAreStoredAsWordsAndStartTheEditorsNewResponses) {
    addRow<pxScript, pxScriptRecord>("Alarm Relay", {});
    EXPECT_TRUE(run([&](EditDialog &d) {
        // The order matters. High is allowed for the persistent priority while the initial one is
        // still Urgent; lowering the initial priority to Low then has to pull the persistent one
        // down with it.
        choose(d, F::PersistentId, "High");
        choose(d, F::InitialId, "Low");
        EXPECT_EQ(shownText(d, F::PersistentId), "Low") << "never more urgent than the Initial priority";
        choose(d, F::InitialId, "High");
        choose(d, F::PersistentId, "None");
        check(d, F::AlertId, true);
        check(d, F::LogId, true);
        // Thirty letters typed, 29 read back below: the read keeps one byte for the terminator.
        typeText(d, F::NameId, std::string(30, 'r'));
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    const std::vector<std::string> stored = iniSection("Event Response");
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored[5] + " " + stored[6], "Priority=High Persistent Priority=None");
    // Checks the stored values in the dialog, then cancels so that the editor below starts from
    // the same section.
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(shownText(d, F::NameId), std::string(29, 'r'));
        EXPECT_EQ(shownText(d, F::InitialId) + "/" + shownText(d, F::PersistentId), "High/None");
        EXPECT_TRUE(isChecked(d, F::AlertId));
        EXPECT_TRUE(isChecked(d, F::LogId));
        EXPECT_FALSE(isChecked(d, F::HistoryId));
        EXPECT_EQ(shownText(d, F::ScriptId), "<none>");
        d.closeWindow(ui::IdCancel);
    }));
    // The editor is reached through the response list, as an operator would open it; it must read
    // the priorities from their words and agree with the dialog.
    openResponses();
    addNew([](ExceptionEdit &e) {
        EXPECT_EQ(shown(e, F::InitialId) + "/" + shown(e, F::PersistentId), "High/None");
        EXPECT_EQ(shown(e, F::ScriptId), "<none>") << "an empty script: \"<none>\", not the first module";
        EXPECT_TRUE(checked(e, F::LogId));
        e.closeWindow(ui::IdCancel);
    });
}

// Values() makes two runs of every test above, and engineName puts the engine into the test's
// name, so a failure shows which one it belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, ResponseDefaultTest, ::testing::Values(Engine::tables, Engine::sql), engineName);

} // namespace
