// Opening and closing the plug-in, its settings from ZOG.INI and its error texts.
#include "board/acq_plugin.h"
#include "platform/board/board_simulation.h"
#include "platform/board/board_view.h"
#include "platform/board/zov.h"
#include "platform/ini/ini.h"

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <new>

namespace orvessa::acq {

namespace {

constexpr int kSettingBuffer = 80;
constexpr std::uint32_t kLteOnAtOpen = 0x80000000u;

// A settings text converted digit by digit, without looking at what the characters are.
int digitsValue(const std::string &text) {
    // Unsigned arithmetic wraps on long texts instead of overflowing a signed int. "320" gives
    // 320, an empty text 0, and "-5" gives -25, since the minus sign counts as the digit -3.
    std::uint32_t value = 0;
    for (const char c : text)
        value = value * 10 + static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
    return static_cast<int>(value);
}

// "0x200": the text from its third character on as hexadecimal digits, case ignored, unchecked.
int hexFromThird(const std::string &text) {
    std::uint32_t value = 0;
    // The first two characters are skipped whatever they are: "0x200" gives 512, but "200" without
    // a prefix gives 0, as does any text shorter than three characters.
    for (std::size_t i = 2; i < text.size(); ++i) {
        // Setting bit 0x20 turns A to F into lower case and leaves the digits 0 to 9 unchanged,
        // because they already have that bit.
        const auto c = static_cast<unsigned char>(text[i] | 0x20);
        const std::uint32_t digit = c >= 'a' ? c - 'a' + 10u : static_cast<std::uint32_t>(c - '0');
        value = value * 16 + digit;
    }
    return static_cast<int>(value);
}

// Leading blanks, a sign and decimal digits; 32 bits.
std::int32_t signedDecimal(const std::string &text) {
    // The conversion stops at the first character that is not a digit and gives 0 when there is
    // none. The 64-bit result is then cut to its low 32 bits, so "4294967295" becomes -1.
    return static_cast<std::int32_t>(std::strtoll(text.c_str(), nullptr, 10));
}

// Defaults are given as text, so a missing key goes through the same conversion as a stored one.
// The two sync settings become flags: any nonzero number turns them on.
PluginSettings readSettings() {
    const ini::IniFile ini(board::profileFilePath("ZOG.INI"));
    const auto text = [&ini](const char *section, const char *key, const char *def) {
        return ini.getString(section, key, def, kSettingBuffer);
    };
    PluginSettings s;
    s.align = digitsValue(text("Flash", "Align", "1"));
    s.type = digitsValue(text("Flash", "Type", "1"));
    s.fieldDelay = digitsValue(text("Flash", "FDelay", "1"));
    s.serialBase = hexFromThird(text("Options", "SerialBaseIO", "0x200"));
    s.previewSize = digitsValue(text("Lumetra", "PreviewSize", "320"));
    s.camera = digitsValue(text("Config", "Camera", "0"));
    s.alwaysLive = digitsValue(text("Config", "AlwaysLive", "0"));
    s.enableLte = signedDecimal(text("Config", "EnableLTE", "0"));
    s.lte = signedDecimal(text("Config", "LTE", "5000"));
    s.syncOnGreen = signedDecimal(text("VideoInput", "SyncOnGreen", "0")) != 0;
    s.syncMode = signedDecimal(text("VideoInput", "SyncMode", "0")) != 0;
    return s;
}

// The older build keeps the four picture adjustments only.
void readFactoryDefaults(PluginState &s) {
    // For the older build, entries 4 to 6 of each row are not written here.
    const int indexes = s.older() ? 4 : 7;
    for (int standard = 0; standard < 2; ++standard)
        for (int type = 0; type < 3; ++type)
            for (int index = 0; index < indexes; ++index)
                s.factory[standard][type][index] = ZOV_GetDefaultAdjustment(standard, type, index);
}

// The hidden window a screen grab shows the frame in: black, without a title, at 0, 0 with the
// largest frame's size. It needs the host's window system.
bool createPreviewWindow(PluginState &s) {
    // A QWidget can only be created under a QApplication, so a process with no application object,
    // or only a QCoreApplication, is turned down here.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    auto window = std::make_unique<board::BoardView>();
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint);
    window->setWindowTitle(QString());
    window->setGeometry(0, 0, kBufferWidth, kBufferHeight);
    s.previewWindow = std::move(window);
    return true;
}

// bytesPerPixel must be settled before this call, as it fixes the buffer's size: 1 for the 8-bit
// mode, otherwise 3. The buffer starts zeroed.
bool allocateFrameBuffer(PluginState &s) {
    try {
        s.frameBuffer.assign(static_cast<std::size_t>(s.bytesPerPixel) * kBufferWidth * kBufferHeight, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// What an open made: the frame buffer and the preview window.
void releaseOpenResources(PluginState &s) {
    s.frameBuffer.clear();
    // clear alone keeps the vector's capacity; this asks for the memory back as well.
    s.frameBuffer.shrink_to_fit();
    s.previewWindow.reset();
    s.passThrough = false;
}

// The board started but the plug-in cannot use it: stopped again, the error code kept.
std::int32_t failAfterInit(PluginState &s, int errorCode, std::int32_t answer) {
    // Used only after ZOV_Init has succeeded, so that each such start is matched by a ZOV_Cleanup.
    // With error code 0, AcqErrorMsg later gives an empty text, and only the answer tells the host
    // what failed.
    releaseOpenResources(s);
    ZOV_Cleanup();
    s.errorCode = errorCode;
    return answer;
}

// The camera number is passed on even when it is 0, while the other two parameters are sent only
// if their settings switch them on.
void applySettingsAtOpen(const PluginSettings &settings) {
    if (settings.alwaysLive != 0)
        ZOV_SetMiscParm(12, settings.alwaysLive);
    ZOV_SetMiscParm(14, settings.camera);
    // The cast to unsigned keeps a 64-bit intptr_t from being sign-extended. The default 5000
    // (0x1388) goes out as 0x80001388.
    if (settings.enableLte != 0)
        ZOV_SetMiscParm(13, static_cast<std::intptr_t>(static_cast<std::uint32_t>(settings.lte) | kLteOnAtOpen));
}

} // namespace

// Answers 0 when open, 4 when the frame buffer cannot be allocated and 1 for the other failures. A
// second open without a close first stops the board and frees the earlier buffer and window, then
// starts afresh.
std::int32_t AcqOpen() {
    PluginState &s = state();
    if (s.open) {
        ZOV_Cleanup();
        releaseOpenResources(s);
    }
    s.errorCode = 0;
    s.open = false;
    s.greyMode = false;
    s.minimumDepth = 15;
    s.eightBitMode = false;
    s.bytesPerPixel = 3;
    s.displayDepth = board::displayFacts().bitsPerPixel;
    if (s.displayDepth > 8)
        s.displayDepth = ZOV_GetDisplayMode(0) >> 8;
    // Nothing has been started yet at this point, so a plain return is enough; failures after
    // ZOV_Init go through failAfterInit.
    if (s.displayDepth < 8) {
        s.errorCode = kErrorNeeds32k;
        return 1;
    }
    if (ZOV_Init() != 0) {
        s.errorCode = kErrorNoBoard;
        return 1;
    }
    ZOV_GetVersionInfo(&s.record);
    s.adjustmentIndex = defaultAdjustmentIndexes();
    // With this flag an 8-bit display is accepted, and the frame buffer then holds one byte per
    // pixel. On a deeper display the flag only lowers the minimum, and pixels stay at 3 bytes.
    if (s.record.boardConfig & board::kConfigEightBitDisplay) {
        s.minimumDepth = 8;
        if (s.displayDepth == 8) {
            s.eightBitMode = true;
            s.bytesPerPixel = 1;
        }
    }
    // An 8-bit display passes the first depth check but ends here if the board lacks the flag,
    // since 15 is greater than 8.
    if (s.minimumDepth > s.displayDepth)
        return failAfterInit(s, s.minimumDepth == 8 ? kErrorNeeds256 : kErrorNeeds32k, 1);
    readFactoryDefaults(s);
    if (!createPreviewWindow(s))
        return failAfterInit(s, 0, 1);
    if (!allocateFrameBuffer(s))
        return failAfterInit(s, 0, 4);
    ZOV_SetVideoWindow(0, 0, 320, 240, 1);
    // Set only once the window and buffer exist, because the line functions rely on this flag
    // before they touch the buffer.
    s.open = true;
    s.settings = readSettings();
    s.previewSize = s.settings.previewSize;
    applySettingsAtOpen(s.settings);
    return 0;
}

// The flag falls before the buffer goes, and the host gets ZOV_Cleanup's own answer. The error
// code is left as it was.
std::int32_t AcqClose() {
    PluginState &s = state();
    s.open = false;
    releaseOpenResources(s);
    return ZOV_Cleanup();
}

// Answers the text's length without its closing zero. The buffer's size is not passed, so the host
// must provide room for the whole text and that zero. With no error recorded, the buffer gets an
// empty string and the answer is 0, the same as for a null buffer.
std::int32_t AcqErrorMsg(char *buffer) {
    if (!buffer)
        return 0;
    const PluginState &s = state();
    std::string text;
    switch (s.errorCode) {
    case kErrorNoBoard: text = std::string("Couldn't locate ") + boardWord() + " card."; break;
    case kErrorNeeds32k: text = std::string(boardWord()) + " requires at least 32k color desktop."; break;
    case kErrorNeeds256: text = std::string(boardWord()) + " requires at least 256 color desktop."; break;
    default: break;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<std::int32_t>(text.size());
}

} // namespace orvessa::acq
