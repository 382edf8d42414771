/*
 * Puts the restore dialog in a frame window and runs it as an application. When the dialog reports
 * that it has closed, the frame closes too, and before closing the frame asks the dialog whether a
 * restore is still running.
 */
#include "utilities/pellor/restore_app.h"

#include "platform/ui/bitmaps.h"
#include "utilities/pellor/restore_window.h"

#include <QIcon>
#include <QLayout>

using namespace orvessa;

RestoreFrame::RestoreFrame(const std::string &title, RestoreWindow *client)
    : ui::FrameWindow(nullptr, title, client), client_(client) {
    // No maximize box and no sizing border: the frame keeps its client's size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowIcon(QIcon(ui::loadBitmap("Restore")));
    QObject::connect(client, &ui::Dialog::closedWith, this, [this](int) { close(); });
}

// The running restore is tested first, so the base class's own check is not reached until the
// restore has ended.
bool RestoreFrame::canClose() { return !client_->IsRestoring() && ui::FrameWindow::canClose(); }

RestoreApp::RestoreApp(int &argc, char **argv) : Application(argc, argv, Name) {}

void RestoreApp::initMainWindow() {
    auto *frame = new RestoreFrame(Name, new RestoreWindow);
    frame->create();
    setMainWindow(frame);
}

int RunRestoreProgram(int argc, char **argv) {
    RestoreApp app(argc, argv);
    app.closeOnTerminationSignals(); // a restore running ends first
    return app.run();
}
