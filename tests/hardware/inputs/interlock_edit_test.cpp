// The interlock editor of an input (kind 1) and of an output (kind 2): what each offers, the
// four-input limit, the moves and their double clicks, the rows an OK writes and the output
// points it marks, view mode; and the input editor's interlock button, which saves the point
// first and lets the I/O server hear of it however the editor then closes.
#include "tests/hardware/inputs/input_fixture.h"

#include "custlib/list_box_wind.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using Lines = std::vector<std::string>;
using E = PointInterlockEdit;

// Opens the interlock editor on its own, without the point list, and moves entries by calling its
// handlers directly. One editor is held at a time.
class InterlockEditTest : public InputTest {
protected:
    void TearDown() override {
        // The editor was given the shell window as parent, so it goes before the base class takes
        // the shell down.
        interlock_.reset();
        InputTest::TearDown();
    }
    E &openInterlocks(int kind, const std::string &point, int mode = EditDialog::ModeEdit) {
        if (!tables_)
            openShell();
        // The point is handed over as one text, network, APM and name joined by "@", such as
        // "Net1@A1@Hall". The assignment destroys an editor opened earlier, so a reference from a
        // previous call must not be used after this.
        interlock_ = std::make_unique<E>(&window(), "", mode, "Net1@A1@" + point, kind);
        interlock_->create();
        QTest::qWait(10);
        return *interlock_;
    }
    QStringList shown(int id) const {
        QStringList out;
        auto *list = interlock_->control<TListBoxWind>(id);
        for (int i = 0; i < list->GetCount(); ++i)
            out << list->GetString(i);
        return out;
    }
    void select(int id, const QString &text) {
        auto *list = interlock_->control<TListBoxWind>(id);
        const int row = list->FindString(text, -1);
        // Stops on a missing text, so that a negative index doesn't reach SetSelIndex.
        ASSERT_GE(row, 0) << text.toStdString();
        list->SetSelIndex(row);
    }
    bool on(int id) const { return interlock_->control(id)->isEnabled(); }
    std::string text(int id) const { return interlock_->control<QLabel>(id)->text().toStdString(); }
    bool pressOk() {
        interlock_->closeWindow(ui::IdOk);
        return !interlock_->isVisible();
    }
    // Dereferences the row that was looked up, so the point has to exist.
    static std::string modified(const std::string &name) { return pointRow(name)->Text("Modified"); }

    std::unique_ptr<E> interlock_;
};

} // namespace

TEST_F(InterlockEditTest, AnInputsEditorOffersOnlyTheOutputsThatMayTakeIt) {
    addInput("Hall", 103);
    addInput("Porch", 104);
    // Out1 and Out4, at 301 and 304, are the two ends of the range that is not offered; Out5 at
    // 305 is the first output that may take an input.
    for (int n : {1, 4, 5, 6, 7})
        addPointRow("Out" + std::to_string(n), "Output", 300 + n);
    // Has the same address as Out5, so the APM alone keeps it out of the list.
    addPointRow("Far", "Output", 305, "A2");
    // I1 to I4 have no point rows of their own: the limit of four is reached through the interlock
    // rows alone.
    for (const char *input : {"I1", "I2", "I3", "I4"})
        addInterlock("Out6", input);
    addInterlock("Out7", "Hall");
    E &e = openInterlocks(1, "Hall");
    EXPECT_EQ(e.windowTitle(), "Edit Input Interlock");
    EXPECT_EQ(text(E::PointTextId), "Input Name : Net1@A1@Hall");
    EXPECT_EQ(text(E::MembersCaptionId), "Outputs Interlocked");
    EXPECT_EQ(text(E::AvailableCaptionId), "Outputs Available");
    EXPECT_EQ(shown(E::MembersListId), (QStringList{"Net1 @ A1 @ Out7"}));
    EXPECT_EQ(shown(E::AvailableListId), (QStringList{"Net1 @ A1 @ Out5"}))
        << "not outputs 1-4, not one with four inputs, not another APM's, not one already tied";
    EXPECT_TRUE(on(E::AddButtonId));
    EXPECT_TRUE(on(E::RemoveButtonId));
}

TEST_F(InterlockEditTest, AnOutputsEditorTakesAtMostFourInputsAndNeverTheTamperInput) {
    addPointRow("Siren", "Output", 305);
    addInput("<Tamper>", 9);
    // In9 sits at address 109 and must be offered although the tamper input has the plain address
    // 9, so the two must not be mixed up by number.
    for (int n : {3, 4, 5, 6, 9})
        addInput("In" + std::to_string(n), 100 + n);
    for (int n : {3, 4, 5})
        addInterlock("Siren", "In" + std::to_string(n));
    E &e = openInterlocks(2, "Siren");
    EXPECT_EQ(e.windowTitle(), "Edit Output Interlock");
    EXPECT_EQ(text(E::MembersCaptionId), "Inputs Interlocked");
    EXPECT_EQ(shown(E::AvailableListId), (QStringList{"Net1 @ A1 @ In6", "Net1 @ A1 @ In9"}));
    EXPECT_TRUE(on(E::AddButtonId)) << "three inputs";
    select(E::AvailableListId, "Net1 @ A1 @ In6");
    // The argument is the notification code. 0 stands for a press of the button; DoubleClicked,
    // used further down, must move nothing.
    e.CmAdd(0);
    EXPECT_EQ(shown(E::MembersListId).size(), 4);
    EXPECT_FALSE(on(E::AddButtonId)) << "four inputs";
    // Remove is called with the double click's code while the list holds four entries, so a move
    // would show as three.
    e.CmRemove(E::DoubleClicked);
    EXPECT_EQ(shown(E::MembersListId).size(), 4) << "a double click moves nothing";
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(interlocks(), (Lines{"Siren/In3", "Siren/In4", "Siren/In5", "Siren/In6"}));
    pxPointInterlockRecord row;
    // Finds the row that the editor wrote itself. The three others came from addInterlock, so
    // checking their Type and Enabled would prove nothing about the editor.
    ASSERT_TRUE(pxPointInterlock().FindWhere(row, {{pxPointInterlockRecord::Index("Input Name"), "In6"}}));
    EXPECT_STREQ(row.Text("Type"), "0");
    EXPECT_STREQ(row.Text("Enabled"), "Y");
    EXPECT_EQ(modified("Siren"), "Y");
    // The editor's own account of the outputs it changed, in the "network@APM@name" form, next to
    // the mark in the table.
    EXPECT_EQ(e.ChangedOutputs(), (Lines{"Net1@A1@Siren"}));
}

// The output of the changed pair is marked, not whichever output the table gives first.
TEST_F(InterlockEditTest, OkWritesTheMovesAndMarksEachChangedPairsOutput) {
    addInput("Hall", 103);
    for (int n : {5, 6, 7, 8})
        addPointRow("Out" + std::to_string(n), "Output", 300 + n);
    // Hall starts with Out6 and Out8. Out6 will be taken away, Out7 added, Out5 moved in and out
    // again, and Out8 left alone.
    addInterlock("Out6", "Hall");
    addInterlock("Out8", "Hall");
    E &e = openInterlocks(1, "Hall");
    select(E::AvailableListId, "Net1 @ A1 @ Out7");
    e.CmAdd(E::DoubleClicked);
    EXPECT_EQ(shown(E::MembersListId).size(), 2) << "a double click moves nothing";
    e.CmAdd(0);
    select(E::MembersListId, "Net1 @ A1 @ Out6");
    e.CmRemove(0);
    // Moved in and back out: nothing to write for it.
    select(E::AvailableListId, "Net1 @ A1 @ Out5");
    // Out5 ends where it began. What counts is the difference between the lists at opening and at
    // OK, not the moves in between, so its mark must stay "N".
    e.CmAdd(0);
    select(E::MembersListId, "Net1 @ A1 @ Out5");
    e.CmRemove(0);
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(interlocks(), (Lines{"Out7/Hall", "Out8/Hall"}));
    EXPECT_EQ(modified("Out5"), "N");
    EXPECT_EQ(modified("Out6"), "Y");
    EXPECT_EQ(modified("Out7"), "Y");
    EXPECT_EQ(modified("Out8"), "N");
    Lines changed = e.ChangedOutputs();
    // Sorted on a copy, because the test makes no claim about the order in which the changed
    // outputs are reported.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (Lines{"Net1@A1@Out6", "Net1@A1@Out7"}));
}

TEST_F(InterlockEditTest, AnEmptyListAsksFirstAndViewModeWritesNothing) {
    addInput("Hall", 103);
    addPointRow("Out5", "Output", 305);
    addInterlock("Out5", "Hall");
    ui::BoxRecorder boxes;
    E &e = openInterlocks(1, "Hall");
    // Hall has one interlock, so taking it away leaves the member list empty, which is what brings
    // up the question at OK.
    e.CmRemove(0);
    boxes.answers = {ui::AnswerNo};
    // No keeps the editor open and the table as it was, so the same editor can be closed again
    // below with Yes.
    EXPECT_FALSE(pressOk());
    EXPECT_EQ(boxes.boxes.back().caption + ": " + boxes.boxes.back().text,
              "Group: This Group is empty.  Is this what you want?");
    EXPECT_EQ(interlocks(), (Lines{"Out5/Hall"}));
    boxes.answers = {ui::AnswerYes};
    ASSERT_TRUE(pressOk());
    EXPECT_TRUE(interlocks().empty());

    // The Yes above removed the row, so it is put back to give view mode something it could lose.
    addInterlock("Out5", "Hall");
    E &view = openInterlocks(1, "Hall", EditDialog::ModeView);
    EXPECT_FALSE(on(E::AddButtonId));
    EXPECT_FALSE(on(E::RemoveButtonId));
    // The disabled button can't be pressed, so the handler is called directly; the row must still
    // be there after OK.
    view.CmRemove(0);
    EXPECT_TRUE(pressOk());
    EXPECT_EQ(interlocks(), (Lines{"Out5/Hall"}));
}

TEST_F(InterlockEditTest, TheInterlockButtonSavesANewPointFirstAndCloseTellsTheServer) {
    addPointRow("Out5", "Output", 305);
    openInputs();
    // Drops the commands sent so far, so the exact comparisons below start from an empty record.
    sent();
    InputPointEdit &e = openInput(EditDialog::ModeNew);
    typeInto(InputPointEdit::NameId, "Hall");
    pickNumber(3);
    // Queued before the click, because the driver has to be waiting when the button opens the
    // interlock editor. It ties the only output on offer, Out5, and closes with OK.
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto &interlocks = static_cast<E &>(d);
        interlocks.control<TListBoxWind>(E::AvailableListId)->SetSelIndex(0);
        interlocks.CmAdd(0);
        interlocks.closeWindow(ui::IdOk);
    });
    e.notify(PointEdit::InterlockButtonId, ui::Notify::Clicked);
    // Zero left over proves that the interlock editor really opened and the driver ran; the later
    // checks would otherwise blame the wrong step.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_TRUE(pointRow("Hall")) << "saved before the interlocks";
    // With the point in the table the editor goes from New to Edit. Cancel is switched off because
    // the save can no longer be called off.
    EXPECT_EQ(e.Mode(), EditDialog::ModeEdit);
    EXPECT_EQ(e.windowTitle(), "Edit Input Point");
    EXPECT_FALSE(inputOn(ui::IdCancel));
    EXPECT_EQ(interlocks(), (Lines{"Out5/Hall"}));
    EXPECT_EQ(sent(), (std::vector<std::string>{"modified Net1@A1"})) << "only the schedule bookkeeping's, so far";

    e.close(); // the close box
    EXPECT_FALSE(e.isVisible());
    std::vector<std::string> commands = sent();
    std::sort(commands.begin(), commands.end());
    // The server hears "createpoint" although the editor is in Edit mode by now: what counts is
    // that the point was new when the editor opened. The output with the new interlock is reported
    // as modified.
    EXPECT_EQ(commands, (std::vector<std::string>{"createpoint Net1@A1", "modified Net1@A1@Out5"}));
    // Gets the mode the list opened the editor with, not the Edit mode it changed to on the way.
    inputList_->AfterEdit(EditDialog::ModeNew, true);
    EXPECT_EQ(listLines(), (std::vector<std::string>{"Net1\tA1\tHall\t3"}));
}

TEST_F(InterlockEditTest, AnExistingPointChangedBeforeTheButtonIsModifiedAtOk) {
    addInput("Hall", 103);
    addPointRow("Out5", "Output", 305);
    openInputs();
    sent();
    InputPointEdit &e = openInput(EditDialog::ModeEdit, "Hall");
    input().control<QCheckBox>(InputPointEdit::ShuntedId)->setChecked(true);
    // Cancelling the interlock editor doesn't take back the save made before it opened, as the
    // Shunted check shows.
    ui::queueDialogDriver([](ui::Dialog &d) { d.closeWindow(ui::IdCancel); });
    e.notify(PointEdit::InterlockButtonId, ui::Notify::Clicked);
    EXPECT_STREQ(pointRow("Hall")->Text("Shunted"), "Y");
    EXPECT_TRUE(sent().empty());
    // By now the row in the table already equals the fields on screen. The editor has to remember
    // the earlier save, or this OK would find no difference and send nothing.
    ASSERT_TRUE(pressInputOk());
    const std::vector<std::string> commands = sent();
    EXPECT_EQ(commands, (std::vector<std::string>{"modified Net1@A1@Hall"}));
}

TEST_F(InterlockEditTest, TheButtonIsOnlyForModelsWithInterlocks) {
    addInput("Hall", 103);
    openInputs();
    openInput(EditDialog::ModeEdit, "Hall");
    EXPECT_TRUE(inputOn(PointEdit::InterlockButtonId)) << "4420p";
    // Each editor is closed before the list creates the next one.
    input().closeWindow(ui::IdCancel);
    openInput(EditDialog::ModeView, "Hall");
    EXPECT_TRUE(inputOn(PointEdit::InterlockButtonId)) << "view mode opens the editor in view mode";
    input().closeWindow(ui::IdCancel);
    // The local variable hides the fixture's function of the same name from its own initializer
    // on, hence this->.
    pxAPMRecord apm = *this->apm("A1", "Net1");
    ASSERT_TRUE(pxAPM().Modify(apm, [](pxRecord &r) {
        static_cast<pxAPMRecord &>(r).SetText("Type", "4420e");
        return true;
    }));
    // Opened anew after the change of model, so that the button's state comes from the APM's
    // present type.
    openInput(EditDialog::ModeEdit, "Hall");
    EXPECT_FALSE(inputOn(PointEdit::InterlockButtonId));
}
