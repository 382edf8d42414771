#pragma once
// The grab application's main window (class SPARVELZOG): menu 101 over a board view as its client
// area. It hands its moves, sizes, showing, activation, menus and painting to the session's
// window tracking, and puts the window where the tracking says.
#include "board/zog_tracking.h"
#include "platform/board/board_view.h"
#include "platform/ui/frame.h"

#include <string>
#include <vector>

namespace orvessa::zog {

class ZogSession;

class ZogFrame : public ui::FrameWindow {
public:
    explicit ZogFrame(const std::vector<ui::MenuItem> &menu);

    void SetSession(ZogSession *session) { session_ = session; }
    board::BoardView *View() const { return view_; }

    // The outer rectangle (frame and caption included), the client area on the screen, and the
    // frame parts between them.
    ZogRect OuterRect() const;
    ZogRect ClientOnScreen() const;
    WindowMetrics Metrics() const;
    // Puts the window at an outer rectangle without the tracking looking at it again.
    void ApplyOuterRect(const ZogRect &outer);
    void SetClientSize(int width, int height);
    void SetTopmost(bool topmost);
    // The top-level grab item at menu position 4, taken out and put back with a new text.
    void SetGrabItemText(const std::string &text);
    std::string GrabItemText() const;

    // The application became active or inactive (also how a test says so).
    void ActivateApp(bool active);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void evTimer(int id) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void GeometryChanged();
    void WatchMenus();
    int MenuHeight(int clientWidth) const;

    board::BoardView *view_;
    ZogSession *session_ = nullptr;
    bool applying_ = false;
};

} // namespace orvessa::zog
