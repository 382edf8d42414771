/*
 * Starts the program: the single-instance locks are tried first, and the application object comes
 * up and runs only when no conflicting program holds one. Its main window is a fixed-size frame
 * with the dialog as client, and closing the dialog closes the frame.
 */
#include "utilities/vosker/voskery_app.h"

#include "common/names.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ui/frame.h"
#include "platform/ui/message_box.h"
#include "utilities/vosker/voskery_dialog.h"

#include <QApplication>
#include <QLayout>
#include <cstdio>

using namespace orvessa;

VoskeryApp::VoskeryApp(int &argc, char **argv) : Application(argc, argv, Name) {}

void VoskeryApp::initMainWindow() {
    auto *client = new TVoskery32;
    auto *frame = new ui::FrameWindow(nullptr, Name, client);
    // No maximize box and no sizing border: the frame is as big as the dialog.
    frame->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
    frame->layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The dialog sits inside the frame, so whichever result it closes with, the frame has to
    // follow.
    QObject::connect(client, &ui::Dialog::closedWith, frame, [frame](int) { frame->close(); });
    frame->create();
    setMainWindow(frame);
}

namespace {

// True when another program holds name; otherwise this program holds it from now on.
bool IsAnotherInstanceRunning(ipc::InstanceLock &lock, const char *name) {
    // A lock that fails for another reason is logged and counts as not held elsewhere, so startup
    // goes on.
    const auto result = lock.acquire(name);
    if (result == ipc::InstanceLock::Result::Failed)
        std::fprintf(stderr, "vosker: the lock \"%s\" cannot be taken: %s\n", name, lock.lastError().text.c_str());
    return result == ipc::InstanceLock::Result::HeldElsewhere;
}

} // namespace

int RunTableUtility(int argc, char **argv) {
    QApplication qt(argc, argv); // the boxes below need it
    // Declared before app, so the locks outlive it and last until this function returns.
    ipc::InstanceLock convert, commander, own;
    if (IsAnotherInstanceRunning(convert, ProgramTable[PT_SemConvert]) ||
        IsAnotherInstanceRunning(commander, ProgramTable[PT_SemCommander])) {
        ui::messageBox(nullptr, "Convert or Access running", "Cannot Start", ui::BoxOk);
        return 0;
    }
    if (IsAnotherInstanceRunning(own, ProgramTable[PT_SemTableUtility]))
        return 0;
    VoskeryApp app(argc, argv);
    app.closeOnTerminationSignals();
    return app.run();
}
