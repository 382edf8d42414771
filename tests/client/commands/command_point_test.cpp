// The input and output point command dialogs: the points of their own kind, the state named
// with the point's own names, and the commands read off the I/O server's mailslot.
#include "client/commands/command_point_dialogs.h"
#include "client/commands/command_resources.h"
#include "tests/client/commands/command_fixture.h"

namespace orvessa::test {
namespace {

using namespace client;
using Commands = std::vector<std::string>;

// One APM holds two inputs and two outputs, so a dialog that listed the wrong kind would show at
// once. The states differ too: 1 reads as closed and 2 as open.
class PointDialogs : public CommandDialogTest {
protected:
    PointDialogs() {
        addNetwork("Plant");
        addApm("Plant", "APM1");
        // This APM has no points on purpose, for the test of an empty list.
        addApm("Plant", "Empty");
        addNamedPoint<pxInputPoint, pxInputPointRecord>("Plant", "APM1", "Tamper", 1, "Tampered", "Sealed");
        addNamedPoint<pxInputPoint, pxInputPointRecord>("Plant", "APM1", "Motion", 2, "Movement", "Still");
        addNamedPoint<pxOutputPoint, pxOutputPointRecord>("Plant", "APM1", "Siren", 2, "Sounding", "Quiet");
        // Lamp has neither an open nor a closed name, so the dialog must fall back to its default
        // labels.
        addNamedPoint<pxOutputPoint, pxOutputPointRecord>("Plant", "APM1", "Lamp", 1, "", "");
    }

    template <typename D> D &open() {
        auto *d = new D(nullptr, link());
        // The member owns the dialog as its base class, while the caller gets the derived type
        // back. Ownership is taken before create, so the helpers can use the dialog as soon as
        // this returns.
        dialog.reset(d);
        d->create();
        return *d;
    }
    void choosePoint(const std::string &name) {
        auto *list = dialog->control<ui::ListBox>(PointListId);
        const int index = list->FindExactString(QString::fromStdString(name));
        ASSERT_GE(index, 0) << name;
        list->setCurrentIndex(list->Lines().index(index)); // as a click selects it
    }
    std::vector<std::string> listed() {
        auto *list = dialog->control<ui::ListBox>(PointListId);
        std::vector<std::string> names;
        for (int i = 0; i < list->GetCount(); ++i)
            names.push_back(list->GetString(i).toStdString());
        return names;
    }

    // A member of the derived fixture is destroyed before those of the base, so the dialog goes
    // before the dispatch, user and mask its link uses.
    std::unique_ptr<CommandDialog> dialog;
};

TEST_F(PointDialogs, AnInputPointShowsItsOwnNameForItsStateAndOnlyShunts) {
    open<CommandInputPointDialog>();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Command Input Point");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Motion", "Tamper"})) << "inputs only, sorted";
    // Nothing has been chosen yet: Motion is first in sort order, so the dialog selects it on
    // opening.
    EXPECT_EQ(text(*dialog, PointStatusId), "Movement") << "Motion, open";
    choosePoint("Tamper");
    EXPECT_EQ(text(*dialog, PointStatusId), "Sealed");
    // The row is changed behind the open dialog, as the server would do, and UpdateState has to
    // read it again. State 12 has a fixed text; 0 and 3 match no known state and both read
    // "Unknown", not one of the point's names.
    for (const auto &[state, status] : std::vector<std::pair<int, std::string>>{{12, "Failed"}, {0, "Unknown"}, {3, "Unknown"}}) {
        setPoint("Plant", "APM1", "Tamper", state);
        dialog->UpdateState();
        EXPECT_EQ(text(*dialog, PointStatusId), status) << "state " << state;
    }
    for (int id : {ToggleButtonId, PrimaryButtonId, ReaderLockButtonId})
        EXPECT_TRUE(dialog->control(id)->isHidden()) << id;
    EXPECT_TRUE(enabled(*dialog, ShuntButtonId));
    press(*dialog, ShuntButtonId);
    // A single point is addressed as network@APM@point, without the group(...) wrapping of the
    // group commands.
    EXPECT_EQ(takeSent(1), Commands{"[disarm(Plant@APM1@Tamper`1`<now>`0`0`OP1`)]"});
}

TEST_F(PointDialogs, AnOutputPointsToggleNamesTheCommandItSends) {
    struct Row {
        int state;
        const char *status, *caption, *verb;
    };
    // Siren is named "Sounding" (open) and "Quiet" (closed).
    const Row rows[] = {{2, "Sounding", "Quiet", "latchoff"},  {10, "Sounding", "Quiet", "latchoff"},
                        {1, "Quiet", "Sounding", "latchon"},   {11, "Quiet", "Sounding", "latchon"},
                        {7, "Pulsing", "Quiet", "latchoff"},   {12, "Failed", "Quiet", "latchoff"},
                        {0, "Unknown", "Quiet", "latchoff"}};
    open<CommandOutputPointDialog>();
    choosePoint("Siren");
    for (const Row &r : rows) {
        setPoint("Plant", "APM1", "Siren", r.state);
        dialog->UpdateState();
        EXPECT_EQ(text(*dialog, PointStatusId), r.status) << "state " << r.state;
        EXPECT_EQ(text(*dialog, ToggleButtonId), r.caption) << "state " << r.state;
        press(*dialog, ToggleButtonId);
        EXPECT_EQ(takeSent(1, 0), Commands{std::string("[") + r.verb + "(Plant@APM1@Siren`1`<now>`0`0`OP1`)]"})
            << "state " << r.state;
        // Choosing Siren while it is already current would change nothing, so the selection goes
        // by way of Lamp.
        choosePoint("Lamp");
        choosePoint("Siren"); // a new choice frees the next press
    }
}

TEST_F(PointDialogs, AnOutputWithoutNamesShowsTheDefaultLabelsNotThoseOfThePointBefore) {
    open<CommandOutputPointDialog>();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Lamp", "Siren"}));
    choosePoint("Siren");
    // Siren's own name has to be on the button first, or the check on Lamp could not show that it
    // was replaced.
    EXPECT_EQ(text(*dialog, ToggleButtonId), "Quiet");
    choosePoint("Lamp");
    // Lamp is in state 1, closed, so the status takes the default close label, ampersand included,
    // and the toggle offers the opposite.
    EXPECT_EQ(text(*dialog, PointStatusId), "&Close");
    EXPECT_EQ(text(*dialog, ToggleButtonId), "&Open");
    EXPECT_TRUE(dialog->control(ShuntButtonId)->isHidden());
    press(*dialog, PrimaryButtonId);
    EXPECT_EQ(takeSent(1), Commands{"[pulse(Plant@APM1@Lamp`1`<now>`0`0`OP1`)]"});
}

TEST_F(PointDialogs, AnApmWithoutPointsLeavesEverythingEmptyAndOff) {
    // Written before the dialog opens, which is when the choice is restored. "emp" finds "Empty",
    // so the match takes a beginning of the name and ignores case.
    ini::writeProfileString("Commander Prefs", "EvCommand APM", "emp");
    open<CommandOutputPointDialog>();
    EXPECT_EQ(dialog->control<ui::ComboBox>(ApmListId)->GetSelString().toStdString(), "Empty") << "remembered";
    EXPECT_EQ(listed(), std::vector<std::string>{});
    EXPECT_EQ(text(*dialog, PointStatusId), "");
    EXPECT_EQ(text(*dialog, NetworkStatusId), "");
    for (int id : {PrimaryButtonId, ToggleButtonId, ScheduleButtonId})
        EXPECT_FALSE(enabled(*dialog, id)) << id;
}

TEST_F(PointDialogs, WithoutTheActionRightADoubleClickOpensNoSchedule) {
    mask = 0x4;
    open<CommandInputPointDialog>();
    // The driver only cancels, so the schedule dialog closes again whenever it is let open. It
    // stays queued through the refused double click and is used up by the permitted one.
    ui::queueDialogDriver([](ui::Dialog &d) { d.closeWindow(ui::IdCancel); });
    auto *list = dialog->control<ui::ListBox>(PointListId);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->Lines().index(0)).center());
    EXPECT_EQ(ui::pendingDialogDrivers(), 1u) << "no dialog ran";
    EXPECT_FALSE(enabled(*dialog, ShuntButtonId));

    // The dialog stays open: the right is asked for through the link at the double click, so the
    // new mask counts at once. The same click now working also shows that the first was refused
    // for the right and did not simply miss the line.
    mask = 0x1FFFF;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->Lines().index(0)).center());
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "with the right, the schedule opens";
}

} // namespace
} // namespace orvessa::test
