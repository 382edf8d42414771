// The Event Control Modules dialog against table "script" as the I/O server keeps it: its
// lists, the start and end commands read off the I/O server's mailslot, the running list
// following "ChangeOfState" advises of a real DDE service, the one dialog on the machine, and
// the module editor started on the module's file.
#include "client/commands/event_control_dialog.h"
#include "custlib/command_guard.h"
#include "tests/client/commands/command_fixture.h"
#include "tests/client/commands/state_service.h"
#include "tests/hardware/module_editor_stub.h"

#include <cstdlib>

namespace orvessa::test {
namespace {

using namespace client;
using Commands = std::vector<std::string>;
using Names = std::vector<std::string>;

// Three modules are resident and ModA is not, so the two lists differ by one row. "X" is there for
// its length of one character.
class EventControl : public ListDialogTest<EventControlDialog> {
protected:
    EventControl() {
        setModule("ModA", "moda.ecl", "N");
        setModule("ModB", "modb.ecl", "Y");
        setModule("Gate Watch", "gate watch.ecl", "Y");
        setModule("X", "x.ecl", "Y");
    }
    // The dialog goes first, while this class's members still exist. PATH belongs to the whole
    // process, so it is put back for the tests that follow.
    ~EventControl() override {
        dialog.reset();
        if (!oldPath.empty())
            setenv("PATH", oldPath.c_str(), 1);
    }

    static void setModule(const std::string &name, const std::string &file, const std::string &resident) {
        pxScript table;
        pxScriptRecord row;
        row.SetText("Name", name);
        const bool found = table.Find(row);
        row.SetText("File", file);
        row.SetText("Resident", resident);
        ASSERT_TRUE(found ? table.Update(row) : table.Insert(row)) << name;
    }

    // The stand-in editor, found by its name on the search path.
    ModuleEditorStub &editorOnPath() {
        // PATH is copied before setenv, which may make the pointer from getenv invalid.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (editor.folder().string() + ":" + oldPath).c_str(), 1);
        return editor;
    }

    ModuleEditorStub editor{"pastrel"};
    std::string oldPath;
};

TEST_F(EventControl, ListsEveryModuleAndTheRunningOnesAndChoosingEnablesTheirButtons) {
    open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Event Control Modules");
    EXPECT_EQ(lines(ModuleListId), (Names{"Gate Watch", "ModA", "ModB", "X"})) << "table order";
    EXPECT_EQ(lines(RunningListId), (Names{"Gate Watch", "ModB", "X"}));
    EXPECT_EQ(selected(ModuleListId), "");
    for (int id : {RunModuleId, EditModuleId, TerminateModuleId})
        EXPECT_FALSE(enabled(*dialog, id)) << id << " with nothing chosen";

    // The two lists work apart: a choice in the first turns on Run and Edit, a choice in the
    // second Terminate.
    choose(ModuleListId, "ModA");
    EXPECT_TRUE(enabled(*dialog, RunModuleId));
    EXPECT_TRUE(enabled(*dialog, EditModuleId));
    EXPECT_FALSE(enabled(*dialog, TerminateModuleId));
    choose(RunningListId, "ModB");
    EXPECT_TRUE(enabled(*dialog, TerminateModuleId));

    // A name of one character is no choice.
    choose(ModuleListId, "X");
    choose(RunningListId, "X");
    for (int id : {RunModuleId, EditModuleId, TerminateModuleId})
        EXPECT_FALSE(enabled(*dialog, id)) << id << " with \"X\" chosen";
}

TEST_F(EventControl, RunAndTerminateSendTheirCommandsForTheOperator) {
    ui::BoxRecorder boxes;
    open();
    choose(ModuleListId, "ModA");
    press(*dialog, RunModuleId);
    EXPECT_EQ(takeSent(1), Commands{"[module(OP1`1`<now>`0`0`ModA`)]"});

    choose(RunningListId, "Gate Watch");
    // The answers are used in order, one for each question: the first press gets No and the second
    // Yes.
    boxes.answers = {ui::AnswerNo, ui::AnswerYes};
    press(*dialog, TerminateModuleId);
    EXPECT_EQ(takeSent(0), Commands{}) << "No";
    press(*dialog, TerminateModuleId);
    EXPECT_EQ(takeSent(1), Commands{"[killmodule(OP1`1`<now>`0`0`Gate Watch`)]"});
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Are you sure you want to terminate this Module?");
    EXPECT_EQ(boxes.boxes[0].caption, "Warning");
    EXPECT_EQ(boxes.boxes[0].style & ui::BoxButtonsMask, ui::BoxYesNo);
    EXPECT_EQ(lines(RunningListId), (Names{"Gate Watch", "ModB", "X"})) << "the list waits for the server";

    // Asked even with nothing chosen, and then nothing goes.
    list(RunningListId)->SetSelIndex(ui::ListError);
    boxes.answers = {ui::AnswerYes};
    // Called directly and answered Yes, so what holds the command back is the missing choice and
    // not the answer.
    dialog->TerminateModule();
    EXPECT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(takeSent(0), Commands{});
}

TEST_F(EventControl, AnOperatorWhoLoggedOffOrLacksTheRightsSendsNothing) {
    ui::BoxRecorder boxes;
    open();
    choose(ModuleListId, "ModA");
    choose(RunningListId, "ModB");
    struct Case {
        const char *user;
        std::int32_t mask;
        const char *why;
    };
    // The last two masks hold one of the two bits each; 0x1004 below holds both and is the one
    // that sends.
    const Case cases[] = {
        {"", 0x1FFFF, "logged off while the dialog stayed open"},
        {"OP2", 0x0004, "without 0x1000"},
        {"OP2", 0x1000, "without 0x0004"},
    };
    for (const Case &c : cases) {
        // User and mask change after the dialog opened, so it has to ask for them again at each
        // press rather than keep what it read at the start.
        user = c.user;
        mask = c.mask;
        press(*dialog, RunModuleId);
        // Yes is ready in case the question is asked, so that a No cannot be the reason for the
        // silence.
        boxes.answers = {ui::AnswerYes};
        press(*dialog, TerminateModuleId);
        EXPECT_EQ(takeSent(0), Commands{}) << c.why;
    }
    user = "OP2";
    mask = 0x1004;
    press(*dialog, RunModuleId);
    EXPECT_EQ(takeSent(1), Commands{"[module(OP2`1`<now>`0`0`ModA`)]"}) << "the operator now at the station";
}

TEST_F(EventControl, TheRunningListFollowsTheServersStateChangesAndKeepsItsChoice) {
    DDEApplication app{"EventControlTest"};
    ASSERT_EQ(app.InitializeDDE(), 0u);
    auto *service = new StateService;
    open();
    // An advise sent before the link stands would reach nobody, so the wait comes first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->Conversations().size() == 1; }, 2000)) << "linked";
    choose(RunningListId, "ModB");

    // ModA is already marked as running when the first advise goes out, so a list that read the
    // table again would show it.
    setModule("ModA", "moda.ecl", "Y");
    service->advise("eclmodule@@");
    QTest::qWait(300);
    EXPECT_EQ(lines(RunningListId), (Names{"Gate Watch", "ModB", "X"})) << "\"eclmodule@@\" changes nothing";

    service->advise("eclmodule");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines(RunningListId).size() == 4; }, 2000));
    EXPECT_EQ(lines(RunningListId), (Names{"Gate Watch", "ModA", "ModB", "X"}));
    // ModB moves from index 1 to index 2 as ModA comes in before it, so the choice has to be kept
    // by name and not by position.
    EXPECT_EQ(selected(RunningListId), "ModB") << "the choice stays";
    EXPECT_TRUE(enabled(*dialog, TerminateModuleId));

    // Any other text, a door's path say, reads the list again too; a chosen module that ended
    // leaves nothing chosen.
    setModule("ModB", "modb.ecl", "N");
    service->advise("Plant@APM1@Door1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines(RunningListId).size() == 3; }, 2000));
    EXPECT_EQ(lines(RunningListId), (Names{"Gate Watch", "ModA", "X"}));
    EXPECT_EQ(selected(RunningListId), "");
    EXPECT_FALSE(enabled(*dialog, TerminateModuleId));
    EXPECT_EQ(lines(ModuleListId).size(), 4u) << "the list of all modules is read once";

    // Closing stops and drops the link.
    press(*dialog, ui::IdOk);
    EXPECT_TRUE(QTest::qWaitFor([&] { return service->Conversations().empty(); }, 2000));
    // The dialog goes before the service and the service before app, the reverse of the order in
    // which they were made.
    dialog.reset();
    delete service;
}

TEST_F(EventControl, WithoutTheServerTheDialogWorksFromTheTables) {
    // DDE is up but no service runs, so the link has nothing to connect to; commands go through
    // the mailslot and do not need it.
    DDEApplication app{"EventControlTest"};
    ASSERT_EQ(app.InitializeDDE(), 0u);
    ui::BoxRecorder boxes;
    open();
    EXPECT_EQ(lines(RunningListId), (Names{"Gate Watch", "ModB", "X"}));
    choose(ModuleListId, "ModB");
    press(*dialog, RunModuleId);
    EXPECT_EQ(takeSent(1), Commands{"[module(OP1`1`<now>`0`0`ModB`)]"});
    press(*dialog, ui::IdOk);
    EXPECT_TRUE(boxes.boxes.empty()) << "nothing to say";
}

TEST_F(EventControl, OneDialogOnTheMachineAndTheLockGoesWithIt) {
    EventControlDialog *first = OpenEventControlDialog(nullptr, link());
    ASSERT_TRUE(first);
    EXPECT_TRUE(IsNamedSemaphorePresent(EventControlLockName));
    EXPECT_EQ(OpenEventControlDialog(nullptr, link()), nullptr) << "a second open does nothing";
    // QPointer turns null when the dialog is deleted; first itself must not be used after that.
    QPointer<EventControlDialog> gone(first);
    QTest::mouseClick(first->control<QPushButton>(ui::IdOk), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 2000)) << "it frees itself";
    EXPECT_FALSE(IsNamedSemaphorePresent(EventControlLockName));
    // Had the first probe made the semaphore and left it, the second would find it.
    EXPECT_FALSE(IsNamedSemaphorePresent(EventControlLockName)) << "probing leaves no lock behind";

    EventControlDialog *again = OpenEventControlDialog(nullptr, link());
    ASSERT_TRUE(again) << "free again";
    again->closeWindow(ui::IdCancel); // Escape or the close box
    // Checked with no wait after closeWindow, so the lock must be released by the time that call
    // returns.
    EXPECT_FALSE(IsNamedSemaphorePresent(EventControlLockName));
}

TEST_F(EventControl, EditStartsTheEditorOnTheModulesFileAsOneArgument) {
    editorOnPath();
    // A shell would split this name at the blank, the semicolon, the bar and the ampersands, and
    // run what stands in $( ). As one argument it arrives unchanged.
    const std::string odd = "front door;$(touch x)|b&&c.ecl";
    setModule("Odd", odd, "N");
    setModule("NoFile", "", "N");
    site.writeIni("ModuleDir=D:\\ecl\n[Network]\nServerName=.\n"); // in [Commander]
    // D:\ecl becomes d/ecl under the site's root, which is why the expected arguments start with
    // this folder.
    const std::string folder = (site.site.root() / "d" / "ecl").string();
    open();

    choose(ModuleListId, "Odd");
    press(*dialog, EditModuleId);
    EXPECT_EQ(editor.takeArguments(), Names{folder + "/" + odd}) << "no shell reads the name";
    // This is where touch would have left its file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));

    choose(ModuleListId, "NoFile");
    press(*dialog, EditModuleId);
    EXPECT_EQ(editor.takeArguments(), Names{}) << "no file: the editor starts empty";

    // A double click in either list edits the module chosen in the first.
    choose(ModuleListId, "ModA");
    doubleClick(ModuleListId, list(ModuleListId)->FindExactString("ModA"));
    EXPECT_EQ(editor.takeArguments(), Names{folder + "/moda.ecl"});
    // Row 0 of the running list is Gate Watch, yet the file is still ModA's.
    doubleClick(RunningListId, 0);
    EXPECT_EQ(editor.takeArguments(), Names{folder + "/moda.ecl"});
}

} // namespace
} // namespace orvessa::test
