// Freeze and unfreeze, picture files, the clipboard, and the board's misc settings.
#include "programs/MCIZOV32/driver.h"

#include "platform/board/zov.h"
#include "platform/mci/mci_driver.h"

#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <optional>
#include <string>

namespace orvessa::mcizov {

namespace {

struct Picture {
    int x, y, width, height;
};

// The part of the video window a save, load or copy takes: all of it, or "at" (left, top,
// width, height) within it, cut at its edges; for a load a width or height of 0 takes the rest.
// Nothing when "at" has a negative corner or leaves nothing inside the window.
std::optional<Picture> PictureRect(bool hasAt, const Field *at, bool load) {
    std::int16_t v[4] = {};
    ZOV_GetVideoRect(2, v);
    if (!hasAt)
        return Picture{v[0], v[1], v[2], v[3]};
    const int left = Signed(at[0]), top = Signed(at[1]);
    int width = Signed(at[2]), height = Signed(at[3]);
    if (load && width == 0)
        width = v[2] - left;
    if (load && height == 0)
        height = v[3] - top;
    width = std::min(width, v[2] - left);
    height = std::min(height, v[3] - top);
    if (left < 0 || top < 0 || width <= 0 || height <= 0)
        return std::nullopt;
    return Picture{v[0] + left, v[1] + top, width, height};
}

// The mouse cursor is hidden while the screen is read or written.
class HiddenCursor {
public:
    HiddenCursor() : shown_(qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (shown_)
            QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    }
    ~HiddenCursor() {
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
    }
    HiddenCursor(const HiddenCursor &) = delete;
    HiddenCursor &operator=(const HiddenCursor &) = delete;

private:
    bool shown_;
};

// Live video held still while the screen is read, and live again after.
class HeldLive {
public:
    HeldLive() : live_(Instance.live) {
        if (live_)
            ZOV_VideoLive(0, Instance.current.grabAlign | 0x8000);
    }
    ~HeldLive() {
        if (live_)
            ZOV_VideoLive(1, 2);
    }
    HeldLive(const HeldLive &) = delete;
    HeldLive &operator=(const HeldLive &) = delete;

private:
    bool live_;
};

// The whole name, however long: a name cut short would write another file.
std::string NarrowName(Field name) {
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(name)).toStdString();
}

Field ToClipBoard(std::uint32_t flags, const ClipBlock &p) {
    const auto picture = PictureRect(flags & kClipAt, &p.left, false);
    if (!picture)
        return mci::kErrorOutOfRange;
    HeldLive held;
    HiddenCursor hidden;
    ZOV_ScreenToDIB(picture->x, picture->y, picture->width, picture->height, 1, nullptr);
    return 0;
}

} // namespace

Field MCIFreeze() {
    const DriverSettings &s = Instance.current;
    const int mode = s.flashType | 0x4000 | (s.fieldRep != 0 ? 0x8000 : 0);
    ZOV_VideoGrab(s.grabAlign, mode, s.flashDelay & 0xFF, s.flashDelay >> 8);
    Instance.live = false;
    return 0;
}

Field MCIUnfreeze() {
    ZOV_VideoLive(1, 2);
    Instance.live = true;
    return 0;
}

Field MCISave(std::uint32_t flags, FileBlock *parms) {
    if (!(flags & kFileName) || !parms->name)
        return mci::kErrorMissingParameter;
    const auto picture = PictureRect(flags & kFileAt, &parms->left, false);
    if (!picture)
        return mci::kErrorOutOfRange;
    const std::string name = NarrowName(parms->name);
    const int depth = flags & kFileDepth ? Signed(parms->depth) : 24;
    const int option = flags & kFileFlags ? Signed(parms->flags) : 0;
    HeldLive held;
    HiddenCursor hidden;
    const int saved =
        ZOV_SaveFile(name.c_str(), picture->x, picture->y, picture->width, picture->height, depth, option, nullptr, -1);
    return saved == -1 ? mci::kErrorInvalidFile : 0;
}

Field MCILoad(std::uint32_t flags, FileBlock *parms) {
    if (!(flags & kFileName) || !parms->name)
        return mci::kErrorMissingParameter;
    const auto picture = PictureRect(flags & kFileAt, &parms->left, true);
    if (!picture)
        return mci::kErrorOutOfRange;
    const std::string name = NarrowName(parms->name);
    HiddenCursor hidden;
    const int loaded = ZOV_LoadFile(name.c_str(), picture->x, picture->y, picture->width, picture->height, 0, nullptr, -1);
    return loaded == -1 ? mci::kErrorInvalidFile : 0;
}

Field MCICut(std::uint32_t flags, ClipBlock *parms) { return ToClipBoard(flags, *parms); }
Field MCICopy(std::uint32_t flags, ClipBlock *parms) { return ToClipBoard(flags, *parms); }
Field MCIPaste() { return mci::kErrorUnsupportedFunction; }
Field MCIDelete() { return mci::kErrorUnsupportedFunction; }

Field MCISetMisc(std::uint32_t flags, SetMiscBlock *parms) {
    if (!(flags & kMiscValue))
        return mci::kErrorMissingParameter;
    if (flags & kMiscIndex) {
        // Index 2 takes the address of a rectangle, which a number is not.
        if (Signed(parms->index) == 2)
            return mci::kErrorUnsupportedFunction;
        return ZOV_SetMiscParm(Signed(parms->index), Signed(parms->value)) == -1 ? 1 : 0;
    }
    if (flags & kMiscAdjust)
        return ZOV_SetVideoAdjustments(Signed(parms->adjust), Signed(parms->value)) == -1 ? 1 : 0;
    return mci::kErrorMissingParameter;
}

Field MCIGetMisc(std::uint32_t flags, GetMiscBlock *parms) {
    if (flags & kMiscIndex) {
        std::int32_t values[8] = {};
        const int answer = ZOV_GetMiscParm(Signed(parms->index), values);
        parms->answer = values[0];
        return answer == -1 ? 1 : 0;
    }
    if (flags & kMiscAdjust) {
        parms->answer = ZOV_GetVideoAdjustments(Signed(parms->adjust));
        return 0;
    }
    return mci::kErrorMissingParameter;
}

} // namespace orvessa::mcizov
