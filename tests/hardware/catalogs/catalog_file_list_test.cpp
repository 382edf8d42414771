// Graphics and instructions as an operator keeps them: new, edited, renamed and deleted rows,
// names that doors, points and responses use kept from rename and delete, the Open dialog,
// the rights, and the instruction editor held read-only while a network is in use.
#include "tests/hardware/catalogs/catalog_fixture.h"

#include "dbshell/shell/shell_menus.h"
#include "hardware/catalogs/file_list_setup.h"
#include "hardware/shell/setup_commands.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

#include <QLabel>

using namespace orvessa;
using namespace orvessa::test;

namespace {

constexpr int NameId = kCatalogNameId, FileId = kCatalogFileId, BrowseId = kCatalogBrowseId;

// Holds a graphics or an instruction list over a real table, so a test can compare three things:
// the rows on screen, the rows stored and the message boxes raised. The tables belong to the
// fixture and are handed to the lists by reference.
class FileListTest : public CatalogTest {
protected:
    static void addGraphic(const std::string &name, const std::string &file) {
        addRow<pxGraphic, pxGraphicRecord>(name, {{"Filename", file}});
    }
    static void addInstruction(const std::string &name, const std::string &file) {
        addRow<pxInstruction, pxInstructionRecord>(name, {{"Filename", file}});
    }
    // The built-in responses go, and with them the only rows that name "<none>".
    static void dropResponses() {
        pxException table;
        pxExceptionRecord row;
        // Each turn selects afresh, takes the first row, ends the selection and deletes that row,
        // until none is left. If a delete fails, the assertion leaves the function; otherwise the
        // same row would come up for ever.
        while (table.SelectWhere(row)) {
            table.SelectEnd();
            ASSERT_TRUE(table.Delete(row)) << row.Text("Name");
        }
    }
    // The stored rows as "Name=Filename" in the table's own order, which need not be the order of
    // the list on screen.
    static std::vector<std::string> graphics() { return catalog<pxGraphic, pxGraphicRecord>("Filename"); }
    static std::vector<std::string> instructions() { return catalog<pxInstruction, pxInstructionRecord>("Filename"); }

    // Each list over a table object of its own, as the commands make them.
    GraphicSetupDialog &openGraphics(const std::string &user = "CHANGER") {
        // The old list goes before its table is replaced, since it refers to that table. A second
        // open in the same test depends on this order.
        list_.reset();
        graphicTable_ = std::make_unique<pxGraphic>();
        return openList<GraphicSetupDialog>(*graphicTable_, user);
    }
    InstructionSetupDialog &openInstructions(const std::string &user = "CHANGER") {
        // The same order as for the graphics: first the list, then the table under it.
        list_.reset();
        instructionTable_ = std::make_unique<pxInstruction>();
        return openList<InstructionSetupDialog>(*instructionTable_, user);
    }
    void TearDown() override {
        // The tables are released only after the base class is done, because a list that is still
        // open refers to one of them.
        CatalogTest::TearDown();
        graphicTable_.reset();
        instructionTable_.reset();
    }
    // Edit pressed on the row; the editor's driver does the rest.
    template <typename Editor> void edit(const QString &name, std::function<void(Editor &)> act) {
        select(name);
        // Queued before the press, as the editor comes up inside it. The editor type must be named
        // by the caller, since it cannot be deduced from a lambda.
        nextEditor<Editor>(EditDialog::ModeEdit, act);
        press(ExamDialog::EditId);
        // A driver left over would mean that no editor opened and that none of the checks in it
        // ran.
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    }

    std::unique_ptr<pxGraphic> graphicTable_;
    std::unique_ptr<pxInstruction> instructionTable_;
};

} // namespace

TEST_F(FileListTest, ANewGraphicNeedsANameAndBlanksAreOne) {
    GraphicSetupDialog &d = openGraphics();
    EXPECT_EQ(d.windowTitle(), "Graphics");
    // A new database already has this one row, so it turns up in the expected rows of nearly all
    // tests here.
    EXPECT_EQ(rows(), QStringList({"<none>"}));
    ui::BoxRecorder boxes;
    nextEditor<GraphicEdit>(EditDialog::ModeNew, [](GraphicEdit &e) {
        EXPECT_EQ(e.windowTitle(), " New Graphic");
        setText(e, FileId, "/pictures/gate.bmp");
        // The file name alone is not enough. The editor stays open with what was typed, and the
        // same form is completed next.
        EXPECT_FALSE(pressOk(e)) << "no name: the editor stays open";
        setText(e, NameId, "   ");
        EXPECT_TRUE(pressOk(e)) << "a name of blanks is a name";
    });
    press(ExamDialog::NewId);
    // One box for two presses of OK: the name of three blanks passed without a word.
    EXPECT_EQ(seen(boxes), std::vector<std::string>{"Graphic: A Graphic Must Have a Name."});
    EXPECT_EQ(graphics(), (std::vector<std::string>{"   =/pictures/gate.bmp", "<none>="}));
    EXPECT_EQ(selectedRow(), "   ");
    expectNothingQueued();
}

// Each field that names graphics keeps its graphic; only a response's "Instructions" keeps an
// instruction, and that field keeps no graphic.
TEST_F(FileListTest, AGraphicOrInstructionInUseIsNotDeletedWhicheverFieldNamesIt) {
    // One user for each field that can name a graphic, each with a graphic of its own, so a field
    // left out of the check would let exactly one delete through.
    addDoor("Front", {{"Graphic", "G door"}});
    addInput("Gate", {{"Open Graphic", "G input open"}, {"Closed Graphic", "G input closed"}});
    addOutput("Horn", {{"Open Graphic", "G output open"}, {"Closed Graphic", "G output closed"}});
    addResponse("Alarm", {{"Graphics", "G response"}, {"Instructions", "Shared"}});
    const std::vector<std::string> used{"G door",        "G input open",    "G input closed",
                                        "G output open", "G output closed", "G response"};
    for (const std::string &name : used)
        addGraphic(name, "/pictures/" + name + ".bmp");
    addGraphic("Shared", "/pictures/shared.bmp");
    // "Shared" and "G door" exist both as graphic and as instruction. Each is used as one kind
    // only, which shows that the two checks look at different fields.
    addInstruction("Shared", "/texts/shared.txt");
    addInstruction("G door", "/texts/door.txt");

    openGraphics();
    for (const std::string &name : used) {
        ui::BoxRecorder boxes;
        // Only the question needs an answer. The refusal comes after Yes, so the use is looked up
        // once the operator has confirmed.
        boxes.answers = {ui::AnswerYes};
        select(QString::fromStdString(name));
        press(ExamDialog::DeleteId);
        // The wording speaks of Exceptions whichever field holds the graphic, also for a door, an
        // input or an output.
        EXPECT_EQ(seen(boxes), (std::vector<std::string>{
                                   "Delete: Do you wish to delete this Item?",
                                   "Graphic: To DELETE this Graphic you must first : \n    a) Remove it from all "
                                   "Exceptions using it."}))
            << name;
        EXPECT_EQ(selectedRow().toStdString(), name) << "the list stays as it was";
    }
    EXPECT_EQ(graphics().size(), used.size() + 2) << "nothing deleted";
    {
        ui::BoxRecorder boxes;
        boxes.answers = {ui::AnswerYes};
        select("Shared");
        press(ExamDialog::DeleteId);
        // The question alone: the graphic goes, though a response names an instruction of the same
        // name.
        EXPECT_EQ(boxes.boxes.size(), 1u) << "a response's Instructions keeps no graphic";
        EXPECT_FALSE(rows().contains("Shared"));
    }

    openInstructions();
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes, ui::AnswerYes};
    select("Shared");
    press(ExamDialog::DeleteId);
    EXPECT_EQ(boxes.boxes.back().text,
              "To DELETE this Instruction you must first : \n    a) Remove it from all Exceptions using it.");
    EXPECT_EQ(boxes.boxes.back().caption, "Instruction");
    select("G door");
    press(ExamDialog::DeleteId);
    // Question and refusal for "Shared", then the question alone for "G door", which is deleted.
    EXPECT_EQ(boxes.boxes.size(), 3u) << "a door's Graphic keeps no instruction";
    EXPECT_EQ(instructions(), (std::vector<std::string>{"<none>=", "Shared=/texts/shared.txt"}));
    EXPECT_EQ(rows(), QStringList({"<none>", "Shared"}));
    expectNothingQueued();
}

// A new database's responses name "<none>"; once nothing does, it goes like any row.
TEST_F(FileListTest, DeleteAsksFirstAndSelectsTheEntryBeforeTheOneDeleted) {
    addGraphic("Alpha", "a.bmp");
    addGraphic("Beta", "b.bmp");
    openGraphics();
    EXPECT_EQ(rows(), QStringList({"<none>", "Alpha", "Beta"}));
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes};
    select("<none>");
    press(ExamDialog::DeleteId);
    EXPECT_EQ(seen(boxes).back(),
              "Graphic: To DELETE this Graphic you must first : \n    a) Remove it from all Exceptions using it.");
    // Done behind the open list. The later deletes succeed without reopening it, so the use is
    // looked up at each delete and not when the list is filled.
    dropResponses();

    boxes.boxes.clear();
    boxes.answers = {ui::AnswerNo, ui::AnswerYes, ui::AnswerYes, ui::AnswerYes};
    select("Beta");
    press(ExamDialog::DeleteId);
    EXPECT_EQ(rows(), QStringList({"<none>", "Alpha", "Beta"})) << "No: nothing deleted";
    // No kept Beta selected, so the second press asks about the same row again.
    press(ExamDialog::DeleteId);
    EXPECT_EQ(rows(), QStringList({"<none>", "Alpha"}));
    // Beta was the last of three, and the entry before it takes the selection.
    EXPECT_EQ(selectedRow(), "Alpha");
    select("<none>");
    press(ExamDialog::DeleteId);
    EXPECT_EQ(selectedRow(), "Alpha") << "the first deleted: the new first";
    press(ExamDialog::DeleteId);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(graphics().empty());
    // With no row left there is nothing to edit or delete, and both buttons go off.
    EXPECT_FALSE(buttonOn(ExamDialog::EditId));
    EXPECT_FALSE(buttonOn(ExamDialog::DeleteId));
    EXPECT_EQ(boxes.boxes.size(), 4u) << "only the questions";
}

TEST_F(FileListTest, ARenameOfAGraphicInUseIsRefusedAlsoInLetterCaseButItsFileNameChanges) {
    // A single output naming the graphic is enough to hold its name.
    addOutput("Horn", {{"Closed Graphic", "Gate"}});
    addGraphic("Gate", "/pictures/gate.bmp");
    openGraphics();
    ui::BoxRecorder boxes;
    edit<GraphicEdit>("Gate", [](GraphicEdit &e) {
        EXPECT_EQ(e.windowTitle(), "Edit Graphic");
        EXPECT_EQ(text(e, NameId), "Gate");
        EXPECT_EQ(text(e, FileId), "/pictures/gate.bmp");
        setText(e, NameId, "Gate 2");
        EXPECT_FALSE(pressOk(e));
        setText(e, NameId, "GATE");
        // The old and new names are compared exactly, so a change of case alone is a rename, and
        // one that would part the output from its graphic.
        EXPECT_FALSE(pressOk(e)) << "letter case counts";
        EXPECT_EQ(text(e, NameId), "GATE") << "the form stays as typed";
        // With the old name back, OK no longer counts as a rename, and the new file name is saved
        // although the graphic is in use.
        setText(e, NameId, "Gate");
        setText(e, FileId, "/pictures/new gate.bmp");
        EXPECT_TRUE(pressOk(e));
    });
    const std::string refused = "Graphic: You cannot rename a Graphic which is being used.";
    // Two boxes for three presses of OK: the last one passed in silence.
    EXPECT_EQ(seen(boxes), (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(graphics(), (std::vector<std::string>{"<none>=", "Gate=/pictures/new gate.bmp"}));
    EXPECT_EQ(rows(), QStringList({"<none>", "Gate"}));
    expectNothingQueued();
}

TEST_F(FileListTest, AnUnusedRowTakesAnotherNameInTheTableAndTheList) {
    dropResponses();
    addDoor("Front", {{"Graphic", "Plan"}});
    addGraphic("Plan", "/pictures/plan.bmp");
    openGraphics();
    ui::BoxRecorder boxes;
    edit<GraphicEdit>("<none>", [](GraphicEdit &e) {
        setText(e, NameId, "Nothing");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_TRUE(boxes.boxes.empty());
    // The old name is gone from the table and the row keeps its empty file name: it was renamed,
    // not copied.
    EXPECT_EQ(graphics(), (std::vector<std::string>{"Nothing=", "Plan=/pictures/plan.bmp"}));
    // The list shows the renamed row at its end, while the table reads in key order with "Nothing"
    // before "Plan".
    EXPECT_EQ(rows(), QStringList({"Plan", "Nothing"}));
    EXPECT_EQ(selectedRow(), "Nothing");
}

// The row being renamed stays when the new name is another row's: refused before anything is
// written, for a new row as for a renamed one.
TEST_F(FileListTest, ANameAnotherRowHoldsIsRefusedBeforeAnyWrite) {
    addGraphic("Lobby", "/pictures/lobby.bmp");
    addGraphic("Yard", "/pictures/yard.bmp");
    openGraphics();
    ui::BoxRecorder boxes;
    edit<GraphicEdit>("Yard", [](GraphicEdit &e) {
        // The wanted name belongs to another stored row. Writing first would risk losing one of
        // the two, so both must still be there afterwards.
        setText(e, NameId, "Lobby");
        EXPECT_FALSE(pressOk(e));
    });
    nextEditor<GraphicEdit>(EditDialog::ModeNew, [](GraphicEdit &e) {
        setText(e, NameId, "Yard");
        // A file name of its own, so a write over the existing Yard would show in the stored rows.
        setText(e, FileId, "/pictures/other.bmp");
        EXPECT_FALSE(pressOk(e));
    });
    press(ExamDialog::NewId);
    const std::string taken = "Graphic: This Graphic name is already being used.";
    // Renaming and adding are refused in the same words.
    EXPECT_EQ(seen(boxes), (std::vector<std::string>{taken, taken}));
    EXPECT_EQ(graphics(),
              (std::vector<std::string>{"<none>=", "Lobby=/pictures/lobby.bmp", "Yard=/pictures/yard.bmp"}));
    EXPECT_EQ(rows(), QStringList({"<none>", "Lobby", "Yard"}));

    // The same rule for the other kind of row, whose editor has its own title and message.
    addInstruction("Fire", "/texts/fire.txt");
    openInstructions();
    nextEditor<InstructionEdit>(EditDialog::ModeNew, [](InstructionEdit &e) {
        EXPECT_EQ(e.windowTitle(), " New Instruction");
        setText(e, NameId, "Fire");
        EXPECT_FALSE(pressOk(e));
    });
    press(ExamDialog::NewId);
    EXPECT_EQ(boxes.boxes.back().text, "This Instruction name is already being used.");
    EXPECT_EQ(instructions(), (std::vector<std::string>{"<none>=", "Fire=/texts/fire.txt"}));
}

TEST_F(FileListTest, BrowseCancelledKeepsTheFileNameAndAChosenFileGivesItsFullPath) {
    addGraphic("Gate", "/pictures/gate.bmp");
    openGraphics();
    edit<GraphicEdit>("Gate", [](GraphicEdit &e) {
        // No value stands for a file dialog that the operator cancels; the next answer gives a
        // path.
        nextOpenFile(std::nullopt);
        click(e, BrowseId);
        EXPECT_EQ(ui::lastCommonDialogTitle(), "Find Bitmap");
        // A cancelled choice must not empty the field.
        EXPECT_EQ(text(e, FileId), "/pictures/gate.bmp");
        nextOpenFile(std::string("/srv/site/maps/yard plan.bmp"));
        click(e, BrowseId);
        // The whole path replaces the old text, its blank included, and is stored like that after
        // OK.
        EXPECT_EQ(text(e, FileId), "/srv/site/maps/yard plan.bmp");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(graphics(), (std::vector<std::string>{"<none>=", "Gate=/srv/site/maps/yard plan.bmp"}));

    openInstructions();
    nextEditor<InstructionEdit>(EditDialog::ModeNew, [](InstructionEdit &e) {
        nextOpenFile(std::string("/srv/site/fire.txt"));
        click(e, BrowseId);
        // Each editor asks for its own kind of file, as the title of the file dialog shows.
        EXPECT_EQ(ui::lastCommonDialogTitle(), "Find Instruction File");
        EXPECT_EQ(text(e, FileId), "/srv/site/fire.txt");
    });
    press(ExamDialog::NewId);
}

TEST_F(FileListTest, WithoutTheRightGraphicsAndInstructionsOpenOnlyForViewing) {
    addGraphic("Gate", "/pictures/gate.bmp");
    openGraphics("VIEWER");
    // The button keeps its id but changes its words, so the press on EditId below opens the editor
    // in view mode.
    EXPECT_EQ(list_->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(buttonOn(ExamDialog::NewId));
    EXPECT_FALSE(buttonOn(ExamDialog::DeleteId));
    select("Gate");
    nextEditor<GraphicEdit>(EditDialog::ModeView, [](GraphicEdit &e) {
        EXPECT_EQ(e.windowTitle(), "View Graphic");
        // OK is hidden and not merely disabled, so a viewer can leave only by Cancel.
        EXPECT_FALSE(e.control(ui::IdOk)->isVisible());
        EXPECT_FALSE(e.control(NameId)->isEnabled());
        EXPECT_FALSE(e.control(BrowseId)->isEnabled());
        // The values are still filled in; only changing them is blocked.
        EXPECT_EQ(text(e, FileId), "/pictures/gate.bmp");
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::EditId);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);

    openInstructions("VIEWER");
    EXPECT_EQ(list_->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(buttonOn(ExamDialog::NewId));
}

// An instruction edited while the I/O server runs a network shows read-only; a graphic does not.
TEST_F(FileListTest, WhileANetworkIsInUseTheInstructionEditorIsReadOnly) {
    // This network is not in use: its mere presence must not lock the editor.
    addNetwork("Idle", "N");
    addInstruction("Fire", "/texts/fire.txt");
    openInstructions();
    edit<InstructionEdit>("Fire", [](InstructionEdit &e) {
        EXPECT_FALSE(e.IsLocked()) << "no network in use";
        EXPECT_TRUE(e.control(BrowseId)->isEnabled());
        e.closeWindow(ui::IdCancel);
    });

    // Added while the list stays open. The next editor is locked all the same, so the state is
    // read when the editor opens and not when the list does.
    addNetwork("Plant", "Y");
    ui::BoxRecorder boxes;
    edit<InstructionEdit>("Fire", [](InstructionEdit &e) {
        EXPECT_TRUE(e.IsLocked());
        // Locked is not the same as viewing: the title still says Edit, and OK is disabled where
        // the view mode hides it.
        EXPECT_EQ(e.windowTitle(), "Edit Instruction");
        for (int id : {NameId, FileId, BrowseId, static_cast<int>(ui::IdOk)})
            EXPECT_FALSE(e.control(id)->isEnabled()) << id;
        EXPECT_TRUE(e.control(ui::IdCancel)->isEnabled());
        // Setting the text from code gets past the disabled field, so the refusal must come from
        // the lock and not from an unchanged form.
        setText(e, NameId, "Smoke");
        EXPECT_FALSE(pressOk(e)) << "nothing is saved";
    });
    EXPECT_EQ(instructions(), (std::vector<std::string>{"<none>=", "Fire=/texts/fire.txt"}));
    // The locked editor refuses without a message.
    EXPECT_TRUE(boxes.boxes.empty());

    // "Plant" is still in use here, so the graphic saved below shows that the lock concerns
    // instructions only.
    addGraphic("Gate", "/pictures/gate.bmp");
    openGraphics();
    edit<GraphicEdit>("Gate", [](GraphicEdit &e) {
        EXPECT_FALSE(e.IsLocked());
        EXPECT_TRUE(e.control(BrowseId)->isEnabled());
        setText(e, FileId, "/pictures/gate2.bmp");
        EXPECT_TRUE(pressOk(e));
    });
    EXPECT_EQ(graphics(), (std::vector<std::string>{"<none>=", "Gate=/pictures/gate2.bmp"}));
}

TEST_F(FileListTest, ARenameOfAnInstructionAResponseNamesIsRefused) {
    addDoor("Front", {{"Graphic", "Fire"}});
    // This response is what holds the name; the door above uses "Fire" as a graphic, which does
    // not count for instructions.
    addResponse("Alarm", {{"Instructions", "Fire"}});
    addInstruction("Fire", "/texts/fire.txt");
    addInstruction("Spare", "/texts/spare.txt");
    openInstructions();
    ui::BoxRecorder boxes;
    edit<InstructionEdit>("Fire", [](InstructionEdit &e) {
        setText(e, NameId, "Blaze");
        EXPECT_FALSE(pressOk(e));
        setText(e, NameId, "");
        // The row is in use, yet the message is about the missing name: that check comes before
        // the one for use.
        EXPECT_FALSE(pressOk(e));
    });
    edit<InstructionEdit>("Spare", [](InstructionEdit &e) {
        setText(e, NameId, "Front");
        EXPECT_TRUE(pressOk(e)) << "a door's Graphic names no instruction";
    });
    EXPECT_EQ(seen(boxes),
              (std::vector<std::string>{"Instruction: You cannot rename Instructions which are being used.",
                                        "Instruction: An Instruction Must Have a Name."}));
    EXPECT_EQ(instructions(), (std::vector<std::string>{"<none>=", "Fire=/texts/fire.txt", "Front=/texts/spare.txt"}));
    // Only Spare has changed its name, on screen as in the table; its file name went along.
    EXPECT_EQ(rows(), QStringList({"<none>", "Fire", "Front"}));
}

// Another program deleted the row since the list was filled.
TEST_F(FileListTest, ARowGoneSinceTheListWasFilledOpensNoEditor) {
    addGraphic("Gate", "/pictures/gate.bmp");
    openGraphics();
    pxGraphicRecord row;
    row.SetText("Name", "Gate");
    // Deleted through another table object, so the open list is not told and still shows the row.
    ASSERT_TRUE(pxGraphic().Delete(row));
    ui::BoxRecorder boxes;
    select("Gate");
    press(ExamDialog::EditId);
    // The row is read again when Edit is pressed. Finding it gone gives this message, and no
    // driver had to be queued for an editor.
    EXPECT_EQ(seen(boxes), std::vector<std::string>{"Missing Data: graphic record not found."});
}

TEST_F(FileListTest, TheCommandsRunTheListsOverTheMainWindow) {
    DataWindow &w = startLoggedOn("CHANGER");
    // Connects the window to the setup commands and has to come before the first of them is sent.
    RespondToSetupCommands(w);
    for (int command : {shell::CmGraphics, shell::CmInstructions}) {
        // Set by the driver, so a command that answers true without opening its list still fails
        // the test.
        bool ran = false;
        ui::queueDialogDriver([&](ui::Dialog &d) {
            ran = true;
            // The list belongs to the main window and is not a window by itself.
            EXPECT_EQ(d.parentWidget(), &w);
            EXPECT_EQ(d.windowTitle(), command == shell::CmGraphics ? "Graphics" : "Instructions");
            EXPECT_EQ(d.control<QLabel>(ExamDialog::TitleId)->text(), d.windowTitle());
            const unsigned help = command == shell::CmGraphics ? 1072 : 1075;
            EXPECT_EQ(ui::windowProperty(&d, "TarvikHelp"), help);
            // The editor has the list's help while it is open.
            ui::queueDialogDriver([help](ui::Dialog &editor) {
                EXPECT_EQ(ui::windowProperty(&editor, "TarvikHelp"), help);
                editor.closeWindow(ui::IdCancel);
            });
            // The editor is opened and closed within this click, while the list's driver is still
            // at work; the list itself is closed only after it.
            QTest::mouseClick(d.control<QAbstractButton>(ExamDialog::NewId), Qt::LeftButton);
            d.closeWindow(ui::IdOk);
        });
        // The command must report itself handled, and the list has come and gone by the time it
        // returns.
        EXPECT_TRUE(w.command(command));
        EXPECT_TRUE(ran) << command;
    }
}
