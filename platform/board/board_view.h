#pragma once
// A window's view of the board's screen: shows the graphics under the widget's place on the
// screen, with live video over the video window while the board is live (only on keyed pixels
// while the key is on). A board program makes it its client area.
#include "platform/board/board_export.h"

#include <QWidget>

namespace orvessa::board {

class ZOV_EXPORT BoardView : public QWidget {
public:
    explicit BoardView(QWidget *parent = nullptr);
    ~BoardView() override;

    // What the view shows now, drawn into an image of its size.
    QImage picture();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBoard(QPainter &painter, const QRect &area);
};

} // namespace orvessa::board
