/*
 * Checks the guard that keeps a second command dialog from opening while one is up, in the same
 * program or in another. The dialog holds the name "CommandDialog" from construction to close, and
 * the opening functions return null while that name is taken. One test opens, closes and reopens a
 * dialog in this process; another forks a child that holds the name, with two pipes keeping the
 * processes in step.
 */
#include "custlib/command_guard.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ui/dialog.h"
#include "tests/custlib/kit_fixture.h"

#include <QApplication>
#include <QPointer>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;

namespace {

// A command dialog as the stations' command dialogs hold the guard: from when it is made
// until it closes.
class DoorCommandDialog : public ui::Dialog {
public:
    explicit DoorCommandDialog(QWidget *parent)
        : ui::Dialog(parent, ui::DialogResource{9001, "Door Command", {{ui::IdCancel, ui::ControlKind::PushButton, "Close"}}}) {}

protected:
    // The closed object lives on until its deferred delete runs, so the name is given up here
    // instead of with the object.
    void cleanupWindow() override { hold_.Release(); }

private:
    CommandDialogHold hold_;
};

ui::Dialog *makeDoorDialog(QWidget *parent) { return new DoorCommandDialog(parent); }

// With no event loop running, the delete posted by closing stays queued until it is sent from
// here.
void deliverDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class CommandGuard : public test::KitTest {};

TEST_F(CommandGuard, OneCommandDialogAtATime) {
    QWidget mainWindow;
    EXPECT_FALSE(IsNamedSemaphorePresent("CommandDialog"));

    QPointer<ui::Dialog> first = CmDoorCommand(&mainWindow, makeDoorDialog);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->parentWidget(), &mainWindow);
    EXPECT_TRUE(IsNamedSemaphorePresent("CommandDialog"));
    EXPECT_EQ(CmDoorCommand(&mainWindow, makeDoorDialog), nullptr);
    EXPECT_EQ(OpenCommandDialog(&mainWindow, makeDoorDialog), nullptr) << "every command dialog is guarded";

    first->closeWindow(ui::IdCancel);
    deliverDeletes();
    EXPECT_TRUE(first.isNull()) << "a closed command dialog frees itself";
    EXPECT_FALSE(IsNamedSemaphorePresent("CommandDialog"));
    QPointer<ui::Dialog> second = CmDoorCommand(&mainWindow, makeDoorDialog);
    ASSERT_TRUE(second);
    second->closeWindow(ui::IdCancel);
    deliverDeletes();
}

TEST_F(CommandGuard, ACommandDialogOfAnotherProgramBlocksToo) {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ipc::InstanceLock lock;
        const char state = lock.acquire("CommandDialog") == ipc::InstanceLock::Result::Acquired ? 'y' : 'n';
        (void)!write(ready[1], &state, 1);
        // Blocks with the lock still held until the parent has made its attempt and writes a byte.
        char byte;
        (void)!read(release[0], &byte, 1);
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'y');

    QWidget mainWindow;
    EXPECT_EQ(CmDoorCommand(&mainWindow, makeDoorDialog), nullptr);
    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    // The child leaves through _exit, which runs no destructors, so the lock goes with its
    // process. Waiting for that end keeps the next attempt from coming too early.
    waitpid(child, &status, 0);
    QPointer<ui::Dialog> dialog = CmDoorCommand(&mainWindow, makeDoorDialog);
    EXPECT_TRUE(dialog) << "the other program's dialog is gone";
    if (dialog)
        dialog->closeWindow(ui::IdCancel);
    deliverDeletes();
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

TEST(CommandGuardPrivilege, DoorCommandNeedsBitTwo) {
    // Bit two has the value 4: 12 is 8 + 4 and enables the command, 3 is 1 + 2 and does not.
    const std::pair<unsigned, bool> masks[] = {{0, false}, {4, true}, {3, false}, {12, true}, {0xFFFFFFFB, false}};
    for (const auto &[mask, enabled] : masks)
        EXPECT_EQ(CeDoorCommand(mask), enabled) << mask;
}
