// An event response as an operator edits it: priorities shown from the stored digits and saved
// as digits, the Alert box and the priority lists, the refusals that keep the editor open, the
// built-in names, a new response's start values, the catalog lists opened from the form, and a
// write another station makes fail. On table files and on the SQL server.
#include "tests/hardware/responses/response_fixture.h"

#include "hardware/catalogs/file_list_setup.h"
#include "hardware/catalogs/script_setup.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using Edit = ExceptionEdit;

// True only when both lists are shown, so one hidden list is enough for false. isHidden() asks for
// the widget's own hidden state, which does not depend on whether the dialog itself is on screen.
bool listsShown(ui::Dialog &d) { return !d.control(150)->isHidden() && !d.control(151)->isHidden(); }

} // namespace

// Rows are stored with raw texts, each is opened to compare the labels, and then one is saved to
// see the labels turned back into digits.
TEST_P(ResponseTest, PrioritiesShowAsStoredAndSaveAsDigits) {
    struct Case {
        const char *priority, *persistent, *initialShown, *persistentShown;
    };
    // The digits read 1 Urgent, 2 High, 3 Medium, 4 Low and, for the persistent priority, 0 None.
    // Odd texts still open: "3x" shows Medium and "2y" High, so letters after the digit do not
    // count, and empty texts show Urgent and None. Out of range, an initial 9 shows Urgent, while
    // a persistent 5 shows None but a 7 shows Urgent.
    const Case cases[] = {{"2", "0", "High", "None"},     {"9", "5", "Urgent", "None"}, {"1", "7", "Urgent", "Urgent"},
                          {"4", "3", "Low", "Medium"},     {"", "", "Urgent", "None"},   {"3x", "2y", "Medium", "High"}};
    int n = 0;
    for (const Case &c : cases)
        addResponse("Case " + std::to_string(++n), {{"Priority", c.priority}, {"Persistent Priority", c.persistent},
                                                      {"Alert", "Y"}});
    openResponses();
    // The count starts again so that "Case 1" meets the first entry of cases once more; running
    // on, it would ask for "Case 7", a row that was not added.
    n = 0;
    for (const Case &c : cases) {
        const std::string name = "Case " + std::to_string(++n);
        edit(QString::fromStdString(name), [&](Edit &e) {
            EXPECT_EQ(e.windowTitle(), "Edit Event Response");
            // The persistent list has one entry more than the initial one because only it offers
            // None.
            EXPECT_EQ(box(e, F::InitialId).GetCount(), 4);
            EXPECT_EQ(box(e, F::PersistentId).GetCount(), 5);
            EXPECT_EQ(shown(e, F::InitialId), c.initialShown) << name;
            EXPECT_EQ(shown(e, F::PersistentId), c.persistentShown) << name;
        });
    }
    // Case 3 was stored as 1 and 7. Both lists are changed before OK, so the digits read back
    // below come from the choices and not from the old row.
    edit("Case 3", [](Edit &e) {
        choose(e, F::InitialId, "High");
        choose(e, F::PersistentId, "None");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(stored("Case 3", "Priority") + "/" + stored("Case 3", "Persistent Priority"), "2/0");
    expectNothingQueued();
}

// The rule works in one direction: a change of the initial priority can move the persistent one,
// never the reverse. A smaller digit is more urgent, so the persistent priority follows when its
// digit is below the new initial one, None excepted.
TEST_P(ResponseTest, AnInitialPriorityLessUrgentThanThePersistentOneTakesItAlong) {
    addResponse("Alarm", {{"Priority", "1"}, {"Persistent Priority", "2"}, {"Alert", "Y"}});
    openResponses();
    edit("Alarm", [](Edit &e) {
        EXPECT_EQ(shown(e, F::PersistentId), "High");
        // Initial goes from 1 to 4 while persistent stands at 2. High would now be more urgent
        // than Low, so persistent becomes 4 as well.
        choose(e, F::InitialId, "Low");
        EXPECT_EQ(shown(e, F::PersistentId), "Low") << "moved down to the initial priority";
        choose(e, F::PersistentId, "Urgent");
        EXPECT_EQ(shown(e, F::InitialId), "Low") << "a more urgent persistent priority is accepted";
        // Even a step to a more urgent initial priority runs the rule: from 4 to 3, with
        // persistent at 1, still leaves persistent the more urgent of the two, and it drops to
        // Medium.
        choose(e, F::InitialId, "Medium");
        EXPECT_EQ(shown(e, F::PersistentId), "Medium");
        // None is stored as 0, a smaller digit than Urgent's 1. A bare comparison of digits would
        // take it for the most urgent and move it to Low, so None has to be left out of the rule.
        choose(e, F::PersistentId, "None");
        choose(e, F::InitialId, "Low");
        EXPECT_EQ(shown(e, F::PersistentId), "None") << "None is not more urgent than Low";
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(stored("Alarm", "Priority") + "/" + stored("Alarm", "Persistent Priority"), "4/0");
}

// The lists are filled from the stored row each time Alert is ticked, so choices made before the
// box was cleared are lost.
TEST_P(ResponseTest, AlertOffHidesThePrioritiesAndTickingItShowsTheStoredOnes) {
    addResponse("Quiet", {{"Priority", "3"}, {"Persistent Priority", "4"}, {"Alert", "N"}, {"Log", "Y"}});
    openResponses();
    edit("Quiet", [](Edit &e) {
        EXPECT_FALSE(checked(e, F::AlertId));
        EXPECT_TRUE(checked(e, F::LogId));
        EXPECT_FALSE(listsShown(e));
        // Controls 611 and 612 follow the Alert box too, but they are disabled where the two lists
        // are hidden.
        EXPECT_FALSE(e.control(611)->isEnabled());
        EXPECT_FALSE(e.control(612)->isEnabled());
        check(e, F::AlertId, true);
        EXPECT_TRUE(listsShown(e));
        EXPECT_TRUE(e.control(611)->isEnabled());
        EXPECT_EQ(shown(e, F::InitialId) + "/" + shown(e, F::PersistentId), "Medium/Low");
        // Urgent differs from both stored priorities, 3 and 4. If the lists merely kept their
        // selection while hidden, Urgent/Urgent would come back instead of Medium/Low.
        choose(e, F::InitialId, "Urgent");
        choose(e, F::PersistentId, "Urgent");
        check(e, F::AlertId, false);
        EXPECT_FALSE(listsShown(e));
        check(e, F::AlertId, true);
        EXPECT_EQ(shown(e, F::InitialId) + "/" + shown(e, F::PersistentId), "Medium/Low")
            << "the stored priorities, not the ones chosen before";
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(stored("Quiet", "Alert"), "Y");
    EXPECT_EQ(stored("Quiet", "Log"), "Y");
}

// Three editors are refused in turn, and the recorder gathers their messages in one list, so the
// comparison further down checks the order as well as the wording. After a refusal the driver has
// to close the editor itself or correct the form.
TEST_P(ResponseTest, RefusalsKeepTheEditorOpenAndAnUnchangedNameSavesWithoutTheTest) {
    addResponse("Alarm", {{"Alert", "Y"}});
    addResponse("Closed Alarm", {{"Alert", "Y"}, {"History", "Y"}});
    addResponse("Spare", {});
    // The door names the response in this one field, so the refused rename below depends on that
    // field being searched.
    addDoor("D1", {{"Door Closed Exception", "Closed Alarm"}});
    openResponses();
    ui::BoxRecorder boxes;
    addNew([](Edit &e) {
        setText(e, F::NameId, "");
        EXPECT_FALSE(pressOk(e));
        setText(e, F::NameId, "Alarm");
        EXPECT_FALSE(pressOk(e)) << "a new response under a name in use";
        e.closeWindow(ui::IdCancel);
    });
    edit("Spare", [](Edit &e) {
        setText(e, F::NameId, "Alarm");
        EXPECT_FALSE(pressOk(e)) << "a rename onto another response";
        e.closeWindow(ui::IdCancel);
    });
    edit("Closed Alarm", [](Edit &e) {
        setText(e, F::NameId, "Closed Alarm 2");
        EXPECT_FALSE(pressOk(e)) << "only a door's Door Closed response names it";
        EXPECT_TRUE(e.isVisible());
        // With the stored name back in the field OK goes through, although the door still names
        // the response. The in-use test applies to a changed name only; without that exception no
        // used response could have its other settings edited.
        setText(e, F::NameId, "Closed Alarm");
        check(e, F::HistoryId, false);
        EXPECT_TRUE(pressOk(e)) << "an unchanged name";
    });
    EXPECT_EQ(seen(boxes), (std::vector<std::string>{
                               "Event Response: An Event Response Must Have a Name.",
                               "Event Response: This Event Response name is already being used.",
                               "Event Response: This Event Response name is already being used.",
                               "Event Response: You cannot rename an Exception which is being used.",
                           }));
    EXPECT_EQ(stored("Closed Alarm", "History"), "N");
    // Nothing names Spare, so its rename is accepted. The row moves to the new name: the old one
    // finds no row, and the list shows and selects Standby.
    edit("Spare", [](Edit &e) {
        setText(e, F::NameId, "Standby");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(stored("Spare", "Name"), "<no row>");
    EXPECT_EQ(stored("Standby", "Name"), "Standby");
    EXPECT_TRUE(rows().contains("Standby"));
    EXPECT_FALSE(rows().contains("Spare"));
    EXPECT_EQ(selectedRow(), "Standby");
    EXPECT_EQ(stored("Closed Alarm", "Name"), "Closed Alarm") << "doors are not rewritten";
    expectNothingQueued();
}

// Two conditions lock the name field: one of seven fixed names, or a network in use. The other
// fields stay open to change.
TEST_P(ResponseTest, SevenBuiltInNamesAndEveryNameWhileANetworkIsInUseCannotChange) {
    addResponse("Alarm", {});
    openResponses();
    for (const char *name : {"<Card Tracking>", "<Default>", "<Logon>", "<Logoff>", "<Audit Trail>",
                             "<IOServer Terminated>", "<System>", "<Tamper Open>", "Alarm"}) {
        // Angle brackets alone do not make a name fixed: <Tamper Open> has them and can still be
        // renamed, as the next edit shows.
        const bool builtIn = std::string(name) != "<Tamper Open>" && std::string(name) != "Alarm";
        edit(name, [&](Edit &e) {
            EXPECT_EQ(e.control(F::NameId)->isEnabled(), !builtIn) << name;
            EXPECT_TRUE(e.control(F::LogId)->isEnabled()) << name << ": the rest of the form can change";
        });
    }
    edit("<Tamper Open>", [](Edit &e) {
        setText(e, F::NameId, "<Tamper Opened>");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(stored("<Tamper Opened>", "Name"), "<Tamper Opened>");
    // Alarm's name could be changed in the loop above, so the network added here is what locks it.
    // The rename of <Tamper Open> has to come before this line for the same reason.
    addNetwork("Plant", "Y");
    edit("Alarm", [](Edit &e) { EXPECT_FALSE(e.control(F::NameId)->isEnabled()) << "a network is in use"; });
}

// Decision: a new response starts from an empty row; only the default settings fill the form.
TEST_P(ResponseTest, ANewResponseStartsFromItsDefaultsAndAnEmptyRow) {
    // These rows are there before the list opens, so that the defaults written further down have
    // something to match: "fire" finds Fire Drill and "Gate" finds Gate Unlock.
    addRow<pxInstruction, pxInstructionRecord>("Fire Drill", {});
    addRow<pxGraphic, pxGraphicRecord>("Atrium", {});
    addRow<pxScript, pxScriptRecord>("Gate Unlock", {});
    // This response is opened first on purpose. Its schedule and its CCTV flag are what a new
    // response would wrongly inherit if the record of the last edit were used again.
    addResponse("Weekday Alarm", {{"Time Schedule", "Weekdays"}, {"CCTV", "Y"}, {"CCTV String", "Gate Unlock"}});
    openResponses();
    edit("Weekday Alarm", [](Edit &e) { EXPECT_EQ(shown(e, F::ScriptId), "Gate Unlock"); });

    addNew([](Edit &e) {
        EXPECT_EQ(text(e, F::NameId), "Name") << "a fresh settings file";
        for (int id : {F::LogId, F::HistoryId, F::AlertId, F::AutoDisplayId})
            EXPECT_FALSE(checked(e, id)) << id;
        EXPECT_FALSE(listsShown(e));
        EXPECT_EQ(shown(e, F::InitialId) + "/" + shown(e, F::PersistentId), "Urgent/None");
        EXPECT_EQ(shown(e, F::InstructionId), "<none>") << "the first entry";
        EXPECT_EQ(shown(e, F::ScriptId), "<none>");
        e.closeWindow(ui::IdCancel);
    });
    // On the SQL engine the connection section and UsingSql are given again together with the
    // defaults. The list is not reopened afterwards, so New has to read the settings each time it
    // is pressed.
    writeIni((GetParam() == Engine::sql ? sqlIniSection() + "UsingSql=1\n" : std::string()) +
             "[Event Response]\nName=Night Watch\nLog=yes\nHistory=n\nAlert=Y\nAuto Display=Y\nPriority=hi\n"
             "Persistent Priority=None\nInstructions=fire\nGraphics=\nCCTV String=Gate\n");
    addNew([](Edit &e) {
        EXPECT_EQ(e.windowTitle(), " New Event Response");
        EXPECT_EQ(text(e, F::NameId), "Night Watch");
        EXPECT_TRUE(checked(e, F::LogId));
        EXPECT_FALSE(checked(e, F::HistoryId));
        EXPECT_TRUE(checked(e, F::AlertId));
        EXPECT_TRUE(listsShown(e));
        EXPECT_TRUE(checked(e, F::AutoDisplayId));
        // "hi" is enough to select High: a default may be the start of an entry, in any letter
        // case. It is saved as the digit 2, and None as 0.
        EXPECT_EQ(shown(e, F::InitialId) + "/" + shown(e, F::PersistentId), "High/None");
        EXPECT_EQ(shown(e, F::InstructionId), "Fire Drill");
        EXPECT_EQ(shown(e, F::GraphicId), "<none>") << "an empty value: the first entry";
        EXPECT_EQ(shown(e, F::ScriptId), "Gate Unlock");
        EXPECT_TRUE(pressOk(e));
    });
    const auto row = response("Night Watch");
    ASSERT_TRUE(row.has_value());
    EXPECT_STREQ(row->Text("Time Schedule"), "") << "not the schedule of the response opened before";
    EXPECT_STREQ(row->Text("CCTV"), "N");
    EXPECT_STREQ(row->Text("Priority"), "2");
    EXPECT_STREQ(row->Text("Persistent Priority"), "0");
    EXPECT_STREQ(row->Text("Instructions"), "Fire Drill");
    EXPECT_STREQ(row->Text("CCTV String"), "Gate Unlock");
    EXPECT_STREQ(row->Text("Auto Display"), "Y");
}

// An entry that no longer exists is replaced on screen, and pressing OK then stores the
// replacement, even though the operator changed nothing.
TEST_P(ResponseTest, StoredNamesThatAreGoneShowTheFirstEntryOrNoScript) {
    addRow<pxGraphic, pxGraphicRecord>("Atrium", {});
    addResponse("Alarm", {{"Graphics", "Demolished"}, {"Instructions", ""}, {"CCTV String", "Old Module"},
                          {"CCTV", "Y"}, {"Time Schedule", "Weekdays"}});
    openResponses();
    edit("Alarm", [](Edit &e) {
        EXPECT_EQ(shown(e, F::GraphicId), "<none>");
        EXPECT_EQ(shown(e, F::ScriptId), "<none>");
        EXPECT_TRUE(e.control(F::CctvId)->isHidden());
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(stored("Alarm", "Graphics"), "<none>");
    EXPECT_EQ(stored("Alarm", "CCTV String"), "");
    EXPECT_EQ(stored("Alarm", "CCTV"), "N") << "[Commander] CCTV is 0";
    EXPECT_EQ(stored("Alarm", "Time Schedule"), "Weekdays") << "left as it was";
}

// Three levels deep: the list, the editor, the catalog's list and its editor.
TEST_P(ResponseTest, TheToButtonsRunTheCatalogListsAndTheFormKeepsItsChoice) {
    addRow<pxGraphic, pxGraphicRecord>("Atrium", {});
    addRow<pxScript, pxScriptRecord>("Gate Unlock", {});
    addRow<pxScript, pxScriptRecord>("Lobby Lights", {});
    addResponse("Alarm", {{"Graphics", "Atrium"}, {"CCTV String", "Gate Unlock"}});
    openResponses();
    edit("Alarm", [](Edit &e) {
        // The driver is queued before the click, because the click returns only after the
        // catalog's list has closed. The editor opened from that list is prepared in the same way,
        // one level further in.
        ui::queueDialogDriver([](ui::Dialog &list) {
            ASSERT_NE(dynamic_cast<GraphicSetupDialog *>(&list), nullptr);
            EXPECT_EQ(list.parentWidget()->windowTitle(), "Edit Event Response");
            nextEditor<GraphicEdit>(EditDialog::ModeNew, [](GraphicEdit &g) {
                setText(g, kCatalogNameId, "Boiler House");
                EXPECT_TRUE(pressOk(g));
            });
            click(list, ExamDialog::NewId);
            list.closeWindow(ui::IdOk);
        });
        click(e, F::ToGraphicsId);
        // The form fills its list again when the catalog closes. The new entry is there, and the
        // selection is found again by its text, so an added row that shifts positions does not
        // change the choice.
        EXPECT_GE(box(e, F::GraphicId).FindExactString("Boiler House"), 0);
        EXPECT_EQ(shown(e, F::GraphicId), "Atrium") << "the text chosen before";

        choose(e, F::ScriptId, "Lobby Lights");
        ui::queueDialogDriver([](ui::Dialog &list) {
            auto *modules = dynamic_cast<ScriptSetupDialog *>(&list);
            ASSERT_NE(modules, nullptr);
            modules->List()->SetSelIndex(modules->List()->FindString("Lobby Lights", -1));
            // This recorder lives only inside the driver, and its Yes answers the question that
            // the delete asks.
            ui::BoxRecorder yes;
            yes.answers = {ui::AnswerYes};
            click(list, ExamDialog::DeleteId);
            list.closeWindow(ui::IdOk);
        });
        click(e, F::ToScriptsId);
        EXPECT_EQ(box(e, F::ScriptId).GetCount(), 2) << "Gate Unlock and <none>";
        EXPECT_EQ(shown(e, F::ScriptId), "<none>") << "the module chosen is gone";

        ui::queueDialogDriver([](ui::Dialog &list) {
            EXPECT_NE(dynamic_cast<InstructionSetupDialog *>(&list), nullptr);
            list.closeWindow(ui::IdOk);
        });
        click(e, F::ToInstructionsId);
        EXPECT_EQ(shown(e, F::InstructionId), "<none>");
        // Each of the three buttons has to open a dialog to use up its driver; a driver left over
        // would mean that a button did nothing.
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
        EXPECT_TRUE(pressOk(e));
    });
    pxGraphicRecord boiler;
    boiler.SetText("Name", "Boiler House");
    EXPECT_TRUE(pxGraphic().Find(boiler));
    EXPECT_EQ(stored("Alarm", "CCTV String"), "");
}

namespace {

// Another station takes the new name between the checks and the write.
class RacedEdit : public ExceptionEdit {
public:
    using ExceptionEdit::ExceptionEdit;
    // The real checks run first and pass, because the name is still free at that moment. Only then
    // is the row inserted under the typed name, so the editor's own write meets a name that is
    // already taken.
    bool Validate() override {
        if (!ExceptionEdit::Validate())
            return false;
        pxExceptionRecord other;
        other.SetText("Name", control<QLineEdit>(ResponseForm::NameId)->text().toStdString());
        other.SetText("Log", "Y");
        EXPECT_TRUE(pxException().Insert(other));
        return true;
    }
};

} // namespace

// The editor is built by hand here, since the list's Edit button would open a plain ExceptionEdit
// without the race. PrepareEdit comes first because the editor works on the row it makes ready in
// list.Row().
TEST_P(ResponseTest, AFailedWriteShowsTheDatabaseErrorAndLosesNothing) {
    addResponse("Alarm", {{"History", "Y"}});
    ExceptionsDialog &list = openResponses();
    select("Alarm");
    ASSERT_TRUE(list.PrepareEdit("Alarm", EditDialog::ModeEdit));
    ResponseEditBuffer buffer;
    buffer.name = "Alarm";
    RacedEdit editor(&list, EditDialog::ModeEdit, *tables_, list.Row(), buffer);
    editor.create();
    setText(editor, F::NameId, "Taken");
    ui::BoxRecorder boxes;
    EXPECT_FALSE(pressOk(editor));
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Edit Event Response");
    // rfind with position 0 is a test for the start of the text, which leaves the error number and
    // whatever follows it open.
    EXPECT_EQ(boxes.boxes[0].text.rfind("Database error #: ", 0), 0u) << boxes.boxes[0].text;
    // The failed write was a rename from Alarm to Taken. Log is "Y" only in the other station's
    // row and History only in the old one, so the two fields show that neither row was lost or
    // overwritten.
    EXPECT_EQ(stored("Alarm", "History"), "Y") << "the stored row stays";
    EXPECT_EQ(stored("Taken", "Log"), "Y") << "the other station's row stays";
    EXPECT_EQ(text(editor, F::NameId), "Taken") << "the form as typed";
    editor.closeWindow(ui::IdCancel);
}

// Each test runs once per engine, with TableFiles or SqlServer at the end of its name. Without a
// PostgreSQL server the second run is skipped, not failed.
INSTANTIATE_TEST_SUITE_P(Engines, ResponseTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
