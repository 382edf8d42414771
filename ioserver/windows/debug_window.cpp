/*
 * Shows a port's traffic in a text edit and drops the oldest text once the configured limit is
 * passed. Toggle builds the edit and its frame, registers the edit with the port and lets Attach
 * place it. Window and port point at each other, and either may go first: CanClose undoes the link
 * when the window closes, PortClosing when the port does. The port's name is copied at
 * construction, so the position can still be stored once the port is gone.
 */
#include "ioserver/windows/debug_window.h"

#include "ioserver/lines/port.h"
#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "platform/ui/frame.h"

#include <QCloseEvent>
#include <QTextCursor>

namespace orvessa {

IODebugWindow *IODebugWindow::Toggle(IOPort *port, QWidget *parent) {
    if (!port)
        return nullptr;
    if (auto *open = dynamic_cast<IODebugWindow *>(port->trafficWindow())) {
        open->window()->close();
        return nullptr;
    }
    auto *window = new IODebugWindow(nullptr, port);
    auto *frame = new ui::FrameWindow(parent, "Display Window", window);
    frame->setWindowFlag(Qt::Window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    port->setTrafficWindow(window);
    // Attach works on window(), so it must come after the frame has taken in the edit, and before
    // show() so that the frame appears in its stored place.
    window->Attach();
    frame->show();
    return window;
}

IODebugWindow::IODebugWindow(QWidget *parent, IOPort *port)
    : QPlainTextEdit(parent), port_(port), portName_(port ? port->portName() : std::string()),
      settings_(TrafficSettings::Read()) {
    // Every append and cut would stay on the undo stack for as long as the window is open.
    setUndoRedoEnabled(false);
}

IODebugWindow::~IODebugWindow() {
    // Does nothing after CanClose, which has cleared port_. The comparison keeps a display
    // registered since then from being removed.
    if (port_ && port_->trafficWindow() == this)
        port_->setTrafficWindow(nullptr);
}

void IODebugWindow::Attach() {
    const TrafficPosition position = TrafficPosition::Read(portName_);
    window()->setGeometry(position.x, position.y, position.w, position.h);
    const QString caption = QString::fromStdString("Port Traffic - " + portName_);
    window()->setWindowTitle(caption);
    insertPlainText(caption + "\n\n");
    saveFlag_ = TrafficSaveFlag(portName_);
}

void IODebugWindow::AppendTraffic(int lineFlag, std::string_view text) {
    const std::string rendered = RenderTraffic(text, lineFlag, settings_.showHidden);
    if (rendered.empty())
        return;
    QTextCursor cursor(document());
    if (const std::size_t cut = TrafficCutLength(heldCharacters(), settings_.textLimit, rendered.size())) {
        // The save must come before the cut, while the text about to be dropped is still in the
        // document.
        if (saveFlag_)
            saveText();
        // Anchoring at 0 and moving on by the cut length selects exactly the oldest characters.
        cursor.setPosition(0);
        cursor.setPosition(static_cast<int>(cut), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.movePosition(QTextCursor::End);
    // Latin-1 makes one character of each byte, so the byte count given to TrafficCutLength
    // matches the characters counted in the document.
    cursor.insertText(QString::fromLatin1(rendered.data(), static_cast<qsizetype>(rendered.size())));
    moveCursor(QTextCursor::End);
}

void IODebugWindow::closeEvent(QCloseEvent *event) {
    // The frame closes its client first; this is where the window lets go of its port.
    CanClose();
    event->accept();
}

void IODebugWindow::PortClosing() {
    // Cleared before the close, so that CanClose, which runs during it, no longer calls into the
    // port.
    port_ = nullptr;
    window()->close();
}

bool IODebugWindow::CanClose() {
    // geometry() leaves out the window's border, as setGeometry() in Attach does, so the window
    // doesn't creep with each opening.
    const QRect frame = window()->geometry();
    TrafficPosition position;
    position.x = frame.x();
    position.y = frame.y();
    position.h = frame.height();
    position.w = frame.width();
    position.Write(portName_);
    if (port_ && port_->trafficWindow() == this)
        port_->setTrafficWindow(nullptr);
    port_ = nullptr;
    return true;
}

std::filesystem::path IODebugWindow::savePath() const {
    return paths::siteRoot() / (portName_ + " Traffic.txt");
}

std::size_t IODebugWindow::heldCharacters() const {
    // The document counts one closing paragraph mark beyond its text.
    return static_cast<std::size_t>(document()->characterCount() - 1);
}

void IODebugWindow::saveText() const {
    // Writes the whole text held, not just the part about to be cut. A failed save is only logged,
    // and the cut goes ahead all the same.
    const QByteArray text = toPlainText().toLatin1();
    if (!filemodes::replaceFile(savePath(), text.toStdString(), ini::siteAccess()))
        qWarning("traffic window: cannot save to %s", savePath().c_str());
}

} // namespace orvessa
