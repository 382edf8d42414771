// The station's Command menu opens the door, point and group dialogs, one command dialog at a
// time, and the preview of the I/O server's queue.
#include "client/commands/command_door_dialog.h"
#include "client/commands/command_group_dialogs.h"
#include "client/commands/command_point_dialogs.h"
#include "client/commands/preview_dialog.h"
#include "platform/ui/list_controls.h"
#include "tests/client/shell/station_fixture.h"

#include <QPointer>

namespace orvessa::test {
namespace {

using namespace client;

// Returns the first visible top-level widget that is a D, or null. The visibility test passes over
// dialogs that are closed but not yet deleted, which Qt still lists.
template <typename D> D *openDialog() {
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<D *>(top); d && d->isVisible())
            return d;
    return nullptr;
}

class StationCommands : public StationTest {};

TEST_F(StationCommands, TheCommandMenuOpensOneCommandDialogAtATimeOverTheStation) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    w.command(CmDoorId);
    // The QPointer becomes null when the dialog is deleted, so the test can tell a deleted dialog
    // from one merely hidden.
    QPointer<CommandAccessPointDialog> door = openDialog<CommandAccessPointDialog>();
    ASSERT_TRUE(door);
    EXPECT_FALSE(door->isModal()) << "the operator keeps working in the main window";
    EXPECT_EQ(door->parentWidget(), &w);
    // The named semaphore is the guard: it is present while a command dialog is open, and the menu
    // entries for further ones are then refused.
    EXPECT_TRUE(IsNamedSemaphorePresent("CommandDialog"));

    // Both kinds of refusal are tried, another dialog type and the same one again. The second must
    // leave the first door dialog in place, not replace it.
    w.command(CmOutputPointsId);
    w.command(CmDoorId);
    EXPECT_EQ(openDialog<CommandOutputPointDialog>(), nullptr) << "refused without a word";
    EXPECT_EQ(openDialog<CommandAccessPointDialog>(), door.data());

    door->closeWindow(ui::IdCancel);
    // A closed dialog is deleted by a posted event, which need not run by itself while the test
    // function is still going. Sending it here makes the deletion happen before the checks and
    // before the next command.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(door.isNull());
    EXPECT_FALSE(IsNamedSemaphorePresent("CommandDialog"));
    w.command(CmInputPointsId);
    QPointer<CommandInputPointDialog> input = openDialog<CommandInputPointDialog>();
    ASSERT_TRUE(input);
    input->closeWindow(ui::IdOk);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.command(CmOutputPointsId);
    EXPECT_NE(openDialog<CommandOutputPointDialog>(), nullptr);
}

TEST_F(StationCommands, TheGroupEntriesOpenTheirGroupDialogsUnderTheSameGuard) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    w.command(CmDoorGroupsId);
    QPointer<CommandAccessPointGroupDialog> doors = openDialog<CommandAccessPointGroupDialog>();
    ASSERT_TRUE(doors);
    EXPECT_FALSE(doors->isModal());
    EXPECT_EQ(doors->parentWidget(), &w);
    EXPECT_TRUE(IsNamedSemaphorePresent("CommandDialog"));
    w.command(CmDoorId);
    w.command(CmOutputGroupsId);
    EXPECT_EQ(openDialog<CommandAccessPointDialog>(), nullptr);
    EXPECT_EQ(openDialog<CommandOutputPointGroupDialog>(), nullptr);

    doors->closeWindow(ui::IdCancel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(doors.isNull());
    EXPECT_FALSE(IsNamedSemaphorePresent("CommandDialog"));
    // Each round must end with its dialog deleted, or the guard could refuse the next command and
    // openDialog would give null.
    for (int command : {CmInputGroupsId, CmOutputGroupsId}) {
        w.command(command);
        // The two arms have different pointer types, so one is cast to the common base for the
        // other to convert to.
        ui::Dialog *d = command == CmInputGroupsId
                            ? static_cast<ui::Dialog *>(openDialog<CommandInputPointGroupDialog>())
                            : openDialog<CommandOutputPointGroupDialog>();
        ASSERT_TRUE(d) << command;
        d->closeWindow(ui::IdOk);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(StationCommands, PreviewShowsTheQueueModally) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    {
        pxSchedulerRecord row;
        // The month counts from zero: 9, 30, 11, 18, 2026 is 09:30 on December 18, shown as "09:30
        // 12/18/26". Command code 8199 is shown as "[GROUP->Pulse]" and the address follows
        // "To->".
        row.SetText("Execute Time", std::to_string(timedate(9, 30, 11, 18, 2026).GetSeconds()));
        row.SetText("Command Code", "8199");
        row.SetText("Address", "GroupA");
        ASSERT_TRUE(pxScheduler().Insert(row));
    }
    std::vector<std::string> shown;
    // The driver is queued before the command because the modal dialog keeps w.command from
    // returning until it is closed. It copies the list into shown, as the controls cannot be
    // relied on afterwards.
    ui::queueDialogDriver([&](ui::Dialog &d) { // a modal run
        auto *list = d.control<ui::ListBox>(QueuedListId);
        for (int i = 0; list && i < list->GetCount(); ++i)
            shown.push_back(list->GetString(i).toStdString());
        d.closeWindow(ui::IdOk);
    });
    w.command(CmPreviewId);
    // Nothing left in the queue means the preview really opened and used the driver.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_EQ(shown, std::vector<std::string>{"09:30 12/18/26  [GROUP->Pulse] To->GroupA"});
}

} // namespace
} // namespace orvessa::test
