/*
 * Exercises dialogs that are built from a resource table instead of by hand-written layout code. A
 * small door settings table and a dialog class that counts its notifications serve many of the
 * tests, which act on the controls through Qt's test events and then read the counters. A modal
 * test has to queue a driver before it calls execute(), because execute() returns only when the
 * dialog has closed; the driver is run against the open dialog and does what an operator would.
 * Expectations inside a driver therefore run in the middle of execute(), and those after it see
 * the final state.
 */
#include "platform/ui/dialog.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvessa::ui;

namespace {

// The order of the entries carries meaning. A label belongs to the field that follows it, and what
// stands between GroupBox and EndGroup becomes a child of that box. The fifth value of an edit
// entry is its length limit, so 701 takes 10 characters and 702 takes 8.
const DialogResource doorResource{
    700,
    "Door Settings",
    {
        {IdNone, ControlKind::Label, "Name"},
        {701, ControlKind::Edit, "", StyleNone, 10},
        {IdNone, ControlKind::Label, "Password"},
        {702, ControlKind::PasswordEdit, "", StyleNone, 8},
        {710, ControlKind::GroupBox, "Mode"},
        {711, ControlKind::RadioButton, "Normal"},
        {712, ControlKind::RadioButton, "Locked"},
        {IdNone, ControlKind::EndGroup},
        {720, ControlKind::CheckBox, "Enabled"},
        {IdNone, ControlKind::Label, "Schedule"},
        {730, ControlKind::DropDownList},
        {IdNone, ControlKind::Label, "Doors"},
        {740, ControlKind::ListBox},
        {IdOk, ControlKind::DefaultButton, "&OK"},
        {IdCancel, ControlKind::PushButton, "Cancel"},
        {750, ControlKind::PushButton, "&Test"},
    }};

// Handlers are bound to control ids in the constructor, when the base class has already built the
// controls from the table. The counters are public so that a test can read them while the dialog
// runs and after it has closed.
class DoorDialog : public Dialog {
public:
    explicit DoorDialog(QWidget *parent = nullptr) : Dialog(parent, doorResource) {
        respond(750, Notify::Clicked, &DoorDialog::testPressed);
        respond(701, Notify::Changed, [this] { ++nameChanges; });
        respond(740, Notify::SelectionChanged, [this] { ++doorSelections; });
    }
    void testPressed() { ++testPresses; }
    bool allowClose = true;
    int testPresses = 0, nameChanges = 0, doorSelections = 0, cleanups = 0;

protected:
    // Asked when a button would close the dialog; while this gives false, OK leaves it running.
    bool canClose() override { return allowClose; }
    void cleanupWindow() override { ++cleanups; }
};

// Sends a real mouse click, so the press takes the same way as an operator's. The id must be that
// of a push button in the dialog, since the lookup is not checked here.
void click(Dialog &d, int id) { QTest::mouseClick(d.control<QPushButton>(id), Qt::LeftButton); }

// Labels in the tables mostly carry IdNone and cannot be looked up by id, so they are found by the
// text they show. The first match wins, and null means that no label has this text.
QLabel *labelWithText(QWidget *root, const QString &text) {
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->text() == text)
            return l;
    return nullptr;
}

} // namespace

class DialogTest : public ::testing::Test {
protected:
    // Drivers wait in a queue outside any one dialog. Without this, a driver left over from a test
    // that stopped early would be run on a dialog of the next test.
    void TearDown() override { clearDialogDrivers(); }
};

TEST_F(DialogTest, ControlsAreBuiltFromTheTableAndFoundById) {
    DoorDialog d;
    EXPECT_EQ(d.windowTitle(), "Door Settings");
    ASSERT_NE(d.control<QLineEdit>(701), nullptr);
    EXPECT_EQ(d.control<QLineEdit>(701)->maxLength(), 10);
    EXPECT_EQ(d.control<QLineEdit>(702)->echoMode(), QLineEdit::Password);
    // 711 stands between the entries of group box 710 and its EndGroup, which is what makes the
    // box its parent.
    EXPECT_EQ(d.control<QRadioButton>(711)->parentWidget(), d.control<QGroupBox>(710));
    EXPECT_NE(d.control<QCheckBox>(720), nullptr);
    EXPECT_FALSE(d.control<QComboBox>(730)->isEditable());
    EXPECT_EQ(findControl(&d, 740), d.control(740));
    EXPECT_TRUE(d.control<QPushButton>(IdOk)->isDefault());
    EXPECT_EQ(d.control(999), nullptr);
}

// 763 has no style and is the counterpart: disabling holds for the single entry, not for the whole
// dialog.
TEST_F(DialogTest, ControlsMarkedDisabledStartGreyed) {
    Dialog d(nullptr, DialogResource{760,
                                     "Range",
                                     {{761, ControlKind::Label, "Range:", StyleDisabled},
                                      {762, ControlKind::Edit, "", StyleDisabled},
                                      {763, ControlKind::CheckBox, "Use"}}});
    EXPECT_FALSE(d.control(761)->isEnabled()) << "label";
    EXPECT_FALSE(d.control(762)->isEnabled()) << "edit";
    EXPECT_TRUE(d.control(763)->isEnabled());
}

TEST_F(DialogTest, LayoutPutsLabelsBesideFieldsAndButtonsInOneRowBelow) {
    DoorDialog d;
    d.show();
    // Gives the layout its turn; geometry read before this could still be that of an unlaid
    // dialog.
    QApplication::processEvents();
    QLabel *name = labelWithText(&d, "Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->buddy(), d.control(701));
    // geometry() is relative to the parent widget, so comparing the two makes sense only while
    // label and field share one parent.
    const QRect label = name->geometry(), field = d.control(701)->geometry();
    EXPECT_LT(label.right(), field.left());
    // The label and the field may differ in height, so their middles may lie up to three pixels
    // apart.
    EXPECT_NEAR(label.center().y(), field.center().y(), 3);

    const QRect ok = d.control(IdOk)->geometry();
    const QRect cancel = d.control(IdCancel)->geometry();
    EXPECT_EQ(ok.top(), cancel.top());
    EXPECT_LT(ok.right(), cancel.left());
    EXPECT_GT(ok.top(), d.control(740)->geometry().bottom());
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "dialogs are not resizable";
}

TEST_F(DialogTest, NotificationsReachTheResponseTable) {
    DoorDialog d;
    // Starts the dialog without the modal loop, so the test itself can go on sending events and no
    // driver is needed.
    d.create();
    // Each typed character is a change of its own, hence two notifications for "ab".
    QTest::keyClicks(d.control<QLineEdit>(701), "ab");
    EXPECT_EQ(d.nameChanges, 2);
    click(d, 750);
    EXPECT_EQ(d.testPresses, 1);
    auto *doors = d.control<ListBox>(740);
    doors->AddStrings({"Front", "Back"});
    // Item views take mouse events on their viewport, and visualRect() answers in viewport
    // coordinates. Row 1 is "Back".
    QTest::mouseClick(doors->viewport(), Qt::LeftButton, {}, doors->visualRect(doors->model()->index(1, 0)).center());
    EXPECT_EQ(d.doorSelections, 1);
    EXPECT_TRUE(d.isRunning()) << "a button without a close meaning leaves the dialog open";
}

TEST_F(DialogTest, TransferCarriesValuesInAndOutOnlyOnOk) {
    // The field keeps the first 10 of these 16 characters, "Front door", which is what the driver
    // sees.
    std::string name = "Front door 12345"; // longer than the 10-character field
    bool enabled = true;
    ComboData schedule{{"<Always>", "Office hours"}, "", 1};
    ListData doors{{"Front", "Back"}, 0, {}};

    DoorDialog d;
    // The buffer is bound to the caller's own variables and writes to them when OK closes the
    // dialog, so they must live until execute() has returned.
    auto &t = d.transferBuffer();
    t.bind(701, name);
    t.bind(720, enabled);
    t.bind(730, schedule);
    t.bind(740, doors);
    queueDialogDriver([](Dialog &dlg) {
        EXPECT_EQ(dlg.control<QLineEdit>(701)->text(), "Front door");
        EXPECT_TRUE(dlg.control<QCheckBox>(720)->isChecked());
        EXPECT_EQ(dlg.control<QComboBox>(730)->currentText(), "Office hours");
        EXPECT_EQ(dlg.control<ListBox>(740)->GetSelIndex(), 0);
        dlg.control<QLineEdit>(701)->setText("Side");
        // The default spot of a test click is the widget's centre, which can lie to the right of
        // the box and its text when the control is wide. A point near the left edge hits the box
        // itself.
        QTest::mouseClick(dlg.control<QCheckBox>(720), Qt::LeftButton, {}, QPoint(6, 6));
        dlg.control<ListBox>(740)->SetSelIndex(1);
        click(dlg, IdOk);
    });
    EXPECT_EQ(d.execute(), IdOk);
    EXPECT_EQ(name, "Side");
    EXPECT_FALSE(enabled);
    // The driver left the schedule alone, so it comes back with the 1 it went in with, while the
    // door list changes from 0 to 1.
    EXPECT_EQ(schedule.selected, 1);
    EXPECT_EQ(doors.selected, 1);
    EXPECT_EQ(d.cleanups, 1);

    DoorDialog again;
    again.transferBuffer().bind(701, name);
    queueDialogDriver([](Dialog &dlg) {
        dlg.control<QLineEdit>(701)->setText("Changed");
        click(dlg, IdCancel);
    });
    EXPECT_EQ(again.execute(), IdCancel);
    EXPECT_EQ(name, "Side") << "cancel leaves the caller's values alone";
}

TEST_F(DialogTest, CanCloseRefusalKeepsTheDialogOpen) {
    DoorDialog d;
    // The first OK is refused and must leave the dialog running; the second, with the switch back
    // on, ends execute(). If the refusal did not work, the dialog would no longer be running when
    // it is checked.
    queueDialogDriver([&d](Dialog &dlg) {
        d.allowClose = false;
        click(dlg, IdOk);
        EXPECT_TRUE(dlg.isRunning());
        d.allowClose = true;
        click(dlg, IdOk);
    });
    EXPECT_EQ(d.execute(), IdOk);
}

TEST_F(DialogTest, KeyboardEscapeCancelsAndEnterPressesTheDefaultButton) {
    DoorDialog esc;
    queueDialogDriver([](Dialog &dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); });
    EXPECT_EQ(esc.execute(), IdCancel);

    DoorDialog enter;
    // Return goes to the edit field, not to the button, which shows that the key finds its way
    // from a field to the default button.
    queueDialogDriver([](Dialog &dlg) { QTest::keyClick(dlg.control<QLineEdit>(701), Qt::Key_Return); });
    EXPECT_EQ(enter.execute(), IdOk);
}

TEST_F(DialogTest, ModalRunNeverWaitsForever) {
    DoorDialog leftOpen;
    queueDialogDriver([](Dialog &) {});
    EXPECT_EQ(leftOpen.execute(), IdCancel) << "a dialog its driver left open is cancelled";

    DoorDialog unattended; // offscreen, no driver: nobody can answer it
    EXPECT_EQ(unattended.execute(), IdCancel);
    // The one queued driver was used up by the first dialog, so the second really ran without one.
    EXPECT_EQ(pendingDialogDrivers(), 0u);
}

TEST_F(DialogTest, RegisteredResourcesOpenByNumberAndCustomControlsTakePlaceholders) {
    // The last three values of the placeholder are its length limit, width and height; the 64 by
    // 48 becomes the minimum size of the control that takes its place.
    registerDialogResource({7001, "Picture", {{890, ControlKind::Placeholder, "", StyleNone, 0, 64, 48},
                                               {IdOk, ControlKind::DefaultButton, "&OK"}}});
    Dialog d(nullptr, 7001);
    EXPECT_EQ(d.windowTitle(), "Picture");
    auto *custom = new QLabel("custom");
    d.adoptControl(890, custom);
    EXPECT_EQ(d.control(890), custom);
    EXPECT_EQ(custom->minimumSize(), QSize(64, 48));
    EXPECT_EQ(findControl(&d, 890), custom);

    // A number that was not registered gives a dialog without controls, so looking up even its OK
    // button yields null.
    Dialog missing(nullptr, 7999);
    EXPECT_EQ(missing.control(IdOk), nullptr);
}

TEST_F(DialogTest, AdoptedControlsNotifyAndKeepTheirPlaceInASection) {
    // The second edit, 812, is there to take the focus away from 811 later on.
    registerDialogResource({7002, "Adopt", {{810, ControlKind::GroupBox, "Door"},
                                            {IdNone, ControlKind::Label, "Name"},
                                            {811, ControlKind::Edit},
                                            {812, ControlKind::Edit},
                                            {IdNone, ControlKind::EndGroup},
                                            {IdOk, ControlKind::DefaultButton, "&OK"}}});
    Dialog d(nullptr, 7002);
    int changes = 0, focusIn = 0, focusOut = 0;
    // The handlers are registered by id before the custom field exists. They must reach the field
    // that is adopted afterwards, not just the one the table made.
    d.respond(811, Notify::Changed, [&] { ++changes; });
    d.respond(811, Notify::FocusGained, [&] { ++focusIn; });
    d.respond(811, Notify::FocusLost, [&] { ++focusOut; });
    auto *custom = new QLineEdit;
    d.adoptControl(811, custom);
    EXPECT_EQ(custom->parentWidget(), d.control(810)) << "stays in its group box";
    EXPECT_EQ(labelWithText(&d, "Name")->buddy(), custom);

    d.create();
    // Qt delivers focus changes to the widgets of an active window, so the dialog must be active
    // before setFocus() can count.
    QApplication::setActiveWindow(&d);
    custom->setFocus();
    QTest::keyClicks(custom, "ab");
    d.control(812)->setFocus();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(focusIn, 1);
    EXPECT_EQ(focusOut, 1);
}

// Controls the dialog's own code places: a group box is a section to fill, and an entry that is
// no control of its own (tabs, a section's end) gives none and says so.
TEST_F(DialogTest, AddedControlsIncludeGroupBoxesAndRefuseTabsLoudly) {
    DoorDialog d;
    d.create();
    auto *box = qobject_cast<QGroupBox *>(d.addControl({760, ControlKind::GroupBox, "Extra"}));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), "Extra");
    EXPECT_EQ(d.control(760), box);
    // These kinds mark structure in a table and make no control by themselves. Each refusal must
    // return null and write its message to the error stream, and capture is started anew for each
    // kind because reading the text ends it.
    for (ControlKind kind : {ControlKind::TabControl, ControlKind::EndTabs, ControlKind::EndGroup}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(d.addControl({770, kind, "Pages"}), nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot be added alone"), std::string::npos) << static_cast<int>(kind) << ": " << said;
    }
    EXPECT_EQ(d.control(770), nullptr);
}
