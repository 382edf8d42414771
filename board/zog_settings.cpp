/*
 * Moves the settings between a ZogSettings value and the profile file as text, one key at a time,
 * through the board library. Reading hands each key a default rendered as text, so a missing key
 * and a stored one go through the same parsing. The order of reading matters: the input type and
 * standard come first because the source default and the board's factory adjustments depend on
 * them. Writing goes through ProfileWriter, section by section, and its names and number formats
 * must match what the readers expect.
 */
#include "board/zog_settings.h"

#include "platform/board/zov.h"

#include <cstdio>
#include <cstdlib>

namespace orvessa::zog {

namespace {

// Keys are read into a buffer of this size, as the program always did.
constexpr int kValueBuffer = 80;

// Zeroing the buffer makes the result an empty string if the call writes nothing. Text longer than
// the buffer cannot come back whole, which limits the names read through text().
std::string readKey(const char *section, const char *key, const std::string &defaultText) {
    char buffer[kValueBuffer] = {};
    ZOV_GetProfileString(section, key, defaultText.c_str(), buffer, kValueBuffer, kSettingsFile);
    return buffer;
}

// The current value is the default, so a missing key leaves it unchanged; a key whose text is no
// number gives 0 instead. Larger values keep their low 16 bits: 70000 becomes 4464.
std::uint16_t number(const char *section, const char *key, std::uint16_t current) {
    return static_cast<std::uint16_t>(ReadDecimal(readKey(section, key, std::to_string(current))));
}

// Keeps negative values, which number() would turn into large positive ones: -20 stays -20 here
// and would be 65516 there.
std::int16_t signedNumber(const char *section, const char *key, std::int16_t current) {
    return static_cast<std::int16_t>(ReadDecimal(readKey(section, key, std::to_string(current))));
}

// Goes through number(), so 2 counts as on, while a word such as "yes" reads 0 and counts as off.
bool flag(const char *section, const char *key, bool current) {
    return number(section, key, current ? 1 : 0) != 0;
}

std::string text(const char *section, const char *key, const std::string &current) {
    return readKey(section, key, current);
}

// The default has to be written in hexadecimal too, since the same parser reads it: 0x200 becomes
// "200" and reads back as 512. In decimal it would be "512" and read back as 0x512.
std::uint16_t hexNumber(const char *section, const char *key, std::uint16_t current) {
    char defaultText[16];
    std::snprintf(defaultText, sizeof defaultText, "%x", current);
    return static_cast<std::uint16_t>(ReadHexadecimal(readKey(section, key, defaultText)));
}

// Depends on Standard and Type, so both must have their final values before this is called.
std::uint16_t factory(const ZogSettings &s, int index) {
    return static_cast<std::uint16_t>(ZOV_GetDefaultAdjustment(s.Standard, s.Type, index));
}

void readInput(ZogSettings &s) {
    s.Standard = number("VideoInput", "Standard", s.Standard);
    s.Type = number("VideoInput", "Type", s.Type);
    // The default follows the Type read just above, not the Source already held: types 0 and 1
    // give 1, the others 0. Reading Source before Type would pick the default from the wrong type.
    s.Source = number("VideoInput", "Source", s.Type == 0 || s.Type == 1 ? 1 : 0);
    s.SyncOnGreen = flag("VideoInput", "SyncOnGreen", s.SyncOnGreen);
    s.SyncMode = flag("VideoInput", "SyncMode", s.SyncMode);
    s.CompMono = flag("VideoInput", "CompMono", s.CompMono);
    s.AltSource = flag("VideoInput", "AltSource", s.AltSource);
}

void readFlashModes(GrabSettings &g) {
    g.Align = number("Flash", "Align", g.Align);
    g.Type = number("Flash", "Type", g.Type);
    g.FDelay = number("Flash", "FDelay", g.FDelay);
    g.LDelay = number("Flash", "LDelay", g.LDelay);
    g.CustomFlashType = number("Flash", "CustomFlashType", g.CustomFlashType);
    g.CustomFlashName = text("Flash", "CustomFlashName", g.CustomFlashName);
}

// Runs after the input type is settled, because most defaults here are the board's factory values
// for that type. The iris values and the delay have no factory value and default to what the
// caller put in the settings.
void readAdjustments(ZogSettings &s) {
    s.Brightness = number("VideoInput", "Brightness", factory(s, 2));
    s.Contrast = number("VideoInput", "Contrast", factory(s, 3));
    s.Saturation = number("VideoInput", "Saturation", factory(s, 1));
    s.Filter = number("VideoInput", "Filter", factory(s, 9));
    s.Hue = number("VideoInput", "Hue", factory(s, 0));
    s.Sharpness = number("VideoInput", "Sharpness", factory(s, 6));
    s.Iris = number("VideoInput", "Iris", s.Iris);
    GrabSettings &g = s.grab;
    // The grab levels default to the factory values as well, not to the live levels read above, so
    // changing only the "VideoInput" brightness leaves the grab brightness alone.
    g.Brightness = number("Flash", "Brightness", factory(s, 2));
    g.Contrast = number("Flash", "Contrast", factory(s, 3));
    g.Saturation = number("Flash", "Saturation", factory(s, 1));
    g.Hue = number("Flash", "Hue", factory(s, 0));
    g.Iris = number("Flash", "Iris", g.Iris);
    g.IrisDelay = number("Flash", "IrisDelay", g.IrisDelay);
}

void readOptions(ZogSettings &s) {
    s.CheckSwitch = flag("Options", "CheckSwitch", s.CheckSwitch);
    s.MaintainAspect = flag("Options", "MaintainAspect", s.MaintainAspect);
    s.FieldReplicate = flag("Options", "FieldReplicate", s.FieldReplicate);
    s.OneField = flag("Options", "OneField", s.OneField);
    s.ScaleVideo = flag("Options", "ScaleVideo", s.ScaleVideo);
    // The one key of this section read as hexadecimal; writeOptions stores it in the same base.
    s.SerialBaseIO = hexNumber("Options", "SerialBaseIO", s.SerialBaseIO);
    s.Baud = number("Options", "Baud", s.Baud);
    s.DataBits = number("Options", "DataBits", s.DataBits);
    s.Parity = number("Options", "Parity", s.Parity);
    s.StopBits = number("Options", "StopBits", s.StopBits);
    s.XCenter = number("Options", "XCenter", s.XCenter);
    s.YCenter = number("Options", "YCenter", s.YCenter);
    s.QFactor = number("Options", "QFactor", s.QFactor);
    s.WaitSwitchTO = number("Options", "WaitSwitchTO", s.WaitSwitchTO);
    s.SeriesDelay = number("Options", "SeriesDelay", s.SeriesDelay);
    s.SeriesGrab = number("Options", "SeriesGrab", s.SeriesGrab);
}

void readConfigAndWindow(ZogSettings &s) {
    s.AlwaysLive = flag("Config", "AlwaysLive", s.AlwaysLive);
    s.EnableLTE = flag("Config", "EnableLTE", s.EnableLTE);
    s.LTE = number("Config", "LTE", s.LTE);
    s.Camera = number("Config", "Camera", s.Camera);
    s.OEMType = number("Config", "OEMType", s.OEMType);
    s.OEMName = text("Config", "OEMName", s.OEMName);
    s.AutoWin = flag("Config", "AutoWin", s.AutoWin);
    // Signed, so a window left of or above the screen's origin keeps its place.
    s.WinX = signedNumber("Window", "WinX", s.WinX);
    s.WinY = signedNumber("Window", "WinY", s.WinY);
    s.WinWidth = signedNumber("Window", "WinWidth", s.WinWidth);
    s.WinHeight = signedNumber("Window", "WinHeight", s.WinHeight);
}

// Writes keys of one section, each turned into text and passed to put(). It keeps the section
// pointer without copying the text, so that text must outlive the writer; the string literals used
// here do.
class ProfileWriter {
public:
    explicit ProfileWriter(const char *section) : section_(section) {}
    void number(const char *key, unsigned value) const { put(key, std::to_string(value)); }
    void signedNumber(const char *key, int value) const { put(key, std::to_string(value)); }
    void flag(const char *key, bool on) const { put(key, on ? "1" : "0"); }
    void text(const char *key, const std::string &value) const { put(key, value); }
    void put(const char *key, const std::string &value) const {
        ZOV_WriteProfileString(section_, key, value.c_str(), kSettingsFile);
    }

private:
    const char *section_;
};

void writeInput(const ZogSettings &s, bool wendrel) {
    const ProfileWriter w("VideoInput");
    w.number("Standard", s.Standard);
    w.number("Type", s.Type);
    w.number("Source", s.Source);
    w.flag("SyncOnGreen", s.SyncOnGreen);
    w.flag("SyncMode", s.SyncMode);
    w.flag("CompMono", s.CompMono);
    w.flag("AltSource", s.AltSource);
    w.number("Brightness", s.Brightness);
    w.number("Contrast", s.Contrast);
    // Only the key's name changes with the model; the value is the saturation in both cases.
    w.number(wendrel ? "Filter" : "Saturation", s.Saturation);
    w.number("Hue", s.Hue);
    w.number("Sharpness", s.Sharpness);
    w.number("Iris", s.Iris);
}

void writeFlash(const GrabSettings &g) {
    const ProfileWriter w("Flash");
    w.number("Align", g.Align);
    w.number("Type", g.Type);
    w.number("FDelay", g.FDelay);
    w.number("LDelay", g.LDelay);
    w.number("Brightness", g.Brightness);
    w.number("Contrast", g.Contrast);
    w.number("Saturation", g.Saturation);
    w.number("Hue", g.Hue);
    w.number("Iris", g.Iris);
    w.number("IrisDelay", g.IrisDelay);
    w.number("CustomFlashType", g.CustomFlashType);
    w.text("CustomFlashName", g.CustomFlashName);
}

void writeOptions(const ZogSettings &s) {
    const ProfileWriter w("Options");
    w.flag("CheckSwitch", s.CheckSwitch);
    w.flag("MaintainAspect", s.MaintainAspect);
    w.flag("FieldReplicate", s.FieldReplicate);
    w.flag("OneField", s.OneField);
    w.flag("ScaleVideo", s.ScaleVideo);
    char port[16];
    // The prefix marks the base for someone reading the file; ReadHexadecimal accepts it, so 512
    // is written as "0x200" and reads back as 512.
    std::snprintf(port, sizeof port, "0x%x", s.SerialBaseIO);
    w.text("SerialBaseIO", port);
    w.number("Baud", s.Baud);
    w.number("DataBits", s.DataBits);
    w.number("Parity", s.Parity);
    w.number("StopBits", s.StopBits);
    w.number("XCenter", s.XCenter);
    w.number("YCenter", s.YCenter);
    w.number("QFactor", s.QFactor);
    w.number("WaitSwitchTO", s.WaitSwitchTO);
    w.number("SeriesDelay", s.SeriesDelay);
    w.number("SeriesGrab", s.SeriesGrab);
}

void writeConfigAndWindow(const ZogSettings &s) {
    const ProfileWriter c("Config");
    c.flag("AlwaysLive", s.AlwaysLive);
    c.flag("EnableLTE", s.EnableLTE);
    c.number("LTE", s.LTE);
    c.number("Camera", s.Camera);
    c.number("OEMType", s.OEMType);
    c.text("OEMName", s.OEMName);
    c.flag("AutoWin", s.AutoWin);
    const ProfileWriter w("Window");
    // These go through signedNumber, as number() takes an unsigned value and would write -20 as a
    // large positive number.
    w.signedNumber("WinX", s.WinX);
    w.signedNumber("WinY", s.WinY);
    w.signedNumber("WinWidth", s.WinWidth);
    w.signedNumber("WinHeight", s.WinHeight);
}

} // namespace

// Parsing stops at the first character that is no digit, so "12abc" gives 12. A number beyond the
// range of long is held at its limit, and the callers' casts then cut it to 16 bits.
long ReadDecimal(const std::string &text) { return std::strtol(text.c_str(), nullptr, 10); }

long ReadHexadecimal(const std::string &text) { return std::strtol(text.c_str(), nullptr, 16); }

// Starts from the member defaults of ZogSettings and overwrites them section by section, in an
// order the later defaults rely on.
ZogSettings ReadZogSettings(bool wendrel) {
    ZogSettings s;
    readInput(s);
    readFlashModes(s.grab);
    // Type is forced to 0 before readAdjustments, so the factory defaults are those of the type
    // really used. On the other models a stored source of 3, say, becomes 1.
    if (wendrel)
        s.Type = 0;
    else if (s.Source > 1)
        s.Source = 1;
    // Sets the defaults that readAdjustments uses when the iris keys are missing; setting them
    // after that call would overwrite the stored values.
    s.Iris = 0;
    s.grab.Iris = 0;
    s.grab.IrisDelay = 2000;
    readAdjustments(s);
    readOptions(s);
    readConfigAndWindow(s);
    return s;
}

// A new setting needs its key both here and in the matching read function, with the same section
// and name, or it will not survive a save and the next start.
void WriteZogSettings(const ZogSettings &s, bool wendrel) {
    writeInput(s, wendrel);
    writeFlash(s.grab);
    writeOptions(s);
    writeConfigAndWindow(s);
}

} // namespace orvessa::zog
