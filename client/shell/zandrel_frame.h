#pragma once
// ZandrelFrame: the monitoring client's decorated main frame around ZandrelWindow, with the
// two tool bars. Other programs find it by the window class "ZandrelWindow"; their window
// messages reach the client window (commands run as menu commands).
#include "custlib/access_frame.h"

namespace orvessa {

class ZandrelWindow;

class ZandrelFrame : public TAccessFrame {
    Q_OBJECT
public:
    // A stored frame height outside these is stored as 326.
    static constexpr int LowestStoredHeight = 326, HighestStoredHeight = 1700;
    // The event display's least width and height, and the room the frame adds below.
    static constexpr int MinTrackWidth = 630, MinTrackHeight = 96, MaxExtraHeight = 47;

    explicit ZandrelFrame(ZandrelWindow *client);

    ZandrelWindow *Client() const;
    // The frame's place and size with its border and caption, as X, Y, W and H are kept. Qt
    // moves a window sometimes by its outer corner and sometimes by its client area; placing
    // the client area by the present border keeps a stored place from creeping.
    QRect OuterRect() const;
    void SetOuterRect(const QRect &outer);
    void EvGetMinMaxInfo(MinMaxInfo &info) override;
    // The frame shows no menu hints.
    void EvMenuSelect(int, bool) override {}

protected:
    void setupWindow() override;
    void cleanupWindow() override;
};

} // namespace orvessa
