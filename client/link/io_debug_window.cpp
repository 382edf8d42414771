#include "client/link/io_debug_window.h"

#include "common/names.h"
#include "common/traffic_render.h"
#include "platform/ini/ini.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"

#include <QTextCursor>
#include <algorithm>

namespace orvessa::client {

namespace {

constexpr int CmCopy = 1, CmSelectAll = 2, CmClearAll = 3;

// What one text may take of the window: its newest characters, when it is longer than the
// window may hold.
std::string_view newestPart(std::string_view text) {
    return text.size() > IODebugWindow::kTextLimit ? text.substr(text.size() - IODebugWindow::kTextLimit) : text;
}

} // namespace

IODebugWindow::IODebugWindow(QWidget *parent)
    : QPlainTextEdit(parent), showHidden_(ini::profileInt(IniVocabulary[IV_Network], "Show Hidden", 0) != 0) {
    setUndoRedoEnabled(false); // every append and cut would stay on the undo stack
}

std::size_t IODebugWindow::HeldCharacters() const {
    // The document counts one closing paragraph mark beyond its text.
    return static_cast<std::size_t>(document()->characterCount() - 1);
}

void IODebugWindow::AppendTraffic(int flag, std::string_view text) {
    const std::string rendered(newestPart(RenderTraffic(text, flag != 0, showHidden_)));
    if (rendered.empty())
        return;
    const std::size_t held = HeldCharacters();
    if (held > kHeldLimit) {
        const std::size_t cut = std::min(held, rendered.size() > kCut ? rendered.size() + kLongTextMargin : kCut);
        QTextCursor oldest(document());
        oldest.setPosition(static_cast<int>(cut), QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
    // A cursor of its own: the operator's selection, if any, is left as it is (and moves with
    // its text), a caret at the end follows the new text.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromLatin1(rendered.data(), static_cast<qsizetype>(rendered.size())));
    if (!textCursor().hasSelection())
        ensureCursorVisible();
}

void IODebugWindow::SetTrafficCaption(const std::string &text) {
    const QString caption = QString::fromStdString("Port Traffic - " + text);
    window()->setWindowTitle(caption);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(caption);
}

bool IODebugWindow::event(QEvent *event) {
    if (event->type() != ui::MessageEvent::eventType())
        return QPlainTextEdit::event(event);
    auto *message = static_cast<ui::MessageEvent *>(event);
    const auto *text = reinterpret_cast<const char *>(message->lParam());
    if (message->number() == MsgAppendTraffic && text)
        AppendTraffic(static_cast<int>(message->wParam()), text);
    else if (message->number() == MsgTrafficCaption && text)
        SetTrafficCaption(text);
    else if (message->number() == ui::MsgCommand && (message->wParam() & 0xFFFF) == CmExit)
        window()->close();
    return true;
}

IODebugWindow *OpenTrafficWindow(QWidget *owner, const std::string &caption, const QRect &place) {
    auto *traffic = new IODebugWindow;
    auto *frame = new ui::FrameWindow(owner, caption, traffic);
    frame->setWindowFlag(Qt::Window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setMenu({
        {0, "&File", {{IODebugWindow::CmExit, "E&xit"}}},
        {0, "&Edit", {{CmCopy, "&Copy"}, {CmSelectAll, "Select &All"}, {0, ""}, {CmClearAll, "C&lear All"}}},
    });
    frame->respondCommand(IODebugWindow::CmExit, [frame] { frame->close(); });
    frame->respondCommand(CmCopy, [traffic] { traffic->copy(); });
    frame->respondCommand(CmSelectAll, [traffic] { traffic->selectAll(); });
    frame->respondCommand(CmClearAll, [traffic] { traffic->clear(); });
    frame->setGeometry(place);
    frame->show();
    return traffic;
}

} // namespace orvessa::client
