#pragma once
// The grab application's state for the life of the process and the operations the rest of the
// program calls on it: live and frozen video, the frozen picture, placing the video, the input
// and adjustments, the grab command and the remote switch.
#include "board/zog_settings.h"
#include "board/zog_tracking.h"
#include "platform/board/board_record.h"
#include "platform/ui/printing.h"

#include <QPoint>
#include <QTimer>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::zog {

class ZogFrame;

// Room for the largest picture the board gives, in the display's pixels.
inline constexpr int kPictureWidth = 760;
inline constexpr int kPictureHeight = 570;
// One bit per pixel of 760 columns, one row per field line.
inline constexpr int kKeyRowBytes = 95;
inline constexpr int kKeyRows = 286;

inline constexpr int kCmGrab = 4010;
// The timer of a timed series on the main window, and its tick.
inline constexpr int kSeriesTimer = 1;
inline constexpr int kSeriesTickMs = 1000;

class ZogSession {
public:
    explicit ZogSession(ZogFrame *frame);
    ~ZogSession();
    ZogSession(const ZogSession &) = delete;
    ZogSession &operator=(const ZogSession &) = delete;

    // The display facts, then the main window at (8, 8) with a 320 x 240 client, still hidden.
    void CreateWindow();
    // Start-up from the board's start on; false (after its box) when the program must end.
    bool BoardStart();
    // The end of the program, after the message loop.
    void Exit();

    void StartLive();
    void StopLive();
    void Freeze();
    void SaveScreen();
    void RestoreScreen();
    void PlaceVideo();
    void ApplyInput();
    void ApplyAdjustments();
    void ReadBackAdjustments();
    void ComputeMaximum();
    // Outer window at (x, y) with a client of width x height; flags bit 0 keeps the size, bit 1
    // the position.
    void MoveWindow(int x, int y, int clientWidth, int clientHeight, int flags);
    void GrabCommand();
    // The grab item and the remote switch: by `SeriesGrab`.
    void SwitchAction();
    void SaveSettings();

    // Image files and series.
    void SaveImage();
    void LoadImage();
    void Copy();
    void SeriesFile();
    void SetSeries(bool on);
    void OnSeriesTimer();
    void NextSeriesPicture();

    // Key, blend and mirror.
    void SetKey();
    // A left button on the client area while Set Key waits for one (screen coordinates);
    // false when Set Key does not wait.
    bool OnClientClick(const QPoint &onScreen);
    bool PickingKey() const { return pickingKey_; }
    void ClearKey();
    void BlendKey();
    void ReverseImage();

    // Dialogs and printing.
    void VideoSetup();
    void GrabSetup();
    void Configure();
    void AdvancedConfigure();
    void About();
    void PrintSetup();
    void Print();
    // The switch polled while `CheckSwitch` is on (after a dialog changed it).
    void UpdateSwitchPolling();
    // The last grab brightness and contrast of the current standard and input type: kept, and
    // taken back (dialog 102 around a change of either).
    void StoreGrabLevels();
    void TakeGrabLevels();

    ZogFrame &Frame() { return *frame_; }

    // The video rectangle from the client area now (an empty one as 16 x 1 at the window).
    void RecordVideoRect();
    void UpdateGrabItem();
    void UpdateTitle();

    // Window events (the tracking of the main window).
    // shownByMove: the move window call that shows the window, after which the window counts as
    // moved even where it stayed.
    void OnWindowPosChange(bool shownByMove = false);
    void OnShowWindow(bool shown);
    void OnActivateApp(bool active);
    void OnFocus();
    void OnInitMenu();
    void OnMenuClosed();
    void OnPaint();
    void OnClose();

    // The remote switch is looked at while polling runs (`CheckSwitch`).
    bool SwitchPollingActive() const { return switchPoll_.isActive(); }

    // State.
    ZogSettings settings;
    ScreenFacts display;
    WindowMetrics metrics;
    board::BoardInfoRecord record{};
    int frameBufferBits = 0;
    bool boardStarted = false;
    bool hasIris = false, eightBitBoard = false, wendrel = false;
    bool live = false;
    ZogRect video;
    std::vector<std::uint8_t> frozen;
    std::uint16_t pictureWidth = 0, pictureHeight = 0;
    std::vector<std::uint8_t> keyMask;
    bool keyOn = false;
    int blendCount = 0;
    // By standard (0 NTSC, 1 PAL) and input type (0 to 3).
    std::array<std::array<int, 4>, 2> factoryBrightness{}, factoryContrast{}, factoryThird{}, factoryHue{};
    std::array<std::array<int, 4>, 2> lastGrabBrightness{}, lastGrabContrast{};
    MaximumSize maximum;
    int autoWindowResult = 0;
    int printScaling = 1;
    std::optional<ui::PrinterSetup> printer; // of the last print dialog; none at start
    // The file dialogs' filter (1 TGA, 2 BMP, 3 TIF, 4 JPEG, 5 Other), remembered for the run.
    int filterIndex = 2;
    std::string seriesBase; // empty: "ZOG.BMP"
    // 32 bits: a long series at one picture a second would wrap 16 bits within a day and write
    // over its first pictures.
    std::uint32_t seriesNumber = 0;
    int seriesTicks = 0;
    bool seriesOn = false;
    std::uint32_t keyColour = 0;

private:
    bool Fail(const std::string &text);
    std::optional<std::string> ChooseImageFile(const char *title);
    int SavingBits() const;
    bool SaveFrozenPicture(const std::string &name);
    void ShowFileError(const char *text);
    void FinishSetKey(const QPoint &onScreen);
    bool ReadBoardFacts();
    void FillFactoryTables();
    ZogRect StartPosition() const;
    void StartOptions();
    void PollSwitch();
    void ShowWindow();
    int BytesPerPixel() const { return (display.bitsPerPixel + 7) / 8; }
    void HideCursor();
    void ShowCursor();

    ZogFrame *frame_;
    QTimer switchPoll_;
    bool pickingKey_ = false;
    bool windowCreated_ = false;
    ZogRect accepted_; // the outer rectangle the tracking last let stand
};

} // namespace orvessa::zog
