// The station's Command menu opens the door and point dialogs, one command dialog at a time.
#include "client/command_door_dialog.h"
#include "client/command_point_dialogs.h"
#include "tests/client/station_fixture.h"

#include <QPointer>

namespace orvessa::test {
namespace {

using namespace client;

// Finds an open dialog by type among the top-level widgets. Hidden ones are passed over, and null
// means that none is showing.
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
    // A QPointer turns null when its dialog is destroyed, so deletion can be checked later without
    // touching a dead object.
    QPointer<CommandAccessPointDialog> door = openDialog<CommandAccessPointDialog>();
    ASSERT_TRUE(door);
    EXPECT_FALSE(door->isModal()) << "the operator keeps working in the main window";
    EXPECT_EQ(door->parentWidget(), &w);
    EXPECT_TRUE(IsNamedSemaphorePresent("CommandDialog"));

    // The semaphore held by the door dialog blocks this command and also a second door dialog.
    w.command(CmOutputPointsId);
    w.command(CmDoorId);
    EXPECT_EQ(openDialog<CommandOutputPointDialog>(), nullptr) << "refused without a word";
    EXPECT_EQ(openDialog<CommandAccessPointDialog>(), door.data());

    door->closeWindow(ui::IdCancel);
    // Closing merely schedules the deletion. The test does not return to the main loop, so the
    // pending deletes are run by hand before the semaphore is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(door.isNull());
    EXPECT_FALSE(IsNamedSemaphorePresent("CommandDialog"));
    w.command(CmInputPointsId);
    QPointer<CommandInputPointDialog> input = openDialog<CommandInputPointDialog>();
    ASSERT_TRUE(input);
    // Leaving through OK must free the place for the next dialog just as Cancel did.
    input->closeWindow(ui::IdOk);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.command(CmOutputPointsId);
    EXPECT_NE(openDialog<CommandOutputPointDialog>(), nullptr);
}

} // namespace
} // namespace orvessa::test
