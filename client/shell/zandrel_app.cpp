/*
 * Assembles the monitoring client's main window and runs its loop. InitMainWindow gets the client
 * window from MakeClientWindow, which a derived station can override, wraps it in a frame and
 * registers both; RunUntilClosed reaches the client again through that frame.
 */
#include "client/shell/zandrel_app.h"

#include "client/shell/client_ids.h"
#include "client/shell/client_menus.h"
#include "client/shell/zandrel_frame.h"
#include "client/shell/zandrel_window.h"
#include "common/names.h"
#include "platform/ui/bitmaps.h"

#include <QIcon>

namespace orvessa {

ZandrelApp::ZandrelApp(int &argc, char **argv)
    : DDEApplication(ProgramTable[PT_TitleClient]), ui::Application(argc, argv, ProgramTable[PT_TitleClient]) {}

ZandrelWindow *ZandrelApp::MakeClientWindow() { return new ZandrelWindow; }

void ZandrelApp::InitMainWindow() {
    ZandrelWindow *window = MakeClientWindow();
    auto *frame = new ZandrelFrame(window);
    frame->setMenu(client::StartMenu());
    frame->setWindowIcon(QIcon(ui::loadBitmap(client::ZandrelIconName)));
    frame->insertToolBar(client::TopBarGadgets(), 20, ui::DecoratedFrame::BarEdge::Top, client::TopBarSpacing);
    frame->insertToolBar(client::BottomBarGadgets(), 20, ui::DecoratedFrame::BarEdge::Bottom,
                         client::BottomBarSpacing);
    // Not the same call as the next despite the name: this one takes the client window, the other
    // the frame that Frame() reads back from mainWindow().
    SetMainWindow(window);
    setMainWindow(frame);
}

ZandrelFrame *ZandrelApp::Frame() const { return qobject_cast<ZandrelFrame *>(mainWindow()); }

int ZandrelApp::RunUntilClosed() {
    closeOnTerminationSignals([this] {
        // Looked up when the signal comes, as there may be no frame then.
        if (ZandrelFrame *frame = Frame(); frame && frame->Client())
            frame->Client()->CloseWithoutQuestions();
    });
    return run();
}

} // namespace orvessa
