#pragma once
// The video window, class "MCISPARVEL": a window that shows the board where it stands (a board
// view, as the board is the display adapter) and hands its events to WndProc.
#include "platform/board/board_view.h"

#include <cstdint>

namespace orvessa::mcizov {

struct DriverInstance;

// Window styles the open's block may carry.
inline constexpr std::uint32_t kStyleThickFrame = 0x00040000;
inline constexpr std::uint32_t kStyleCaption = 0x00C00000;
inline constexpr std::uint32_t kStyleVisible = 0x10000000;
inline constexpr std::uint32_t kStyleChild = 0x40000000;
inline constexpr std::uint32_t kStylePopup = 0x80000000;
inline constexpr std::uint32_t kOverlappedWindow = 0x00CF0000;

inline constexpr const char *kClassName = "MCISPARVEL";

class VideoWindow : public board::BoardView {
public:
    VideoWindow(QWidget *parent, std::uint32_t style);

    std::uint32_t Style() const { return style_; }
    // The record's address, as the window's extra word keeps it; null until the open sets it.
    DriverInstance *Record() const { return record_; }
    void SetRecord(DriverInstance *record) { record_ = record; }
    // Takes the size limits the window procedure gives.
    void ApplySizeLimits();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::uint32_t style_;
    DriverInstance *record_ = nullptr;
};

} // namespace orvessa::mcizov
