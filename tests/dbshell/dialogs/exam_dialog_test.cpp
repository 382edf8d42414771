// The list dialog base, driven as an operator drives it: a small network list over the real
// "network" table in the hardware-setup program's own windows, with operators that hold the
// right to change networks and operators that do not.
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/msg_dialog.h"
#include "tests/dbshell/shell/shell_window_fixture.h"
#include "tools/config-sample/sample_network_list.h"

#include "custlib/bitmap_controls.h"
#include "custlib/drawable_button.h"
#include "platform/ui/test_hooks.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>

using namespace orvessa;
using sample::SampleNetworkEdit;
using sample::SampleNetworkList;

namespace {

// The two operators differ in the bit 0x0800 alone: CHANGER holds 0x0C00, VIEWER 0x0400. That bit
// decides between editing and viewing.
constexpr std::uint32_t kChanger = 0x0400 | 0x0800, kViewer = 0x0400;

class ExamDialogTest : public test::ShellWindowTest {
protected:
    // The operators are added here, before open() logs one of them on.
    void SetUp() override {
        test::ShellWindowTest::SetUp();
        addOperators({{"CHANGER", kChanger}, {"VIEWER", kViewer}});
    }
    void TearDown() override {
        // The list was given a reference to the table, so it is released first, and both go before
        // the shell is taken down.
        list_.reset();
        networks_.reset();
        test::ShellWindowTest::TearDown();
    }

    // The shell with the operator logged on, and the list open (modeless, so the test drives it).
    SampleNetworkList &open(const std::string &user, std::initializer_list<const char *> names) {
        // The order matters: log on first, because the operator's rights shape the buttons, then
        // fill the table, because the list reads its rows when it is created.
        startLoggedOn(user);
        networks_ = std::make_unique<pxNetwork>();
        for (const char *name : names)
            addNetwork(name);
        list_ = std::make_unique<SampleNetworkList>(&window(), *networks_);
        list_->create();
        QTest::qWait(10); // the controls that took the resource's places show from the event loop
        return *list_;
    }
    // A failed insert ends this function alone, not the test that called it; the names must
    // differ, since a name already in the table is refused.
    void addNetwork(const char *name) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        row.SetText("Type", "Direct");
        row.SetText("Description", std::string("The ") + name + " network");
        ASSERT_TRUE(networks_->Insert(row)) << name;
    }
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list_->List()->GetCount(); ++i)
            out << list_->List()->GetString(i);
        return out;
    }
    bool enabled(int id) const { return list_->control(id)->isEnabled(); }

    // The next editor: checks its mode, then does what the test says.
    static void nextEditor(int mode, std::function<void(SampleNetworkEdit &)> act) {
        // The driver waits in a queue until a dialog opens, so this is called before the press
        // that opens the editor. The mode is 1 for a new record, 2 for editing and 3 for viewing.
        ui::queueDialogDriver([mode, act](ui::Dialog &d) {
            auto *editor = dynamic_cast<SampleNetworkEdit *>(&d);
            ASSERT_NE(editor, nullptr) << "the editor opened";
            EXPECT_EQ(editor->Mode(), mode);
            act(*editor);
        });
    }
    static void press(ui::Dialog &d, int id) { QTest::mouseClick(d.control<QAbstractButton>(id), Qt::LeftButton); }
    // Selects the old text first, so that the typed keys replace it instead of adding to it.
    static void type(ui::Dialog &d, int id, const QString &text) {
        auto *edit = d.control<QLineEdit>(id);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<pxNetwork> networks_;
    std::unique_ptr<SampleNetworkList> list_;
};

} // namespace

// The Edit button stays usable but reads "View", and each of the three ways to open a row must
// give an editor in mode 3.
TEST_F(ExamDialogTest, WithoutTheRightRowsOpenOnlyForViewing) {
    SampleNetworkList &d = open("VIEWER", {"Annex", "Plant"});
    EXPECT_EQ(d.control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(enabled(ExamDialog::NewId));
    EXPECT_FALSE(enabled(ExamDialog::DeleteId));
    EXPECT_TRUE(enabled(ExamDialog::EditId));
    d.List()->SetSelIndex(1);

    int views = 0;
    const auto view = [&views](SampleNetworkEdit &e) {
        ++views;
        press(e, ui::IdCancel);
    };
    nextEditor(3, view);
    press(d, ExamDialog::EditId);
    EXPECT_EQ(views, 1) << "Edit";
    nextEditor(3, view);
    QTest::keyClick(d.List(), Qt::Key_Return);
    EXPECT_EQ(views, 2) << "Enter";
    nextEditor(3, view);
    // The double click is sent as a click followed by a double click at the centre of row 1, the
    // sequence an operator's mouse would give.
    const QPoint row1 = d.List()->visualRect(d.List()->model()->index(1, 0)).center();
    QTest::mouseClick(d.List()->viewport(), Qt::LeftButton, {}, row1);
    QTest::mouseDClick(d.List()->viewport(), Qt::LeftButton, {}, row1);
    EXPECT_EQ(views, 3) << "Edit, Enter and a double click each open the row for viewing";
    // No driver left over means that each of the three actions opened exactly the editor prepared
    // for it.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_EQ(rows(), QStringList({"Annex", "Plant"}));
    EXPECT_EQ(d.List()->GetSelIndex(), 1);
}

// Edit and Delete need a row as well as the right, so they are disabled here although HasRight()
// is true.
TEST_F(ExamDialogTest, AnEmptyListLeavesOnlyNewToTheOperatorWithTheRight) {
    SampleNetworkList &d = open("CHANGER", {});
    EXPECT_EQ(d.control<QAbstractButton>(ExamDialog::EditId)->text(), "&Edit...");
    EXPECT_TRUE(enabled(ExamDialog::NewId));
    EXPECT_FALSE(enabled(ExamDialog::EditId));
    EXPECT_FALSE(enabled(ExamDialog::DeleteId));
    EXPECT_EQ(d.RowCount(), 0);
    EXPECT_TRUE(d.HasRight());
}

// The description is no part of the row text, so the list must look the same after the save, with
// row 2 still selected.
TEST_F(ExamDialogTest, AnEditThatKeepsTheRowTextKeepsRowsAndSelection) {
    SampleNetworkList &d = open("CHANGER", {"Annex", "Dock", "Plant"});
    d.List()->SetSelIndex(2);
    nextEditor(2, [](SampleNetworkEdit &e) {
        e.control<QPlainTextEdit>(sample::kDescriptionEdit)->setPlainText("Moved to the east gate");
        press(e, ui::IdOk);
    });
    press(d, ExamDialog::EditId);
    EXPECT_EQ(rows(), QStringList({"Annex", "Dock", "Plant"}));
    EXPECT_EQ(d.List()->GetSelIndex(), 2);
    // Reads the record back by its name, since the unchanged list cannot show whether anything was
    // written.
    pxNetworkRecord row;
    row.SetText("Name", "Plant");
    ASSERT_TRUE(networks_->Find(row));
    EXPECT_STREQ(row.Text("Description"), "Moved to the east gate") << "the editor wrote the row";

    // With no row selected, row 0 is selected afterwards.
    d.List()->selectionModel()->clearSelection();
    // Called directly, as if an edit had just been saved, because no editor can be opened here
    // without first selecting a row.
    d.AfterEdit(2, true);
    EXPECT_EQ(rows(), QStringList({"Annex", "Dock", "Plant"}));
    EXPECT_EQ(d.List()->GetSelIndex(), 0);
}

// A row whose text changed is taken out and added at the end: Annex at row 0 becomes Yard at row
// 1. Gate then lands after Yard, which shows that the rows are not sorted.
TEST_F(ExamDialogTest, ARenamedRowMovesANewRowIsAddedAndSelectedCancelChangesNothing) {
    SampleNetworkList &d = open("CHANGER", {"Annex", "Plant"});
    d.List()->SetSelIndex(0);
    nextEditor(2, [](SampleNetworkEdit &e) {
        type(e, sample::kNameEdit, "Yard");
        press(e, ui::IdOk);
    });
    press(d, ExamDialog::EditId);
    EXPECT_EQ(rows(), QStringList({"Plant", "Yard"}));
    EXPECT_EQ(d.List()->GetSelIndex(), 1);

    nextEditor(1, [](SampleNetworkEdit &e) {
        EXPECT_TRUE(e.Caption() == std::string(" New Network - Direct Connect")) << e.Caption();
        type(e, sample::kNameEdit, "Gate");
        press(e, ui::IdOk);
    });
    press(d, ExamDialog::NewId);
    EXPECT_EQ(rows(), QStringList({"Plant", "Yard", "Gate"}));
    EXPECT_EQ(d.List()->GetSelIndex(), 2);
    // Two records at the start and one new one; the rename must have changed a record and not
    // inserted another.
    EXPECT_EQ(networks_->RecordCount(), 3);

    // A name is typed before Cancel, so there is something that could wrongly be saved.
    nextEditor(1, [](SampleNetworkEdit &e) {
        type(e, sample::kNameEdit, "Never");
        press(e, ui::IdCancel);
    });
    press(d, ExamDialog::NewId);
    EXPECT_EQ(rows(), QStringList({"Plant", "Yard", "Gate"}));
    EXPECT_EQ(d.List()->GetSelIndex(), 2);
    EXPECT_EQ(networks_->RecordCount(), 3);
}

// Another program deleted the row meanwhile: no editor, the missing-row message.
TEST_F(ExamDialogTest, AMissingRowIsReportedAndNoEditorOpens) {
    SampleNetworkList &d = open("CHANGER", {"Annex", "Plant"});
    {
        // A second table object deletes the record behind the list's back. The list still shows
        // the row, so the loss comes to light when the editor is asked for.
        pxNetwork other;
        pxNetworkRecord row;
        row.SetText("Name", "Plant");
        ASSERT_TRUE(other.Delete(row));
    }
    d.List()->SetSelIndex(1);
    ui::BoxRecorder boxes;
    press(d, ExamDialog::EditId);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "network record not found.");
    EXPECT_EQ(boxes.boxes[0].caption, "Missing Data");
    EXPECT_EQ(boxes.boxes[0].style, ui::BoxOk | ui::BoxIconExclamation);
    EXPECT_EQ(d.Editor(), nullptr);
}

// A selection deleted leaves no row selected; Edit then must not open the row edited before.
TEST_F(ExamDialogTest, EditWithNoRowSelectedNeverOpensTheRowEditedBefore) {
    // The cancelled edit leaves "Plant" as the key. The row is then deleted from the list but not
    // from the table, so a key kept by mistake would still find its record and open an editor.
    SampleNetworkList &d = open("CHANGER", {"Annex", "Plant"});
    d.List()->SetSelIndex(1);
    nextEditor(2, [](SampleNetworkEdit &e) { press(e, ui::IdCancel); });
    press(d, ExamDialog::EditId);
    EXPECT_STREQ(d.Key(), "Plant");
    d.List()->DeleteString(1);
    ui::BoxRecorder boxes;
    // Called directly, with no row selected. The key must be emptied first, which makes the lookup
    // fail and the missing-row message appear.
    d.EditRecord(2);
    EXPECT_STREQ(d.Key(), "");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Missing Data");
}

TEST_F(ExamDialogTest, TitleAndPictureComeFromTheirIdsAndDeleteAsksFirst) {
    SampleNetworkList &d = open("CHANGER", {"Annex", "Plant"});
    EXPECT_EQ(d.windowTitle(), "Networks");
    EXPECT_EQ(d.control<QLabel>(ExamDialog::TitleId)->text(), "Networks");
    EXPECT_NE(d.control<TXBitmapControl>(ExamDialog::PictureId), nullptr);
    EXPECT_NE(d.control<TDrawableButton>(ExamDialog::EditId), nullptr);
    EXPECT_TRUE(d.control<QPushButton>(ExamDialog::EditId)->isDefault()) << "Enter opens the row";

    d.List()->SetSelIndex(0);
    ui::BoxRecorder boxes;
    // The answers are used in order: the first press meets No and must leave the rows alone, the
    // second meets Yes.
    boxes.answers = {ui::AnswerNo, ui::AnswerYes};
    press(d, ExamDialog::DeleteId);
    EXPECT_EQ(rows(), QStringList({"Annex", "Plant"}));
    press(d, ExamDialog::DeleteId);
    EXPECT_EQ(rows(), QStringList({"Plant"}));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Do you wish to delete this Item?");
    EXPECT_EQ(boxes.boxes[0].caption, "Delete");
    // The record has gone from the table too, not just from the list.
    EXPECT_EQ(networks_->RecordCount(), 1);
}

namespace {

// A list of its own resource without title and picture, and with control 504.
constexpr int kBareResource = 9310;

// The smallest list dialog: it supplies neither title nor picture, and its empty overrides do
// nothing, as this test opens no editor and deletes no row.
class BareList : public ExamDialog {
public:
    BareList(QWidget *parent, pxNetwork &table) : ExamDialog(parent, kBareResource, &table, nullptr) {
        // The bit that CHANGER holds and VIEWER does not; without it matching, Duplicate would
        // stay disabled even with a row.
        rightMask_ = 0x800;
    }
    void CreateEditor(const char *, int) override {}
    void GetListTexts(char *, char *) override {}
    void CmDelete() override {}
};

} // namespace

// With no title given, the window keeps the caption of the resource, the title control stays empty
// and no picture control replaces the placeholder.
TEST_F(ExamDialogTest, WithoutTitleAndPictureTheResourceStaysAndDuplicateFollowsDelete) {
    using ui::ControlKind;
    ui::registerDialogResource({kBareResource,
                                "Sample List",
                                {{510, ControlKind::Text},
                                 {512, ControlKind::Placeholder, "", 0, 0, 40, 40},
                                 {500, ControlKind::Placeholder, "", 0, 0, 300, 150},
                                 {501, ControlKind::DefaultButton, "&Edit..."},
                                 {502, ControlKind::PushButton, "&New..."},
                                 {503, ControlKind::PushButton, "&Delete"},
                                 {504, ControlKind::PushButton, "D&uplicate"},
                                 {ui::IdOk, ControlKind::PushButton, "&OK"}}});
    startLoggedOn("CHANGER");
    pxNetwork table;
    BareList d(&window(), table);
    d.create();
    EXPECT_EQ(d.windowTitle(), "Sample List");
    EXPECT_EQ(d.control<QLabel>(ExamDialog::TitleId)->text(), "");
    EXPECT_EQ(d.control<TXBitmapControl>(ExamDialog::PictureId), nullptr);
    EXPECT_FALSE(d.control(ExamDialog::DuplicateId)->isEnabled()) << "an empty list";
    d.List()->AddString("Plant");
    // The row was added straight to the list, so the button states are worked out again by hand
    // before Duplicate is checked.
    d.EnableButtons();
    EXPECT_TRUE(d.control(ExamDialog::DuplicateId)->isEnabled());
    // The resource has no Cancel button, yet Escape must close the dialog with the Cancel code.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.closeCode(), ui::IdCancel);
}

// Message 401 is asked for under two different groups and gets the caption "Delete" both times, so
// the caption follows the message number and not the group passed. No shell is started here, hence
// the resources are registered by hand.
TEST(ErrorDialog, AMessagesCaptionIsItsGroupsFirstString) {
    RegisterTarvikResources();
    ErrorDialog messages;
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes, ui::AnswerNo, ui::AnswerOk, ui::AnswerOk};
    EXPECT_EQ(messages.MessageBoxFromResource(nullptr, 401, ui::BoxYesNo, ErrorDialog::kQuestionGroup), ui::AnswerYes);
    EXPECT_EQ(messages.MessageBoxFromResource(nullptr, 401, ui::BoxYesNo, ErrorDialog::kObjectGroup), ui::AnswerNo);
    messages.MessageBoxFromResource(nullptr, 582, ui::BoxOk, ErrorDialog::kObjectGroup);
    messages.MessageBoxFromResource(nullptr, 416, ui::BoxOk, ErrorDialog::kQuestionGroup);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Delete", "Do you wish to delete this Item?"},
        {"Delete", "Do you wish to delete this Item?"},
        {"APM", "This APM name is already being used."},
        {"Rename", "Do you wish to rename this Item?"},
    };
    ASSERT_EQ(boxes.boxes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(boxes.boxes[i].caption, expected[i].first) << "box " << i;
        EXPECT_EQ(boxes.boxes[i].text, expected[i].second) << "box " << i;
    }
    EXPECT_STREQ(messages.Text(), "Rename") << "the buffer holds the last caption";

    // Eight bytes hold seven characters and the closing null, exactly the length of "Network".
    char title[8];
    EXPECT_STREQ(messages.GetTitleResString(title, sizeof title, 113), "Network") << "cut to the buffer";
    nstring assigned;
    messages.AssignTitleResString(assigned, 106);
    EXPECT_STREQ(assigned.Text(), "Doors");
    char text[256];
    EXPECT_STREQ(messages.GetResString(text, sizeof text, 743), "A Card already exists with this Number.");
}

// The commander's operator logs off: the open list closes, a notice of work in hand stays until
// its work ends.
TEST_F(ExamDialogTest, LoggingOffClosesTheListButNotANoticeOfWorkInHand) {
    SampleNetworkList &d = open("CHANGER", {"Annex"});
    TMsgDialog notice(&window(), "Renaming APM...", "Updating Data...", 8);
    notice.create();
    // An empty operator name stands for logging off.
    window().EvOperatorChanged(std::string());
    ASSERT_TRUE(waitFor([&] { return !d.isVisible(); }));
    EXPECT_EQ(d.closeCode(), ui::IdCancel);
    // Gives the event loop more time, so that a close still on its way to the notice would take
    // effect before the check.
    QTest::qWait(20);
    EXPECT_TRUE(notice.isVisible());
    // Ending the work must both hide the notice and leave the main window usable again.
    notice.EndWork();
    EXPECT_FALSE(notice.isVisible());
    EXPECT_TRUE(window().isEnabled());
}
