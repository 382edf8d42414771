#pragma once
// MCIZOV32, the MCI video driver: the board as an overlay device. One instance record, global
// values and plain functions, as the driver is written; the MCI layer calls DriverProc.
#include "board/mci_settings.h"
#include "programs/MCIZOV32/parameter_blocks.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace orvessa::mcizov {

class VideoWindow;

// The instance record; the video window keeps its address.
struct DriverInstance {
    bool shownOnce = false;       // set by the first window command whose state shows the window
    bool destinationSet = false;  // an explicit destination rectangle is in force
    std::int32_t destination[4] = {}; // left, top, width, height in the display window's client area
    QPointer<VideoWindow> defaultWindow;
    QPointer<QWidget> displayWindow;
    bool live = false;
    int desktopWidth = 0, desktopHeight = 0, desktopDepth = 0;
    std::int16_t clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;
    int maxWindowWidth = 0, maxWindowHeight = 0;
    int maxClientWidth = 0, maxClientHeight = 0;
    std::int16_t frameWidth = 0, frameHeight = 0, captionHeight = 0, menuHeight = 0;
    DriverSettings current;       // copied from the stored settings at open, changed by set
    bool fixed = false;           // no stretching of the video to the window
    std::uint16_t boardWidthLimit = 0, scalerRev = 0;
    std::int16_t attachAnswer = 0;
    std::int16_t xDelay = 0, yDelay = 0;
};

extern DriverInstance Instance;
extern DriverSettings StoredSettings;
extern unsigned CommandTableId;
extern bool ClassRegistered;

// Resource 200.
const std::vector<std::uint8_t> &CommandResource();

Field mciDriverEntry(unsigned deviceId, unsigned message, std::uint32_t flags, Field *parameters);

Field MCIOpenDriver(std::uint32_t flags, mci::OpenParams *parms);
Field MCICloseDriver();
Field MCIGetDevCaps(std::uint32_t flags, mci::CapabilityParams *parms);
Field MCIInfo(std::uint32_t flags, mci::InfoParams *parms);
Field MCIStatus(std::uint32_t flags, StatusBlock *parms);
Field MCISet(std::uint32_t flags, SetBlock *parms);
Field MCIWindow(std::uint32_t flags, WindowBlock *parms);
Field MCIPut(std::uint32_t flags, RectBlock *parms);
Field MCIWhere(std::uint32_t flags, RectBlock *parms);
Field MCIFreeze();
Field MCIUnfreeze();
Field MCISave(std::uint32_t flags, FileBlock *parms);
Field MCILoad(std::uint32_t flags, FileBlock *parms);
Field MCICut(std::uint32_t flags, ClipBlock *parms);
Field MCICopy(std::uint32_t flags, ClipBlock *parms);
Field MCIPaste();
Field MCIDelete();
Field MCISetMisc(std::uint32_t flags, SetMiscBlock *parms);
Field MCIGetMisc(std::uint32_t flags, GetMiscBlock *parms);

void SetVidWin();
void SetAutoWin();
void SetMaxWindowSize();

// The video window.
bool InitClass();
void UnInitClass();
VideoWindow *InitWin(QWidget *parent, std::uint32_t style);
void UnInitWin(QWidget *window);
// Whether the display window is there and shown.
bool DisplayVisible();

// Settings and the configuration dialog.
void LoadParms();
void SaveParms(int);
Field zovConfig(Field parentWindow, Field parameter);
int ZOVPresent();

} // namespace orvessa::mcizov
