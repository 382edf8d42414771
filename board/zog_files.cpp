// Picture files of the grab application: Save Image, Load Image, Copy, Series File, and series
// of pictures by menu, timer or remote switch. The board library reads and writes the formats.
#include "board/zog_file_names.h"
#include "board/zog_frame.h"
#include "board/zog_session.h"
#include "platform/board/zov.h"
#include "platform/ui/message_box.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace orvessa::zog {

namespace {

// The wait cursor for the life of a file operation.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

constexpr const char *kDefaultSeriesBase = "ZOG.BMP";

} // namespace

void ZogSession::ShowFileError(const char *text) { ui::messageBox(frame_, text, "", ui::BoxOk | ui::BoxIconExclamation); }

// The open-file dialog all three file commands share; the filter chosen is kept for the run.
std::optional<std::string> ZogSession::ChooseImageFile(const char *title) {
    const ui::FileChoiceRequest request{title, ParseFilterText(kImageFilterText), filterIndex, false, {}, {}};
    const auto choice = ui::chooseFile(frame_, request);
    if (!choice)
        return std::nullopt;
    filterIndex = choice->filterIndex;
    return WithFilterExtension(choice->path, choice->filterIndex);
}

int ZogSession::SavingBits() const { return display.bitsPerPixel == 8 && filterIndex == 2 ? 8 : 24; }

// The picture the buffer holds, at its own size: the window may have been sized since the grab,
// and the buffer's rows are as long as the picture's.
bool ZogSession::SaveFrozenPicture(const std::string &name) {
    if (pictureWidth == 0 || pictureHeight == 0)
        return false;
    WaitCursor wait;
    return ZOV_SaveFile(name.c_str(), 0, 0, pictureWidth, pictureHeight, SavingBits(), settings.QFactor, frozen.data(),
                        -1) == 0;
}

void ZogSession::SaveImage() {
    Freeze();
    const auto name = ChooseImageFile("Save Image");
    if (!name)
        return;
    std::error_code ec;
    if (std::filesystem::exists(*name, ec) &&
        ui::messageBox(frame_, "Image file exists.  Overwrite?", "Save Image",
                       ui::BoxOkCancel | ui::BoxIconExclamation) == ui::AnswerCancel)
        return;
    if (!SaveFrozenPicture(*name))
        ShowFileError("File Save Error");
}

void ZogSession::LoadImage() {
    Freeze();
    const auto name = ChooseImageFile("Load Image");
    if (!name)
        return;
    std::int16_t size[2] = {};
    if (ZOV_GetImageSize(name->c_str(), size) != 0) {
        ShowFileError("File Load Error");
        return;
    }
    const int width = std::min<int>(size[0], maximum.clientWidth) / 4 * 4;
    const int height = std::min<int>(size[1], maximum.clientHeight);
    // The window stays where it is when it fits the screen there at the picture's size, else it
    // goes to the top-left corner. Keep Aspect would bend the picture's size.
    const ZogRect outer = frame_->OuterRect();
    const bool fits = outer.x + metrics.outerWidth(width) < display.width &&
                      outer.y + metrics.outerHeight(height) < display.height;
    const bool aspect = settings.MaintainAspect;
    settings.MaintainAspect = false;
    MoveWindow(0, 0, width, height, fits ? 2 : 0);
    settings.MaintainAspect = aspect;
    {
        WaitCursor wait;
        if (ZOV_LoadFile(name->c_str(), 0, 0, width, height, 0, frozen.data(), -1) != 0) {
            ShowFileError("File Load Error");
            return;
        }
    }
    pictureWidth = static_cast<std::uint16_t>(width);
    pictureHeight = static_cast<std::uint16_t>(height);
    RestoreScreen();
}

void ZogSession::Copy() {
    StopLive();
    const bool wasLive = live;
    live = false;
    HideCursor();
    ZOV_ScreenToDIB(video.x, video.y, video.width, video.height, 1, nullptr);
    ShowCursor();
    live = wasLive;
    StartLive();
}

void ZogSession::SeriesFile() {
    StopLive();
    const bool wasLive = live;
    live = false;
    if (const auto name = ChooseImageFile("Series Name"))
        seriesBase = *name;
    live = wasLive;
    StartLive();
}

void ZogSession::SetSeries(bool on) {
    if (!on) {
        seriesOn = false;
        frame_->killTimer(kSeriesTimer);
        const ZogRect client = frame_->ClientOnScreen();
        char title[64];
        std::snprintf(title, sizeof title, "%s %dx%d", "Sparvel ZOG", client.width, client.height);
        frame_->setWindowTitle(QString::fromUtf8(title));
        return;
    }
    seriesOn = true;
    frame_->setWindowTitle(QStringLiteral("%1 Saving Series...").arg(QStringLiteral("Sparvel ZOG")));
    seriesNumber = 0;
    seriesTicks = 0;
    if (settings.SeriesGrab == 1) {
        frame_->setTimer(kSeriesTimer, kSeriesTickMs);
        NextSeriesPicture();
    }
}

// One tick a second: a picture when more than `SeriesDelay` ticks have passed since the last.
void ZogSession::OnSeriesTimer() {
    if (!seriesOn || settings.SeriesGrab != 1)
        return;
    if (++seriesTicks > settings.SeriesDelay) {
        seriesTicks = 0;
        NextSeriesPicture();
    }
}

void ZogSession::NextSeriesPicture() {
    if (live)
        GrabCommand();
    const std::string name = SeriesPictureName(seriesBase.empty() ? kDefaultSeriesBase : seriesBase, seriesNumber++);
    if (!SaveFrozenPicture(name)) {
        SetSeries(false);
        ShowFileError("File Save Error");
    }
    GrabCommand();
}

void ZogSession::SwitchAction() {
    switch (settings.SeriesGrab) {
    case 1:
        SetSeries(!seriesOn);
        break;
    case 2:
        if (!seriesOn)
            SetSeries(true);
        NextSeriesPicture();
        break;
    default:
        GrabCommand();
        break;
    }
}

} // namespace orvessa::zog
