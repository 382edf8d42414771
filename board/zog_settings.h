#pragma once
// The grab application's settings in ZOG.INI, read once at board start and written only by
// "Sa&ve Settings", always through the board library's profile calls. Values the board holds in
// 16 bits are kept so (written unsigned; the four window values signed); flags are on for any
// non-zero number and written as 0 or 1.
#include <cstdint>
#include <string>

namespace orvessa::zog {

inline constexpr const char *kSettingsFile = "ZOG.INI";

// The keys of section "Flash": the settings a grab uses.
struct GrabSettings {
    std::uint16_t Align = 2;
    std::uint16_t Type = 0;
    std::uint16_t FDelay = 1;
    std::uint16_t LDelay = 0;
    std::uint16_t CustomFlashType = 2;
    std::string CustomFlashName = "AutoSync";
    std::uint16_t Brightness = 0;
    std::uint16_t Contrast = 0;
    std::uint16_t Saturation = 0;
    std::uint16_t Hue = 0;
    std::uint16_t Iris = 0;
    std::uint16_t IrisDelay = 2000;
};

struct ZogSettings {
    // "VideoInput"
    std::uint16_t Standard = 0;
    std::uint16_t Type = 0;
    std::uint16_t Source = 1;
    bool SyncOnGreen = false;
    bool SyncMode = false;
    bool CompMono = false;
    bool AltSource = false;
    std::uint16_t Brightness = 0;
    std::uint16_t Contrast = 0;
    std::uint16_t Saturation = 0;
    std::uint16_t Filter = 0;
    std::uint16_t Hue = 0;
    std::uint16_t Sharpness = 0;
    std::uint16_t Iris = 0;

    GrabSettings grab; // "Flash"

    // "Options"
    bool CheckSwitch = false;
    bool MaintainAspect = false;
    bool FieldReplicate = false;
    bool OneField = false;
    bool ScaleVideo = true;
    std::uint16_t SerialBaseIO = 0x200;
    std::uint16_t Baud = 4800;
    std::uint16_t DataBits = 8;
    std::uint16_t Parity = 2;
    std::uint16_t StopBits = 1;
    std::uint16_t XCenter = 0;
    std::uint16_t YCenter = 0;
    std::uint16_t QFactor = 75;
    std::uint16_t WaitSwitchTO = 10000;
    std::uint16_t SeriesDelay = 10;
    std::uint16_t SeriesGrab = 0;

    // "Config"
    bool AlwaysLive = false;
    bool EnableLTE = false;
    std::uint16_t LTE = 1;
    std::uint16_t Camera = 0;
    std::uint16_t OEMType = 0;
    std::string OEMName = "Sparvel ZOG";
    bool AutoWin = false;

    // "Window"
    std::int16_t WinX = 8;
    std::int16_t WinY = 8;
    std::int16_t WinWidth = 320;
    std::int16_t WinHeight = 240;

    // The centre offsets of the other ScaleVideo mode; never stored.
    std::uint16_t otherXCenter = 0;
    std::uint16_t otherYCenter = 0;
};

// Reads every key in its order, each default made from the value before it: later defaults (the
// source, the factory adjustments of the board) depend on earlier values. wendrel: the model
// whose input type is always 0.
ZogSettings ReadZogSettings(bool wendrel);

// Writes every key in the tables' order; the saturation goes under "Filter" on the model.
// The window keys are written as the settings hold them (the caller refreshes them first).
void WriteZogSettings(const ZogSettings &settings, bool wendrel);

// The integer a profile text reads as: decimal, or hexadecimal with an optional "0x" for the
// switch's port base; a text that is no number reads 0.
long ReadDecimal(const std::string &text);
long ReadHexadecimal(const std::string &text);

} // namespace orvessa::zog
