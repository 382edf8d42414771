#include "client/shell/zandrel_frame.h"

#include "client/shell/zandrel_window.h"
#include "common/names.h"
#include "custlib/program_window.h"
#include "platform/ini/ini.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

namespace orvessa {

namespace {

constexpr const char *StationHelpProperty = "BravocHelp";

// Commands from other programs run as menu commands; other messages go to the client window.
std::int64_t deliverToClient(ZandrelFrame *frame, const ipc::WindowMessage &m) {
    if (m.number == ui::MsgCommand)
        return frame->command(static_cast<int>(m.wParam & 0xFFFF)) ? 1 : 0;
    return ui::sendMessage(frame->Client(), m.number, m.wParam, m.lParam);
}

} // namespace

ZandrelFrame::ZandrelFrame(ZandrelWindow *client)
    : TAccessFrame(ProgramTable[PT_TitleClient], client, StationHelpProperty) {
    statusBar()->hide(); // the station shows no hints
}

ZandrelWindow *ZandrelFrame::Client() const { return qobject_cast<ZandrelWindow *>(clientWindow()); }

void ZandrelFrame::setupWindow() {
    TAccessFrame::setupWindow();
    ProgramWindow *registration = RegisterProgramWindow(ProgramTable[PT_ClassClient]);
    registration->setMessageHandler([this](const ipc::WindowMessage &m) { return deliverToClient(this, m); });
}

// Qt measures a frame without its border and caption: what remains of the limits is the
// menu and the room for the bars and the list.
void ZandrelFrame::EvGetMinMaxInfo(MinMaxInfo &info) {
    const int menu = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->size() : QSize(1024, 768);
    info.minTrackSize = QSize(MinTrackWidth, menu + MinTrackHeight);
    info.maxSize = QSize(area.width(), area.height() + menu + MaxExtraHeight);
    info.maxTrackSize = info.maxSize;
}

// The geometry goes to the INI section and to the operator's options, a height out of range
// as 326; the base's own save would write it unchecked, so only its hook is removed.
QRect ZandrelFrame::OuterRect() const {
    if (!isMinimized() && !isMaximized())
        return frameGeometry();
    const QRect border = frameGeometry(), client = geometry();
    return normalGeometry().adjusted(border.left() - client.left(), border.top() - client.top(),
                                     border.right() - client.right(), border.bottom() - client.bottom());
}

void ZandrelFrame::SetOuterRect(const QRect &outer) {
    const QRect border = frameGeometry(), client = geometry();
    setGeometry(outer.adjusted(client.left() - border.left(), client.top() - border.top(),
                               client.right() - border.right(), client.bottom() - border.bottom()));
}

void ZandrelFrame::cleanupWindow() {
    const QRect normal = OuterRect();
    int h = normal.height();
    if (h < LowestStoredHeight || h > HighestStoredHeight)
        h = LowestStoredHeight;
    const int values[4] = {normal.x(), normal.y(), normal.width(), h};
    for (int i = 0; i < 4; ++i)
        ini::writeProfileString(Title(), IniVocabulary[IV_X + i], std::to_string(values[i]));
    WriteFrameGeometry(values[0], values[1], values[2], values[3]);
    RemoveHelpHook();
}

} // namespace orvessa
