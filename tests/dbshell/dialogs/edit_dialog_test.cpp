// The record editor base (captions by mode, view mode, the save behind OK and its failures,
// help), the group member lists and the card duplication dialog, in the hardware-setup
// program's own windows over the real tables.
#include "common/pxtables/pxtables.h"
#include "dbshell/cards/card_duplicate_dialog.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/dialogs/group_edit.h"
#include "tests/dbshell/shell/shell_window_fixture.h"

#include "platform/ui/test_hooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>

using namespace orvessa;
using ui::ControlKind;

namespace {

// The resource number and control numbers belong to this test's own dialog; the tests find each
// control again by these numbers.
constexpr int kEditorResource = 9320;
constexpr int kName = 101, kList = 102, kListWindow = 103, kStatic = 104, kTabs = 105, kCheck = 106,
              kGroupedStatic = 107, kCombo = 108;

// One control of each kind that view mode treats differently, with one static on the tab page and
// another inside the group box, so that both places are checked. The list window is a mere
// placeholder here; CreateControls() puts the real control in its place.
void registerEditor() {
    ui::registerDialogResource({kEditorResource,
                                "Editor",
                                {{kTabs, ControlKind::TabControl},
                                 {ui::IdNone, ControlKind::Label, "&Name :"},
                                 {kName, ControlKind::Edit, "", 0, 30},
                                 {kStatic, ControlKind::Text, "Reader 1"},
                                 {kCheck, ControlKind::CheckBox, "&Disabled"},
                                 {ui::IdNone, ControlKind::EndTabs},
                                 {900, ControlKind::GroupBox, "Members"},
                                 {kGroupedStatic, ControlKind::Text, "Doors of the group"},
                                 {ui::IdNone, ControlKind::Label, "&Points :"},
                                 {kList, ControlKind::ListBox},
                                 {kListWindow, ControlKind::Placeholder, "", 0, 0, 240, 80},
                                 {ui::IdNone, ControlKind::Label, "&Schedule :"},
                                 {kCombo, ControlKind::DropDownList},
                                 {ui::IdNone, ControlKind::EndGroup},
                                 {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                                 {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                                 {EditDialog::HelpId, ControlKind::PushButton, "&Help"}}});
}

// An editor of a network's name whose write the test decides.
class TestEditor : public EditDialog {
public:
    // The table reaches the base by address, so it must outlive the editor. Binding the name edit
    // to the member lets the transfer buffer carry text between the two.
    TestEditor(QWidget *parent, int mode, pxNetwork &table) : EditDialog(parent, kEditorResource, mode, &table, nullptr) {
        SetCaptionTitle("Door");
        transferBuffer().bind(kName, name);
    }
    // Takes the number of the resource's placeholder, so control lookups by kListWindow reach this
    // list.
    int CreateControls() override {
        listWindow = new TListBoxWind(this, kListWindow);
        listWindow->InsertColumn(0, "Door", 100);
        return 0;
    }
    // The help number 1080 goes on the window as a property, and the help test expects the same
    // number back in its request. The tabs are added by hand because the resource describes the
    // tab control without pages.
    void SetupWindow() override {
        ui::setWindowProperty(this, DataFrame::HelpPropertyName, 1080);
        EditDialog::SetupWindow();
        control<QTabBar>(kTabs)->addTab("Door");
        control<QTabBar>(kTabs)->addTab("Responses");
    }
    void SetDefaults() override { ++defaultsSet; }
    // Counts each call before the outcome is known, so refused writes count too. The result 1 lets
    // the editor close and 0 keeps it open; with no function set the write succeeds.
    int WriteRecord(int mode) override {
        ++writes;
        return write ? write(mode) : 1;
    }

    std::string name;
    std::function<int(int)> write;
    int writes = 0, defaultsSet = 0;
    TListBoxWind *listWindow = nullptr;
};

// Each test gets a shell with ADMIN logged on and an open network table, which its editors share.
class EditDialogTest : public test::ShellWindowTest {
protected:
    void SetUp() override {
        test::ShellWindowTest::SetUp();
        registerEditor();
        startLoggedOn("ADMIN");
        networks = std::make_unique<pxNetwork>();
    }
    void TearDown() override {
        // The table goes before the base class takes down the shell in which it was opened.
        networks.reset();
        test::ShellWindowTest::TearDown();
    }
    // Dereferences the table, so it may be called only between SetUp() and TearDown().
    std::unique_ptr<TestEditor> editor(int mode) { return std::make_unique<TestEditor>(&window(), mode, *networks); }
    static void press(ui::Dialog &d, int id) { QTest::mouseClick(d.control<QAbstractButton>(id), Qt::LeftButton); }

    std::unique_ptr<pxNetwork> networks;
};

} // namespace

// The mode word fills four characters, padded on the left where it is shorter: " New" and " Def"
// against "Edit" and "View". Mode 4 is captioned like mode 2, and the defaults are set once in
// modes 1 and 5 but not in the others.
TEST_F(EditDialogTest, TheCaptionNamesTheModeInItsFirstFourCharacters) {
    const struct {
        int mode;
        const char *caption;
        int defaults;
    } cases[] = {{1, " New Door", 1}, {2, "Edit Door", 0}, {3, "View Door", 0}, {4, "Edit Door", 0}, {5, " Def Door", 1}};
    for (const auto &c : cases) {
        auto e = editor(c.mode);
        e->create();
        EXPECT_STREQ(e->Caption(), c.caption) << "mode " << c.mode;
        EXPECT_EQ(e->windowTitle().toStdString(), c.caption) << "mode " << c.mode;
        EXPECT_EQ(e->defaultsSet, c.defaults) << "mode " << c.mode;
    }
    // Mode 5 must show the short word even though the longer one would read better; a caption with
    // "Default" would break the four-character rule.
    auto defaults = editor(5);
    defaults->create();
    EXPECT_EQ(std::string(defaults->Caption()).find("Default"), std::string::npos);
}

// Controls that change the record are disabled, while those needed to look through it stay
// enabled. A list box counts among the latter, a combo box among the former.
TEST_F(EditDialogTest, ViewModeLeavesListsTabsAndStaticsUsableAndNeverWrites) {
    auto e = editor(3);
    e->name = "Front";
    e->create();
    EXPECT_EQ(e->control<QAbstractButton>(ui::IdCancel)->text(), "&Done");
    EXPECT_TRUE(e->control(ui::IdOk)->isHidden());
    struct Control {
        const char *what;
        int id;
        bool usable;
    };
    const Control controls[] = {{"name edit", kName, false},   {"check box", kCheck, false},
                                {"combo box", kCombo, false},  {"list box", kList, true},
                                {"list window", kListWindow, true}, {"static", kStatic, true},
                                {"static in a group", kGroupedStatic, true}, {"tab control", kTabs, true},
                                {"Done", ui::IdCancel, true},  {"Help", EditDialog::HelpId, true}};
    for (const Control &c : controls)
        EXPECT_EQ(e->control(c.id)->isEnabled(), c.usable) << c.what;
    // A real click at the centre of the second tab, since an enabled tab control alone would not
    // prove that the page changes.
    QTest::mouseClick(e->control<QTabBar>(kTabs), Qt::LeftButton, {},
                      e->control<QTabBar>(kTabs)->tabRect(1).center());
    EXPECT_EQ(e->control<QTabBar>(kTabs)->currentIndex(), 1) << "the pages can be browsed";

    // The OK button is hidden, so the close is asked for directly with its code; even this way the
    // record must not be written.
    e->closeWindow(ui::IdOk);
    EXPECT_EQ(e->writes, 0);
    // A second editor, because the first has already been asked to close.
    auto done = editor(3);
    done->create();
    press(*done, ui::IdCancel);
    EXPECT_EQ(done->closeCode(), ui::IdCancel);
    EXPECT_EQ(done->writes, 0);
}

TEST_F(EditDialogTest, OkClosesOnlyAfterAValidatedWriteAndCancelNeverWrites) {
    auto e = editor(2);
    e->create();
    e->write = [](int) { return 1; };
    press(*e, ui::IdOk);
    EXPECT_EQ(e->writes, 1);
    EXPECT_EQ(e->closeCode(), ui::IdOk);
    EXPECT_FALSE(e->isVisible());

    auto cancelled = editor(2);
    cancelled->create();
    press(*cancelled, ui::IdCancel);
    // Escape follows on a dialog that Cancel has already closed; neither key nor button may cause
    // a write, and the close code stays that of Cancel.
    QTest::keyClick(cancelled.get(), Qt::Key_Escape);
    EXPECT_EQ(cancelled->writes, 0);
    EXPECT_EQ(cancelled->closeCode(), ui::IdCancel);
}

// A box inside the write lets messages through; an OK pressed meanwhile must not save again.
TEST_F(EditDialogTest, ASaveAskedDuringASaveFailsAtOnce) {
    // The write function calls SaveRecord() again from within the save. The inner call must return
    // false without reaching WriteRecord(), which leaves the count at 1, and the busy state must
    // end with the outer save.
    auto e = editor(2);
    e->create();
    // Starts true so that the test also fails if the write function never runs.
    bool nested = true;
    e->write = [&](int) {
        EXPECT_TRUE(e->IsBusy());
        nested = e->SaveRecord();
        return 1;
    };
    EXPECT_TRUE(e->SaveRecord());
    EXPECT_FALSE(nested);
    EXPECT_EQ(e->writes, 1);
    EXPECT_FALSE(e->IsBusy());
}

// Mend: every failed write is told with the engine's number, not only with the debug switch.
TEST_F(EditDialogTest, AFailedWriteIsToldUnderTheEditorsCaptionAndTheEditorStaysOpen) {
    // This row makes the editor's later insert of the same name fail with a duplicate key, which
    // gives a genuine engine error to report.
    pxNetworkRecord row;
    row.SetText("Name", "Plant");
    ASSERT_TRUE(networks->Insert(row));
    auto e = editor(1);
    e->create();
    e->write = [this](int) {
        pxNetworkRecord again;
        again.SetText("Name", "Plant");
        return networks->Insert(again) ? 1 : 0;
    };
    ui::BoxRecorder boxes;
    press(*e, ui::IdOk);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Database error #: " + std::to_string(dbengine::kDuplicateKey) + " has occurred");
    EXPECT_EQ(boxes.boxes[0].caption, " New Door");
    EXPECT_EQ(boxes.boxes[0].style, ui::BoxOk | ui::BoxIconStop);
    EXPECT_TRUE(e->isVisible());
    // Reporting the error also clears it. That is why the next failure, which involves no table,
    // is reported with number 0 and not with the duplicate key again.
    EXPECT_EQ(TakeLastDbError(), 0) << "the error was taken";

    e->write = [](int) { return 0; }; // refused without a table failure
    press(*e, ui::IdOk);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "Database error #: 0 has occurred");
    EXPECT_TRUE(e->isVisible());
}

// A default-settings dialog writes the settings file, no table: its own write names what
// failed, and the base adds no database error of its own.
TEST_F(EditDialogTest, AFailedWriteOfDefaultSettingsKeepsTheDialogOpenWithoutADatabaseError) {
    // Same refusal as in the test before, but in the defaults mode: the dialog still stays open,
    // yet no box may appear.
    auto e = editor(EditDialog::ModeDefaults);
    e->create();
    e->write = [](int) { return 0; };
    ui::BoxRecorder boxes;
    press(*e, ui::IdOk);
    EXPECT_EQ(e->writes, 1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(e->isVisible());
    e->closeWindow(ui::IdCancel);
}

TEST_F(EditDialogTest, HelpOpensTheEditorsTopicThroughTheMainFrame) {
    auto e = editor(2);
    e->create();
    ui::HelpRecorder help;
    press(*e, EditDialog::HelpId);
    // The request is waited for, as it need not have arrived when the button press returns.
    ASSERT_TRUE(waitFor([&] { return !help.requests.empty(); }));
    EXPECT_EQ(help.requests[0].context, 1080u);
    EXPECT_EQ(help.requests[0].command, ui::HelpCommand::Context);
}

// The click lands ten pixels into column 0 of the header. The override records list number and
// column, so the test also shows which list the notification names.
TEST_F(EditDialogTest, AColumnClickOfAListWindowReachesTheEditor) {
    struct Clicks : TestEditor {
        using TestEditor::TestEditor;
        void ColumnClicked(const ListNotification &n) override { clicked.push_back({n.listId, n.column}); }
        std::vector<std::pair<int, int>> clicked;
    } e(&window(), 2, *networks);
    e.create();
    QHeaderView *header = e.listWindow->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, 5));
    EXPECT_EQ(e.clicked, (std::vector<std::pair<int, int>>{{kListWindow, 0}}));
}

namespace {

constexpr int kGroupResource = 9321, kAvailable = 111, kMembers = 112;
constexpr int kConnectSchedule = 5; // the network's field the sample groups by

// Two list windows in a bare dialog, joined by a GroupEdit. The same table is passed for both of
// its table arguments, so networks are grouped by a field of their own.
struct GroupWindow {
    explicit GroupWindow(pxNetwork &networks, unsigned style, const char *group)
        : dialog(nullptr, ui::DialogResource{kGroupResource,
                                             "Group",
                                             {{kAvailable, ControlKind::Placeholder, "", style, 0, 200, 120},
                                              {kMembers, ControlKind::Placeholder, "", style, 0, 200, 120}}}),
          edit(&networks, &networks, 0, kConnectSchedule, group) {
        available = new GroupEdit::ListWindow(&dialog, kAvailable, networks);
        members = new GroupEdit::ListWindow(&dialog, kMembers, networks);
        // The lists have to be handed over before the columns are set up, because
        // SetupGroupColumns() is given no list of its own.
        edit.SetLists(available, members);
        edit.SetupGroupColumns();
    }
    // Gives the row texts in display order, so comparisons check positions as well as contents.
    QStringList rows(TListBoxWind &w) const {
        QStringList out;
        for (int i = 0; i < w.GetCount(); ++i)
            out << w.GetString(i);
        return out;
    }
    static QStringList texts(const StringList &list) {
        QStringList out;
        for (const nstring &s : list)
            out << s.Text();
        return out;
    }
    ui::Dialog dialog;
    GroupEdit edit;
    GroupEdit::ListWindow *available, *members;
};

} // namespace

// Annex and Dock have no schedule and are available, Plant has the group's schedule and is a
// member, and Yard belongs to another schedule and must appear in neither list.
TEST_F(EditDialogTest, GroupMembersComeFromTheTablesAndMoveOneAtATime) {
    for (const auto &[name, schedule] : {std::pair{"Annex", ""}, {"Dock", ""}, {"Plant", "Weekdays"}, {"Yard", "Nights"}}) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        row.SetText("Connect Schedule", schedule);
        ASSERT_TRUE(networks->Insert(row));
    }
    GroupWindow g(*networks, ui::StyleNone, "Weekdays");
    g.edit.Load(0);
    EXPECT_EQ(g.rows(*g.available), QStringList({"Annex", "Dock"}));
    EXPECT_EQ(g.rows(*g.members), QStringList({"Plant"}));
    EXPECT_EQ(GroupWindow::texts(g.edit.Members()), QStringList({"Plant"}));

    g.available->SetSelIndex(0);
    g.edit.AddMember();
    EXPECT_EQ(g.rows(*g.available), QStringList({"Dock"}));
    EXPECT_EQ(g.available->GetSelIndex(), 0) << "the last row, the removed one having been last but one";
    // The moved row goes to the end and is selected; the order is that of joining, not of the
    // alphabet.
    EXPECT_EQ(g.rows(*g.members), QStringList({"Plant", "Annex"}));
    EXPECT_EQ(g.members->GetSelIndex(), 1);
    EXPECT_EQ(GroupWindow::texts(g.edit.Members()), QStringList({"Plant", "Annex"}));

    // Taking Plant out enters it in the removed list as well, and its row returns to the end of
    // the available list, selected.
    g.members->SetSelIndex(0);
    g.edit.RemoveMember();
    EXPECT_EQ(GroupWindow::texts(g.edit.Members()), QStringList({"Annex"}));
    EXPECT_EQ(GroupWindow::texts(g.edit.Removed()), QStringList({"Plant"}));
    EXPECT_EQ(g.rows(*g.available), QStringList({"Dock", "Plant"}));
    EXPECT_EQ(g.available->GetSelIndex(), 1);

    g.members->SetSelIndex(0);
    g.available->AddString("Annex"); // a row the available list holds already is not added again
    g.edit.RemoveMember();
    EXPECT_EQ(g.rows(*g.available), QStringList({"Dock", "Plant", "Annex"}));

    g.edit.Clear();
    // Counts cannot be negative, so a sum of 0 means that both lists are empty.
    EXPECT_EQ(g.available->GetCount() + g.members->GetCount(), 0);
    EXPECT_TRUE(g.edit.Members().IsEmpty() && g.edit.Removed().IsEmpty());
}

// Here a row's text is a name, a tab and a key. The member list holds the keys, "D1" for "Door
// 1\tD1", while the windows show whole rows. Unlike the single move, joining leaves the row in the
// available list, so repeated joins have to be caught by key.
TEST_F(EditDialogTest, SeveralRowsMoveByTheirKeysAndAKeyJoinsOnce) {
    GroupWindow g(*networks, ui::StyleMultiSelect, "");
    g.available->AddStrings({"Door 1\tD1", "Door 2\tD2", "Door 3\tD3"});
    for (int row : {0, 1})
        g.available->SetSel(row, true);
    g.edit.AddMembers();
    EXPECT_EQ(GroupWindow::texts(g.edit.Members()), QStringList({"D1", "D2"}));
    EXPECT_EQ(g.rows(*g.members), QStringList({"Door 1\tD1", "Door 2\tD2"}));
    EXPECT_EQ(g.rows(*g.available).size(), 3) << "the rows stay available";
    EXPECT_EQ(g.available->GetSelIndexes(), std::vector<int>{0}) << "one row stays selected: the first processed";

    for (int row : {0, 1})
        g.available->SetSel(row, true);
    g.edit.AddMembers();
    EXPECT_EQ(GroupWindow::texts(g.edit.Members()), QStringList({"D1", "D2"})) << "a key joins once";
    EXPECT_EQ(g.members->GetCount(), 2);

    // Removal does take the row out of the member window, and the key passes from the members to
    // the removed list.
    g.members->SetSel(0, true);
    g.edit.RemoveMembers();
    EXPECT_EQ(GroupWindow::texts(g.edit.Members()), QStringList({"D2"}));
    EXPECT_EQ(GroupWindow::texts(g.edit.Removed()), QStringList({"D1"}));
    EXPECT_EQ(g.rows(*g.members), QStringList({"Door 2\tD2"}));
    EXPECT_FALSE(g.edit.MemberRows().Has("Door 1\tD1"));

    // Earlier calls leave a row selected, so the selection is cleared first to let Door 1 alone
    // join again.
    g.available->selectionModel()->clearSelection();
    g.available->SetSel(0, true);
    g.edit.AddMembers();
    EXPECT_EQ(GroupWindow::texts(g.edit.Members()), QStringList({"D2", "D1"}));
    EXPECT_TRUE(g.edit.Removed().IsEmpty()) << "back in the group, no longer removed";
    EXPECT_EQ(g.rows(*g.members), QStringList({"Door 2\tD2", "Door 1\tD1"}));
    // The cut is at the first tab, so later tabs stay in the result; a text without a tab comes
    // back whole.
    EXPECT_STREQ(g.edit.TextAfterTab("Door 4\tD4\tmore").Text(), "D4\tmore");
    EXPECT_STREQ(g.edit.TextAfterTab("D5").Text(), "D5");
}

TEST_F(EditDialogTest, ADuplicatedCardNeedsANumberNoCardHas) {
    pxCard cards;
    cards.Create();
    pxCardRecord card;
    card.SetText("Number", "1234");
    // The number 1234 is now taken, which the first attempt in the driver relies on.
    ASSERT_TRUE(cards.Insert(card));

    // The dialog shows the old name from this buffer and puts the new name and number into it; the
    // old number must come through unchanged.
    CardDuplicateBuffer buffer{"", "Pat Doe", "", "1000"};
    CardDuplicateDialog d(&window(), buffer);
    std::vector<std::string> seen;
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        EXPECT_EQ(dialog.control<QLabel>(CardDuplicateDialog::OldNameId)->text(), "Pat Doe");
        EXPECT_EQ(ui::windowProperty(&dialog, "TarvikHelp"), 84u);
        ui::BoxRecorder boxes;
        auto *number = dialog.control<QLineEdit>(CardDuplicateDialog::NewNumberId);
        QTest::keyClicks(dialog.control<QLineEdit>(CardDuplicateDialog::NewNameId), "Pat Doe 2");
        // 1234 is taken and the empty number is refused, so the dialog keeps running after both;
        // 5678 is free and closes it, which lets execute() return.
        for (const char *tried : {"1234", "", "5678"}) {
            number->setText(tried);
            press(dialog, ui::IdOk);
            EXPECT_EQ(dialog.isRunning(), std::string(tried) != "5678") << '"' << tried << '"';
        }
        // The recorder ends with the driver, so its texts are copied out for the comparison after
        // execute().
        for (const ui::BoxRequest &b : boxes.boxes)
            seen.push_back(b.caption + ": " + b.text);
    });
    EXPECT_EQ(d.execute(), ui::IdOk);
    EXPECT_EQ(seen, (std::vector<std::string>{"Card: A Card already exists with this Number.",
                                              "Card: A Card must have a Number."}));
    EXPECT_EQ(buffer.newNumber, "5678");
    EXPECT_EQ(buffer.newName, "Pat Doe 2");
    EXPECT_EQ(buffer.oldNumber, "1000");
}
