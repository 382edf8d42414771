/*
 * Draws the part of the board's screen that lies under a widget, with the live picture on top.
 * paintEvent and picture both go through paintBoard, which works in screen coordinates and
 * subtracts the widget's global origin only when it draws. The graphics come first, then the still
 * test picture and its moving stripe, either directly or through the key mask.
 */
#include "platform/board/board_view.h"

#include "platform/board/board_state.h"

#include <QPaintEvent>
#include <QPainter>

namespace orvessa::board {

namespace {

// Live video with the key on: the live picture only on keyed pixels, the graphics elsewhere.
QImage keyedLive(const Board &board, const QImage &live, const QRect &video) {
    // Both images are walked as 32-bit QRgb rows at the same coordinates, so live must have 32-bit
    // pixels and be at least as large as video.
    QImage out = board.screen.copy(video).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto *from = reinterpret_cast<const QRgb *>(live.constScanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (board.keyedAt(x, y))
                to[x] = from[x];
    }
    return out;
}

} // namespace

BoardView::BoardView(QWidget *parent) : QWidget(parent) {
    // Qt does not clear the background with this attribute, so paintBoard has to cover each pixel
    // of the area it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Board::get().addView(this);
}

BoardView::~BoardView() { Board::get().removeView(this); }

QImage BoardView::picture() {
    QImage out(size(), QImage::Format_RGB32);
    QPainter painter(&out);
    paintBoard(painter, rect());
    return out;
}

void BoardView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    paintBoard(painter, event->rect());
}

// Paints area (view coordinates): the graphics where no live video covers them, then the live
// picture over the video window.
void BoardView::paintBoard(QPainter &painter, const QRect &area) {
    Board &board = Board::get();
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QRect video = board.videoWindow.toQRect();
    const bool showLive = board.live && video.isValid();
    QRegion graphics(area.translated(origin));
    // An unkeyed live picture hides the graphics below it, so drawing them there would be wasted
    // work.
    if (showLive && !board.keyEnabled)
        graphics -= video;
    for (const QRect &r : graphics) {
        const QRect part = r & board.screen.rect();
        if (!part.isEmpty())
            painter.drawImage(part.topLeft() - origin, board.screen, part);
        // A view hanging 60 pixels off the right edge of the screen gets those 60 columns in
        // black.
        for (const QRect &off : QRegion(r) - QRegion(part))
            painter.fillRect(off.translated(-origin), Qt::black);
    }
    if (!showLive)
        return;
    const QRect shownVideo = video & area.translated(origin);
    if (shownVideo.isEmpty())
        return;
    const VideoPicture &still = board.pattern.picture(board.patternInput(), board.videoGeometry(),
                                                       board.display.bitsPerPixel);
    const QPoint at = video.topLeft() - origin;
    const StripeRows stripe = stripeAt(board.clock.now(), video.height());
    painter.setClipRect(shownVideo.translated(-origin));
    if (board.keyEnabled) {
        // The stripe goes into a copy, as still is only borrowed from the pattern. The temporary
        // painter ends with its statement, before live is read.
        QImage live = still.shown.copy();
        QPainter(&live).fillRect(QRect(0, stripe.top, live.width(), stripe.rows), QColor::fromRgb(still.stripeShown));
        painter.drawImage(at, keyedLive(board, live, video));
        return;
    }
    painter.drawImage(at, still.shown);
    painter.fillRect(QRect(at.x(), at.y() + stripe.top, video.width(), stripe.rows), QColor::fromRgb(still.stripeShown));
}

} // namespace orvessa::board
