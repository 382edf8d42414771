// AcqControl: the host's settings and questions by code, the adjustments on the host's scale and
// the video setup after a change of standard, input or source.
#include "board/acq_plugin.h"
#include "platform/board/board_simulation.h"
#include "platform/board/zov.h"

#include <algorithm>
#include <cstring>

namespace orvessa::acq {

namespace {

// Markers for callers inside the plug-in. AcqControl cuts the host's value to 16 bits, so a -1
// from the host arrives as 65535 and is not taken for a marker.
constexpr std::int32_t kSavedValue = -1, kFactoryValue = -2;
constexpr int kRelativeMiddle = 50, kRelativeTop = 100, kBoardTop = 63;
constexpr int kWideScreen = 800;
// previewDivisor stores only indexes 1 to 4, so the first entry just fills place 0.
constexpr std::array<int, 5> kPreviewDivisors{1, 1, 2, 4, 8};

// The board adjustment a code sets; -1 for a code that is no adjustment.
int indexOf(const PluginState &s, int code) {
    return code >= 0 && code < kControlCodes ? s.adjustmentIndex[static_cast<std::size_t>(code)] : -1;
}

// The default depends on the standard and on the type of the current input, so a change of either
// also moves the middle of the relative scale.
int factoryDefault(const PluginState &s, int index) {
    const int type = s.inputTypes[static_cast<std::size_t>(s.input)];
    return s.factory[s.standard][type][index];
}

// The older build works on the relative scale throughout; otherwise fillCapabilities decides it
// code by code.
bool onRelativeScale(const PluginState &s, int code) {
    return s.older() || s.relativeScale[static_cast<std::size_t>(code)];
}

// The length returned leaves out the terminating zero, but the copy includes it: "Reset" answers 5
// and writes 6 bytes. Without copy the pointer is not touched and may be null.
std::int32_t copyText(void *pointer, const char *text, bool copy) {
    if (copy)
        std::memcpy(pointer, text, std::strlen(text) + 1);
    return static_cast<std::int32_t>(std::strlen(text));
}

void writeValues(void *pointer, std::initializer_list<std::int32_t> values) {
    auto *out = static_cast<std::int32_t *>(pointer);
    for (const std::int32_t v : values)
        *out++ = v;
}

std::int32_t setStandard(PluginState &s, int standard) {
    // Standards past PAL have no factory values: refused before anything changes.
    if (standard > 1)
        return -1;
    // Standard 0 is 640 by 480 on any screen. For standard 1 a screen narrower than 800 keeps that
    // size, and otherwise the scaler revision picks 720 by 540 or 760 by 570. All three sizes are
    // 4:3.
    if (standard == 0) {
        s.frameWidth = 640;
        s.frameHeight = 480;
    } else if (board::displayFacts().width < kWideScreen) {
        s.frameWidth = 640;
        s.frameHeight = 480;
    } else if (s.record.scalerRev == 0) {
        s.frameWidth = 720;
        s.frameHeight = 540;
    } else {
        s.frameWidth = 760;
        s.frameHeight = 570;
    }
    // Stored before the setup call, which reads the standard from the state for both the video
    // configuration and the factory values.
    s.standard = standard;
    ApplyVideoSetup();
    return s.standard;
}

// Entry n of the host's capability array, written only within the entries the host has.
class Capabilities {
public:
    // The host puts the number of entries into entry 0 beforehand; it is read once here and bounds
    // each later write.
    explicit Capabilities(std::int32_t *entries) : entries_(entries), count_(entries[0]) {}
    std::int32_t count() const { return count_; }
    bool has(int n) const { return n < count_; }
    void set(int n, std::int32_t value) {
        if (has(n))
            entries_[n] = value;
    }
    // Bits the host already has in the entry stay set.
    void add(int n, std::int32_t bits) {
        if (has(n))
            entries_[n] |= bits;
    }

private:
    std::int32_t *entries_;
    std::int32_t count_;
};

void fillCapabilities(PluginState &s, std::int32_t *entries) {
    Capabilities caps(entries);
    constexpr std::uint32_t kThreeInputs = 0x7;
    // The older build answers 0 in entry 8 and leaves the entries from 42 up alone. It needs no
    // scale flags, since onRelativeScale is true for it anyway.
    if (s.older()) {
        for (const int n : {6, 9, 10, 12, 15, 16, 18})
            caps.set(n, 1);
        caps.add(7, kThreeInputs);
        for (const int n : {8, 11, 21, 26})
            caps.set(n, 0);
        return;
    }
    for (const int n : {6, 8, 9, 10, 12, 15, 16, 18})
        caps.set(n, 1);
    caps.add(7, kThreeInputs);
    for (const int n : {11, 21, 26})
        caps.set(n, 0);
    for (const int n : {42, 45, 56, 62})
        caps.set(n, 1);
    // Without an entry for an adjustment's range the host works on the relative scale.
    for (const auto &[entry, code] : {std::pair{57, kCodeContrast}, std::pair{58, kCodeBrightness},
                                      std::pair{59, kCodeHue}, std::pair{60, kCodeSaturation}}) {
        // With a count of 58 only entry 57 exists: contrast keeps the board's own scale, while
        // brightness, hue and saturation become relative.
        if (caps.has(entry))
            caps.set(entry, 1);
        else
            s.relativeScale[code] = true;
    }
}

// The board takes only the low three bits of the second value, but the answer keeps its low byte:
// setting {300, 9} sends 1 to the board and returns {44, 9}. The older build answers a query from
// the board, the other from the remembered pair.
std::int32_t sharpness(PluginState &s, std::int32_t *pair, bool query) {
    if (s.older()) {
        const std::int16_t board = ZOV_GetVideoAdjustments(6);
        if (!query)
            ZOV_SetVideoAdjustments(6, pair[1] & 7);
        pair[0] &= 0xFF;
        pair[1] = query ? (board & 0xFF) : (pair[1] & 0xFF);
        return 0;
    }
    if (!query) {
        s.sharpness = {static_cast<std::uint8_t>(pair[0]), static_cast<std::uint8_t>(pair[1])};
        ZOV_SetVideoAdjustments(6, s.sharpness[1] & 7);
    }
    pair[0] = s.sharpness[0];
    pair[1] = s.sharpness[1];
    return 0;
}

// The text is written for a query too, which is why needsPointer asks for a pointer in both cases.
std::int32_t resetAdjustments(void *text, bool query) {
    if (!query)
        for (const int code : {kCodeBrightness, kCodeContrast, kCodeHue, kCodeSaturation})
            ApplyAdjustment(code, kFactoryValue, false);
    return copyText(text, "Reset", true);
}

std::int32_t previewDivisor(PluginState &s, int value, bool query) {
    const int before = s.previewDivisorIndex;
    if (!query) {
        // Values outside 1 to 4 fall back to 1. With a frame width of 640, value 3 selects divisor
        // 4 and a preview of 160.
        s.previewDivisorIndex = value >= 1 && value <= 4 ? value : 1;
        s.previewSize = s.frameWidth / kPreviewDivisors[static_cast<std::size_t>(s.previewDivisorIndex)];
    }
    return before;
}

// Codes that would write through their pointer answer -1 without one.
bool needsPointer(int code, bool query) {
    // These two write their answer even when queried; the codes below write only when not queried.
    if (code == kCodeSharpness || code == kCodeReset)
        return true;
    return !query && (code == 5 || code == kCodeCapabilities || (code >= 56 && code <= 60) || code == 62 || code == 63);
}

std::int32_t control(PluginState &s, int code, int value, void *pointer, bool query) {
    switch (code) {
    case kCodeWidth: return s.frameWidth;
    case kCodeHeight: return s.frameHeight;
    case kCodeColour: return s.eightBitMode ? 0 : 1;
    case 3: return s.older() ? 2 : 0x4002;
    case 5: return copyText(pointer, boardWord(), !query);
    case kCodeStandard: return query ? s.standard : setStandard(s, value);
    case kCodeInput:
        if (query)
            return s.input;
        // Checked before it is stored, because the input indexes inputTypes in the setup and in
        // factoryDefault. It cannot be negative after AcqControl's mask.
        if (value > 3)
            return -1;
        s.input = value;
        ApplyVideoSetup();
        return s.input;
    case kCodeSource: {
        if (s.older())
            return -1;
        // A change of source answers with the previous source, whereas a change of input answers
        // with the new one.
        const int before = s.source;
        if (!query) {
            s.source = value;
            ApplyVideoSetup();
        }
        return before;
    }
    case kCodeContrast:
    case kCodeBrightness:
    case kCodeHue:
    case kCodeSaturation: return ApplyAdjustment(code, value, query);
    case kCodeTrigger: {
        const bool before = s.triggerWait;
        if (!query)
            s.triggerWait = value != 0;
        return before ? 1 : 0;
    }
    case kCodeGrey: {
        const bool before = s.greyMode;
        if (!query) {
            s.greyMode = value != 0;
            ZOV_SetVideoAdjustments(7, s.greyMode ? 1 : 0);
        }
        return before ? 1 : 0;
    }
    case kCodeBits: return s.eightBitMode ? 8 : 24;
    case kCodeSharpness: return sharpness(s, static_cast<std::int32_t *>(pointer), query);
    case 22:
    case 29: return 0;
    case kCodeCapabilities:
        if (!query)
            fillCapabilities(s, static_cast<std::int32_t *>(pointer));
        return 0;
    case kCodeHostWindow:
        // needsPointer leaves this code out, so a null pointer gets here and clears the host
        // window.
        if (!query)
            s.hostWindow = static_cast<QWidget *>(pointer);
        return 0;
    default: break;
    }
    // The codes below belong to the newer build only.
    if (s.older())
        return -1;
    switch (code) {
    case kCodeReset: return resetAdjustments(pointer, query);
    case kCodePreviewDivisor: return previewDivisor(s, value, query);
    case 56: if (!query) writeValues(pointer, {0, 3}); return 0;
    case 57: case 58: case 59: case 60: if (!query) writeValues(pointer, {0, 63}); return 0;
    case 62: if (!query) writeValues(pointer, {0, 0, 0, 7}); return 0;
    case 63: if (!query) writeValues(pointer, {1, 4}); return 0;
    default: return -1;
    }
}

} // namespace

std::int32_t AcqControl(std::uint32_t code, std::uint32_t value, void *pointer) {
    PluginState &s = state();
    const bool query = (code & kQuery) != 0;
    // The query bit is taken off first, so any other high bit makes the number too large and is
    // refused by the range check.
    const std::uint32_t operation = code & ~kQuery;
    const std::uint32_t highest = s.older() ? 29 : 63;
    if (operation > highest)
        return -1;
    const int op = static_cast<int>(operation);
    // The handlers write through the pointer without a test of their own, so this has to come
    // before control.
    if (!pointer && needsPointer(op, query))
        return -1;
    return control(s, op, static_cast<int>(value & 0xFFFF), pointer, query);
}

// Returns the board's value from before the change, on the code's own scale. With a factory value
// of 30, a relative 60 goes to the board as 60 + 30 - 50 = 40, and a board value of 35 is answered
// as 55.
std::int32_t ApplyAdjustment(int code, std::int32_t value, bool query) {
    PluginState &s = state();
    const int index = indexOf(s, code);
    if (index < 0)
        return -1;
    const bool relative = onRelativeScale(s, code);
    const int factory = factoryDefault(s, index);
    auto &saved = s.savedValue[static_cast<std::size_t>(code)];
    if (value == kSavedValue)
        value = saved;
    else if (value == kFactoryValue)
        value = relative ? kRelativeMiddle : factory; // the default on the code's own scale
    // Saved before conversion, on the host's scale, so a later setup can work it out again from
    // the factory value of another standard or input.
    if (!query)
        saved = value;
    // Read before the write below, or the answer would be the new value.
    int current = ZOV_GetVideoAdjustments(index);
    if (relative) {
        current = std::clamp(current - factory + kRelativeMiddle, 0, kRelativeTop);
        // With a factory value of 30, a relative 0 gives -20 and becomes 0, and 100 gives 80 and
        // becomes 63.
        value = std::clamp(value + factory - kRelativeMiddle, 0, kBoardTop);
    }
    if (!query)
        ZOV_SetVideoAdjustments(index, value);
    return current;
}

// Sends the whole state to the board: configuration first, then the saved adjustments, converted
// with the factory values of the standard and input now in force. Those fields must be stored
// before the call.
void ApplyVideoSetup() {
    PluginState &s = state();
    // The swap of 0 and 1 below works on this copy. Done on the state, it would turn the source
    // round again at each setup.
    int source = s.source;
    if (s.older())
        source = s.input == 1 ? 0 : 1;
    else if ((s.input == 0 || s.input == 2) && (source == 0 || source == 1))
        source ^= 1;
    ZOV_SetVideoConfig(s.inputTypes[static_cast<std::size_t>(s.input)], s.standard, source,
                       s.settings.syncOnGreen ? 1 : 0);
    if (s.settings.syncMode)
        ZOV_SetMiscParm(15, 1);
    // The builds differ only in whether contrast or brightness goes first.
    const auto order = s.older() ? std::array{kCodeContrast, kCodeBrightness, kCodeHue, kCodeSaturation}
                                 : std::array{kCodeBrightness, kCodeContrast, kCodeHue, kCodeSaturation};
    for (const std::uint32_t code : order)
        ApplyAdjustment(static_cast<int>(code), kSavedValue, false);
}

} // namespace orvessa::acq
