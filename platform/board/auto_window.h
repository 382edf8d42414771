#pragma once
// Keeps the board's video window on a window's client area while it moves and sizes
// (ZOV_AutoWindow): the position with flag bit 2, the size with bit 3; bit 9 keeps the window on
// top. The client area of a main window is its central widget.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace orvessa::board {

inline constexpr int kAutoPosition = 0x004;
inline constexpr int kAutoSize = 0x008;
inline constexpr int kAutoAlwaysOnTop = 0x200;

class AutoWindowFollower : public QObject {
public:
    AutoWindowFollower(QObject *parent, QWidget *window, int x, int y, int flags);
    ~AutoWindowFollower() override;
    // Puts the video window where the client area is now.
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *clientArea() const;

    QPointer<QWidget> window_;
    QPointer<QWidget> client_;
    int x_, y_, flags_;
};

} // namespace orvessa::board
