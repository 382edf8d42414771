// Event Control Language modules as an operator registers them: the names and files stored,
// modules that doors, points and responses name kept from rename and delete, the Browse button,
// and the module editor started on the module's file.
#include "tests/hardware/catalogs/catalog_fixture.h"

#include "dbshell/shell/shell_menus.h"
#include "hardware/catalogs/script_setup.h"
#include "hardware/shell/setup_commands.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/hardware/module_editor_stub.h"

#include <QLabel>

using namespace orvessa;
using namespace orvessa::test;

namespace {

constexpr int NameId = kCatalogNameId, FileId = kCatalogFileId, BrowseId = kCatalogBrowseId;

// The list dialog, its table and the editors work on one chain here: openModules makes the table
// and the list over it, select picks a row, and edit or addNew click the list's own buttons. They
// reach the list through list_, so openModules has to come first.
class ModuleTest : public CatalogTest {
protected:
    // Writes the row straight to the table, past the editor and its checks, so the file is stored
    // exactly as given. The tests add their rows before opening the list.
    static void addModule(const std::string &name, const std::string &file, const std::string &resident = "") {
        addRow<pxScript, pxScriptRecord>(name, {{"File", file}, {"Resident", resident}});
    }
    // "name=file" of every module.
    static std::vector<std::string> modules() { return catalog<pxScript, pxScriptRecord>("File"); }
    // Looks the row up through a table object of its own, so it sees what was stored and not what
    // the open list holds. A missing row reads "<no row>", which keeps it apart from a module
    // whose Resident is empty.
    static std::string resident(const std::string &name) {
        pxScriptRecord row;
        row.SetText("Name", name);
        return pxScript().Find(row) ? row.Text("Resident") : "<no row>";
    }
    ScriptSetupDialog &openModules(const std::string &user = "CHANGER") {
        // The old list refers to the old table, so it must go before the next line replaces that
        // table; the reset inside openList would come too late.
        list_.reset();
        table_ = std::make_unique<pxScript>();
        return openList<ScriptSetupDialog>(*table_, user);
    }
    // The base class destroys the list first, and only then may the table it refers to be freed.
    void TearDown() override {
        CatalogTest::TearDown();
        table_.reset();
    }
    // The driver is queued before the click because act runs on the editor while the click is
    // being handled. No driver left afterwards shows that an editor opened and took it; otherwise
    // a click that opened nothing would pass unnoticed.
    void edit(const QString &name, std::function<void(ScriptEdit &)> act) {
        select(name);
        nextEditor<ScriptEdit>(EditDialog::ModeEdit, act);
        press(ExamDialog::EditId);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    }
    void addNew(std::function<void(ScriptEdit &)> act) {
        nextEditor<ScriptEdit>(EditDialog::ModeNew, act);
        press(ExamDialog::NewId);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    }

    // Must outlive list_, which is a base class member and so would be destroyed after this one if
    // TearDown did not clear it first.
    std::unique_ptr<pxScript> table_;
};

} // namespace

TEST_F(ModuleTest, ANewModuleNeedsAFreeNameAndStoresItsFileByTheModuleRule) {
    addModule("Lobby", "lobby.ecl");
    ScriptSetupDialog &d = openModules();
    EXPECT_EQ(d.windowTitle(), "Event Control Language");
    EXPECT_EQ(rows(), QStringList({"Lobby"}));
    ui::BoxRecorder boxes;
    struct Case {
        const char *typed, *stored;
    };
    // The stored name drops the folder and gets the extension .ecl, whatever was typed:
    // "..\\..\\x.bat" loses its folders to give "x.bat" and is stored as "x.ecl". An empty file
    // stays empty and does not become ".ecl".
    const Case files[] = {
        {"C:\\temp\\gate", "gate.ecl"}, {"gate.ecl", "gate.ecl"}, {"", ""}, {"..\\..\\x.bat", "x.ecl"}};
    int n = 0;
    for (const Case &c : files) {
        const std::string name = "Module " + std::to_string(++n);
        // One editor takes all three presses of OK: a refusal leaves it open with its text, so the
        // file typed once at the start is the one stored at the end.
        addNew([&](ScriptEdit &e) {
            EXPECT_EQ(e.windowTitle(), " New Event Control Language");
            setText(e, FileId, c.typed);
            EXPECT_FALSE(pressOk(e)) << "no name";
            setText(e, NameId, "Lobby");
            EXPECT_FALSE(pressOk(e)) << "another module's name";
            setText(e, NameId, name);
            EXPECT_TRUE(pressOk(e));
        });
        pxScriptRecord row;
        row.SetText("Name", name);
        ASSERT_TRUE(pxScript().Find(row)) << c.typed;
        EXPECT_EQ(std::string(row.Text("File")), c.stored) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(selectedRow().toStdString(), name);
    }
    // Two refusals for each of the four files make 8 boxes; the accepted OK shows none.
    EXPECT_EQ(boxes.boxes.size(), 8u);
    EXPECT_EQ(seen(boxes)[0], "Event Control Language: A Module Must Have a Name.");
    EXPECT_EQ(seen(boxes)[1], "Event Control Language: This Module name is already being used.");
    EXPECT_EQ(resident("Lobby"), "");
    expectNothingQueued();
}

// "Resident" is the I/O server's: a new module starts without it, even after one that has it
// was opened in the same list; an edit keeps it.
TEST_F(ModuleTest, ANewModuleStartsWithAnEmptyResidentAndAnEditKeepsIt) {
    addModule("Lobby", "lobby.ecl", "Y");
    openModules();
    // No point names this module, so the rename goes through, and Resident is later looked up
    // under the new name. This edit has to come before the new module, so that the editor has
    // already held a "Y" it could carry over.
    edit("Lobby", [](ScriptEdit &e) {
        EXPECT_EQ(text(e, FileId), "lobby.ecl");
        setText(e, NameId, "Hall");
        EXPECT_TRUE(pressOk(e));
    });
    addNew([](ScriptEdit &e) {
        setText(e, NameId, "Yard");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(resident("Hall"), "Y");
    EXPECT_EQ(resident("Yard"), "");
    EXPECT_EQ(rows(), QStringList({"Hall", "Yard"}));
}

// Each field that names modules keeps its module from deletion, responses' "CCTV String" too.
TEST_F(ModuleTest, AModuleInUseIsNotDeletedWhicheverFieldNamesIt) {
    const char *doorFields[] = {"Valid String",       "Invalid String",     "Duress String", "Door Ajar String",
                                "Forced Open String", "Door Closed String", "Command String"};
    // Each field gets a module of its own, named after it, such as "door Valid String", so a
    // refusal can come from that one field only. Seven door fields, two input, three output and
    // one response make 13 modules.
    std::vector<std::string> used;
    int n = 0;
    for (const char *field : doorFields) {
        used.push_back(std::string("door ") + field);
        addDoor("Door " + std::to_string(++n), {{field, used.back()}});
    }
    for (const char *field : {"Open String", "Closed String"}) {
        used.push_back(std::string("input ") + field);
        addInput("Input " + std::to_string(++n), {{field, used.back()}});
    }
    for (const char *field : {"Open String", "Closed String", "Command String"}) {
        used.push_back(std::string("output ") + field);
        addOutput("Output " + std::to_string(++n), {{field, used.back()}});
    }
    used.push_back("response CCTV String");
    addResponse("Alarm", {{"CCTV String", used.back()}});
    for (const std::string &name : used)
        addModule(name, "m.ecl");
    // The counter-example: "Free" is named only by fields for graphics and instructions, which
    // must not count as uses of the module.
    addModule("Free", "free.ecl");
    addDoor("Graphic door", {{"Graphic", "Free"}});
    addResponse("Notes", {{"Instructions", "Free"}, {"Graphics", "Free"}});

    openModules();
    for (const std::string &name : used) {
        ui::BoxRecorder boxes;
        // The single answer is for the confirmation, which comes first; the refusal follows only
        // after Yes.
        boxes.answers = {ui::AnswerYes};
        select(QString::fromStdString(name));
        press(ExamDialog::DeleteId);
        EXPECT_EQ(seen(boxes), (std::vector<std::string>{
                                   "Delete: Do you wish to delete this Item?",
                                   "Event Control Language: To DELETE this Module you must first : \n    a) Remove "
                                   "it from all Points using it."}))
            << name;
        EXPECT_EQ(selectedRow().toStdString(), name);
    }
    // The 13 modules in use and "Free" are all still there, 14 rows.
    EXPECT_EQ(modules().size(), used.size() + 1) << "nothing deleted";
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    select("Free");
    press(ExamDialog::DeleteId);
    // The one box is the confirmation, so no refusal followed it.
    EXPECT_EQ(boxes.boxes.size(), 1u) << "graphics and instructions of that name keep no module";
    EXPECT_FALSE(rows().contains("Free"));
    EXPECT_EQ(modules().size(), used.size());
    expectNothingQueued();
}

TEST_F(ModuleTest, ARenameOfAModuleInUseIsRefusedButItsFileChangesWithoutAnyCheck) {
    addDoor("Front", {{"Command String", "Gate"}});
    addModule("Gate", "gate.ecl");
    addModule("Spare", "spare.ecl");
    openModules();
    ui::BoxRecorder boxes;
    edit("Gate", [](ScriptEdit &e) {
        EXPECT_EQ(e.windowTitle(), "Edit Event Control Language");
        setText(e, NameId, "Gate 2");
        EXPECT_FALSE(pressOk(e));
        // A change of case alone is a rename too, so it meets the same refusal as "Gate 2".
        setText(e, NameId, "gate");
        EXPECT_FALSE(pressOk(e)) << "letter case counts";
        setText(e, NameId, "Gate");
        // The file is stored as "front gate.ecl": folder gone, space kept, extension replaced.
        // With the name back to "Gate", the door that uses the module no longer stands in the way.
        setText(e, FileId, "D:\\work\\front gate.txt");
        EXPECT_TRUE(pressOk(e)) << "the same name: neither check";
    });
    const std::string refused =
        "Event Control Language: You cannot rename a Module which is associated with a point or event.";
    EXPECT_EQ(seen(boxes), (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(modules(), (std::vector<std::string>{"Gate=front gate.ecl", "Spare=spare.ecl"}));

    // No point names "Spare", so only the name already taken stops it; "Yard" is free and the file
    // stays as it was.
    edit("Spare", [](ScriptEdit &e) {
        setText(e, NameId, "Gate");
        EXPECT_FALSE(pressOk(e));
        setText(e, NameId, "Yard");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(seen(boxes).back(), "Event Control Language: This Module name is already being used.");
    EXPECT_EQ(modules(), (std::vector<std::string>{"Gate=front gate.ecl", "Yard=spare.ecl"}));
    EXPECT_EQ(rows(), QStringList({"Gate", "Yard"}));
    EXPECT_EQ(selectedRow(), "Yard");
    expectNothingQueued();
}

TEST_F(ModuleTest, BrowseOpensInTheModuleFolderAndTakesTheFilesNameOnly) {
    writeIni("ModuleDir=D:\\ecl\n");
    addModule("Gate", "gate.ecl");
    openModules();
    edit("Gate", [&](ScriptEdit &e) {
        // The answer must be waiting before the click, since the Open dialog is answered while the
        // click is handled.
        nextOpenFile(std::nullopt);
        click(e, BrowseId);
        EXPECT_EQ(ui::lastCommonDialogTitle(), "Find Script File");
        EXPECT_EQ(text(e, FileId), "gate.ecl") << "cancelled";
        // Drive D: of the ini file is the folder "d" under the site's root. The chosen file lies
        // in a subfolder, "old", which is dropped from the field.
        nextOpenFile((site.root() / "d/ecl/old/gate.txt").string());
        click(e, BrowseId);
        // Browse puts in the name with its own extension; only OK turns "gate.txt" into
        // "gate.ecl".
        EXPECT_EQ(text(e, FileId), "gate.txt");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(modules(), std::vector<std::string>{"Gate=gate.ecl"});
}

TEST_F(ModuleTest, EditCreateModuleStartsTheEditorOnTheModulesFileInTheModuleFolder) {
    ModuleEditorStub stub;
    // ModuleDir ends in a backslash here, yet the path handed to the editor has a single separator
    // before the file name.
    writeIni("ModuleDir=D:\\ecl\\\nModuleEditor=" + stub.program().string() + "\n");
    addModule("Gate", "gate.ecl");
    const std::string folder = (site.root() / "d" / "ecl").string();
    openModules();
    ui::BoxRecorder boxes;
    edit("Gate", [&](ScriptEdit &e) {
        click(e, ScriptEdit::EditModuleId);
        EXPECT_EQ(stub.takeArguments(), std::vector<std::string>{folder + "/gate.ecl"});
        // What is typed, not yet saved, by the stored-name rule: never outside the folder.
        setText(e, FileId, "..\\..\\front gate.txt");
        click(e, ScriptEdit::EditModuleId);
        EXPECT_EQ(stub.takeArguments(), std::vector<std::string>{folder + "/front gate.ecl"});
        setText(e, FileId, "");
        click(e, ScriptEdit::EditModuleId);
        EXPECT_EQ(stub.takeArguments(), std::vector<std::string>{}) << "no file: no argument";
        e.closeWindow(ui::IdCancel);
    });
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(modules(), std::vector<std::string>{"Gate=gate.ecl"}) << "cancelled: nothing saved";

    // Written while the list is still open: the next editor must use the new program path, not one
    // kept from when the list was opened.
    writeIni("ModuleEditor=/nowhere/pastrel\n");
    edit("Gate", [](ScriptEdit &e) {
        click(e, ScriptEdit::EditModuleId);
        e.closeWindow(ui::IdCancel);
    });
    // The recorder has run since before the first edit, so this one box also shows that the
    // earlier starts gave no message.
    EXPECT_EQ(seen(boxes), std::vector<std::string>{
                               "Event Control Language: The module editor \"/nowhere/pastrel\" was not found."});
}

TEST_F(ModuleTest, WithoutTheRightModulesOpenOnlyForViewing) {
    addModule("Gate", "gate.ecl");
    openModules("VIEWER");
    EXPECT_EQ(list_->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(buttonOn(ExamDialog::NewId));
    EXPECT_FALSE(buttonOn(ExamDialog::DeleteId));
    select("Gate");
    // The edit helper expects ModeEdit, so the driver for the viewing mode is queued by hand.
    nextEditor<ScriptEdit>(EditDialog::ModeView, [](ScriptEdit &e) {
        EXPECT_FALSE(e.control(ui::IdOk)->isVisible());
        EXPECT_FALSE(e.control(NameId)->isEnabled());
        EXPECT_FALSE(e.control(BrowseId)->isEnabled());
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::EditId);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
}

TEST_F(ModuleTest, TheCommandRunsTheListOverTheMainWindow) {
    // The command makes its own list, so list_ stays empty and the fixture's helpers that use it
    // cannot be called; the drivers work on the dialog they are given.
    DataWindow &w = startLoggedOn("CHANGER");
    RespondToSetupCommands(w);
    bool ran = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        ran = true;
        EXPECT_EQ(d.parentWidget(), &w);
        EXPECT_EQ(d.control<QLabel>(ExamDialog::TitleId)->text(), "Event Control Language");
        EXPECT_EQ(ui::windowProperty(&d, "TarvikHelp"), 1075u);
        // Queued from inside the list's driver, so that it meets the editor which the click on New
        // opens.
        ui::queueDialogDriver([](ui::Dialog &editor) {
            EXPECT_EQ(ui::windowProperty(&editor, "TarvikHelp"), 1075u);
            editor.closeWindow(ui::IdCancel);
        });
        QTest::mouseClick(d.control<QAbstractButton>(ExamDialog::NewId), Qt::LeftButton);
        d.closeWindow(ui::IdOk);
    });
    EXPECT_TRUE(w.command(shell::CmEventControlLanguage));
    // Without this, a command that opened no list would skip the checks in the driver and still
    // pass.
    EXPECT_TRUE(ran);
}
