/*
 * Drives a TTabSheet inside a real dialog and reads back which controls are shown and enabled.
 * PrefsDialog puts the sheet in the place of the resource's tab control and answers a selection
 * change with ShowPage, so a click or a new index travels through the dialog to the sheet. A test
 * calls build before anything else, because pages must exist before controls can be added to them.
 * AddPage and AddControl take page numbers, whereas ShowPage and the selection use tab indexes
 * counted from 0. Later tests put the dialog on screen and compare places and sizes.
 */
#include "custlib/tab_sheet.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace orvessa;
using ui::ControlKind;

namespace {

enum : int {
    Tabs = 156,
    HostLabel = 177,
    HostName = 178,
    Badging = 160,
    AckDelay = 102, // its label has no id
    Beep1 = 109,
    Beep2 = 106,
    Beep3 = 108,
    Beep4 = 107,
    Archive = 146, // on a page without a tab
    Shared = 300,  // on pages 1 and 2
};

// The entries from HostLabel to Shared are handed to pages by build, except the label without an
// id, which stands directly before its edit and has to follow it. OK and Cancel come after EndTabs
// and belong to no page.
const ui::DialogResource prefsResource{
    7158,
    "Preferences",
    {
        {Tabs, ControlKind::TabControl},
        {HostLabel, ControlKind::Label, "Host Name:"},
        {HostName, ControlKind::Edit, "", ui::StyleNone, 40},
        {Badging, ControlKind::CheckBox, "Enable Badging"},
        {ui::IdNone, ControlKind::Label, "Auto-acknowledge after"},
        {AckDelay, ControlKind::Edit, "", ui::StyleNone, 5},
        {Beep1, ControlKind::CheckBox, "Urgent"},
        {Beep2, ControlKind::CheckBox, "High"},
        {Beep3, ControlKind::CheckBox, "Medium"},
        {Beep4, ControlKind::CheckBox, "Low"},
        {Archive, ControlKind::DropDownList},
        {Shared, ControlKind::CheckBox, "Shared"},
        {ui::IdNone, ControlKind::EndTabs},
        {ui::IdOk, ControlKind::DefaultButton, "OK"},
        {ui::IdCancel, ControlKind::PushButton, "Cancel"},
    }};

// Page 1 "General", page 2 "Events", page 3 without a tab, as the preferences dialog builds them.
class PrefsDialog : public ui::Dialog {
public:
    // The base class is initialised first, so the resource's controls exist when the sheet takes
    // over the id Tabs. The response is what turns a new selection into a page change; the sheet's
    // current index is already the new one when it runs.
    PrefsDialog() : ui::Dialog(nullptr, prefsResource), sheet(new TTabSheet(this, Tabs)) {
        respond(Tabs, ui::Notify::SelectionChanged, [this] { sheet->ShowPage(sheet->currentIndex()); });
    }
    // The switch for enabling is set before any page is filled, so it holds from the first
    // ShowPage on. firstTab is a tab index: 1 means "Events", whose page number is 2.
    void build(bool manageEnabling = true, int firstTab = 0) {
        sheet->SetManageEnabling(manageEnabling);
        // AddPage answers the index of the new tab, not the page number: pages 1 and 2 get tabs 0
        // and 1, and page 5, added with false, gets NoTab.
        EXPECT_EQ(sheet->AddPage("General", 1, true), 0);
        EXPECT_EQ(sheet->AddPage("Events", 2, true), 1);
        EXPECT_EQ(sheet->AddPage("Auto Archiving", 5, false), TTabSheet::NoTab);
        for (int id : {HostLabel, HostName, Badging, Shared})
            EXPECT_TRUE(sheet->AddControl(1, id, true, true));
        for (int id : {AckDelay, Beep1, Beep2, Beep3, Beep4, Shared})
            EXPECT_TRUE(sheet->AddControl(2, id, true, true));
        EXPECT_TRUE(sheet->AddControl(5, Archive, true, true));
        sheet->setCurrentIndex(firstTab);
        // Choosing an index that is already current need not announce a change, so the first page
        // is shown by an explicit call.
        sheet->ShowPage(firstTab);
    }
    // isHidden reads the control's own state and so works before the dialog is on screen, when
    // isVisible would be false for every control.
    bool shown(int id) const { return !control(id)->isHidden(); }
    bool enabled(int id) const { return control(id)->isEnabled(); }
    // Searches by text because control(id) cannot reach a label without an id. Gives nullptr when
    // no label has that text.
    QLabel *ackLabel() const {
        for (QLabel *l : findChildren<QLabel *>())
            if (l->text() == "Auto-acknowledge after")
                return l;
        return nullptr;
    }

    TTabSheet *sheet;
};

} // namespace

TEST(TabSheet, ShowingAPageShowsAndEnablesItsControlsOnly) {
    PrefsDialog d;
    d.build();
    EXPECT_EQ(d.control(Tabs), d.sheet);
    for (int id : {HostLabel, HostName, Badging})
        EXPECT_TRUE(d.shown(id) && d.enabled(id)) << id;
    for (int id : {AckDelay, Beep1, Beep4, Archive})
        EXPECT_TRUE(!d.shown(id) && !d.enabled(id)) << id;
    ASSERT_NE(d.ackLabel(), nullptr);
    EXPECT_TRUE(d.ackLabel()->isHidden()) << "a label without an id goes with its field";

    // The user picks the second tab: the dialog's response shows that page.
    d.show();
    // The pending show and layout events have to run first, or tabRect could give a place that is
    // not yet where the tab is drawn.
    QApplication::processEvents();
    QTest::mouseClick(d.sheet, Qt::LeftButton, {}, d.sheet->tabRect(1).center());
    EXPECT_EQ(d.sheet->currentIndex(), 1);
    EXPECT_TRUE(d.shown(Beep3) && d.enabled(Beep3));
    EXPECT_FALSE(d.ackLabel()->isHidden());
    EXPECT_TRUE(!d.shown(HostName) && !d.enabled(HostName));
    EXPECT_TRUE(!d.shown(Archive)) << "a page without a tab never shows";
}

TEST(TabSheet, StoredFlagsOutlastPageChanges) {
    PrefsDialog d;
    d.build();
    // Switched off on the shown page: hidden now and after coming back.
    EXPECT_TRUE(d.sheet->ShowControl(Badging, false));
    EXPECT_FALSE(d.shown(Badging));
    d.sheet->ShowPage(1);
    d.sheet->ShowPage(0);
    EXPECT_FALSE(d.shown(Badging));

    // Enabled on a page that is not shown: stays disabled until its page is.
    EXPECT_TRUE(d.sheet->EnableControl(Beep2, false));
    // The sheet stores the flag at once but leaves the widget alone, since tab 0 is selected and
    // Beep2 is on page 2. The stored value takes effect at ShowPage(1).
    EXPECT_TRUE(d.sheet->EnableControl(Beep2, true));
    EXPECT_FALSE(d.enabled(Beep2));
    d.sheet->setCurrentIndex(1);
    d.sheet->ShowPage(1);
    EXPECT_TRUE(d.enabled(Beep2));

    // A control the sheet does not know is refused by every page and changes nothing.
    EXPECT_TRUE(d.sheet->ShowControl(999, false)) << "the sheet answers true";
    // build added pages 1, 2 and 5, so page 4 is unknown even though HostName itself exists.
    EXPECT_FALSE(d.sheet->AddControl(4, HostName, true, true)) << "no page 4";
}

TEST(TabSheet, PageWithoutTabShowsOnlyThroughRefresh) {
    PrefsDialog d;
    d.build();
    d.sheet->ShowControl(Archive, true);
    d.sheet->EnableControl(Archive, true);
    EXPECT_TRUE(!d.shown(Archive) && !d.enabled(Archive));

    // RefreshPages goes by the stored flags and not by the selected tab, so the controls of all
    // three pages are up together until the next ShowPage.
    d.sheet->RefreshPages();
    for (int id : {Archive, HostName, Beep1})
        EXPECT_TRUE(d.shown(id) && d.enabled(id)) << "every page's visible controls: " << id;
    d.sheet->ShowPage(0);
    EXPECT_TRUE(!d.shown(Archive) && !d.shown(Beep1) && d.shown(HostName)) << "one page again";
}

// The labels a page change finds are those of the controls as they are then: a control that
// took another's place after the last change takes its label along at the next.
TEST(TabSheet, ALabelGoesWithTheControlThatTookItsFieldsPlace) {
    PrefsDialog d;
    d.build();
    // The new edit replaces the one made from the resource under the same id. The label must then
    // name it as its buddy, which is the link the steps below depend on.
    auto *delay = new QLineEdit;
    d.adoptControl(AckDelay, delay);
    ASSERT_EQ(d.ackLabel()->buddy(), delay);
    struct Step {
        const char *what;
        std::function<void()> run;
        bool shown;
    } steps[] = {
        {"its page shown", [&] { d.sheet->ShowPage(1); }, true},
        {"the other page shown", [&] { d.sheet->ShowPage(0); }, false},
        {"every page refreshed", [&] { d.sheet->RefreshPages(); }, true},
        {"its control alone hidden", [&] { d.sheet->SetControlVisible(AckDelay, false); }, false},
    };
    // The steps run in order, each on the state the one before it left. The expected values
    // alternate, so each step after the first has to change something to pass.
    for (const Step &step : steps) {
        step.run();
        EXPECT_EQ(!delay->isHidden(), step.shown) << step.what;
        EXPECT_EQ(!d.ackLabel()->isHidden(), step.shown) << step.what;
    }
}

// With tab 0 selected, page 1 would show Shared and page 2 would hide it; page 2 was added later
// and has the last word. ShowPage(1) turns that round.
TEST(TabSheet, ControlOnTwoPagesFollowsTheLaterPage) {
    PrefsDialog d;
    d.build();
    EXPECT_FALSE(d.shown(Shared)) << "page 2, added later, is not selected";
    d.sheet->ShowPage(1);
    EXPECT_TRUE(d.shown(Shared));
}

TEST(TabSheet, WithoutEnablingTheSheetOnlyShowsAndHides) {
    PrefsDialog d;
    d.build(false);
    // Beep1 is on the page not shown: hidden, yet still enabled, because ShowPage leaves enabling
    // alone here. For the same reason HostName stays disabled after the round trip below.
    EXPECT_TRUE(!d.shown(Beep1) && d.enabled(Beep1));
    d.sheet->EnableControl(HostName, false);
    EXPECT_FALSE(d.enabled(HostName)) << "EnableControl acts whatever the switch";
    d.sheet->ShowPage(1);
    d.sheet->ShowPage(0);
    EXPECT_FALSE(d.enabled(HostName));
}

namespace {
// Translates to dialog coordinates, so controls with different parents can be compared. QRect's
// bottom is top + height - 1: a control 20 high at 10 ends at 29, and one starting at 30 lies
// clear below it.
QRect placeIn(QWidget *dialog, QWidget *control) { return {control->mapTo(dialog, QPoint(0, 0)), control->size()}; }
} // namespace

TEST(TabSheet, SwitchingTabsKeepsTheDialogSize) {
    PrefsDialog d;
    d.build();
    d.show();
    QApplication::processEvents();
    const QSize general = d.size();
    EXPECT_LT(placeIn(&d, d.sheet).bottom(), placeIn(&d, d.control(HostName)).top()) << "tabs sit above the page";

    QTest::mouseClick(d.sheet, Qt::LeftButton, {}, d.sheet->tabRect(1).center());
    // A resize caused by the new page would come with the layout events, so they are run before
    // the size is compared.
    QApplication::processEvents();
    EXPECT_EQ(d.size(), general);
    EXPECT_TRUE(d.control(Beep4)->isVisible());
    EXPECT_TRUE(d.rect().contains(placeIn(&d, d.control(Beep4)))) << "the larger page fits the dialog";
    EXPECT_LT(placeIn(&d, d.control(Beep4)).bottom(), placeIn(&d, d.control(ui::IdOk)).top());
}

// The page area is measured on every tab whichever is shown first, and the page shown first
// shows its own controls only.
TEST(TabSheet, ADialogFirstShownOnALaterTabHasTheSameSize) {
    PrefsDialog onFirst, onSecond;
    onFirst.build();
    onSecond.build(true, 1);
    for (int id : {AckDelay, Beep1, Beep4, Shared})
        EXPECT_TRUE(onSecond.shown(id) && onSecond.enabled(id)) << id;
    for (int id : {HostLabel, HostName, Badging, Archive})
        EXPECT_TRUE(!onSecond.shown(id) && !onSecond.enabled(id)) << id;
    EXPECT_FALSE(onSecond.ackLabel()->isHidden());

    onFirst.show();
    onSecond.show();
    QApplication::processEvents();
    EXPECT_EQ(onSecond.size(), onFirst.size());
    // No ShowPage call follows: the dialog's response to the selection change must do the work.
    onSecond.sheet->setCurrentIndex(0);
    EXPECT_TRUE(onSecond.shown(HostName));
    EXPECT_FALSE(onSecond.shown(Beep4));
    // Polls for up to two seconds, as a late layout pass may still resize the dialog, and goes on
    // as soon as the sizes agree.
    EXPECT_TRUE(QTest::qWaitFor([&] { return onSecond.size() == onFirst.size(); }, 2000))
        << "the smaller first page keeps the size the larger one needed";
}
