/*
 * Keeps the board's video rectangle in step with a window by filtering the events of the window
 * and of its client area. The constructor places the video once, and later moves, resizes, shows
 * and state changes place it again through Board::setVideoWindow(), which ignores an unchanged
 * rectangle.
 */
#include "platform/board/auto_window.h"

#include "platform/board/board_state.h"

#include <QEvent>
#include <QMainWindow>
#include <QWindow>

namespace orvessa::board {

AutoWindowFollower::AutoWindowFollower(QObject *parent, QWidget *window, int x, int y, int flags)
    : QObject(parent), window_(window), x_(x), y_(y), flags_(flags) {
    // Looked up only once, so a main window needs its central widget before following starts;
    // otherwise the whole window counts as the client area.
    client_ = clientArea();
    window->installEventFilter(this);
    if (client_ && client_ != window_)
        client_->installEventFilter(this);
    if (flags_ & kAutoAlwaysOnTop) {
        // QWidget::setWindowFlag() hides a window already shown, so an existing native window gets
        // the flag directly.
        if (window->windowHandle())
            window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
        else
            window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    place();
}

AutoWindowFollower::~AutoWindowFollower() {
    if (window_)
        window_->removeEventFilter(this);
    if (client_)
        client_->removeEventFilter(this);
}

QWidget *AutoWindowFollower::clientArea() const {
    if (auto *main = qobject_cast<QMainWindow *>(window_.data()); main && main->centralWidget())
        return main->centralWidget();
    return window_;
}

void AutoWindowFollower::place() {
    QWidget *client = client_ ? client_.data() : window_.data();
    if (!client)
        return;
    Board &board = Board::get();
    // Starting from the present rectangle keeps the position or size whose flag is not set.
    BoardRect rect = board.videoWindow;
    if (flags_ & kAutoPosition) {
        // Screen coordinates: a client area at 100, 80 with offsets 4 and 2 puts the video at 104,
        // 82.
        const QPoint origin = client->mapToGlobal(QPoint(0, 0));
        rect.x = origin.x() + x_;
        rect.y = origin.y() + y_;
    }
    if (flags_ & kAutoSize) {
        rect.width = client->width();
        rect.height = client->height();
    }
    board.setVideoWindow(rect);
}

bool AutoWindowFollower::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::WindowStateChange:
        // Moving the window leaves the client area's place inside it unchanged, so the client
        // alone would not report the move.
        if (watched == window_ || watched == client_)
            place();
        break;
    default:
        break;
    }
    return false;
}

} // namespace orvessa::board
