// The software preview: the frame buffer as a grey picture of every second (or fourth) pixel
// and row, painted into the host's painter. It shows the frame buffer as it is; a moving picture
// needs an AcqSnap before each paint.
#include "board/acq_host_calls.h"
#include "board/acq_plugin.h"

#include <QPainter>
#include <new>

namespace orvessa::acq {

namespace {

constexpr int kWideFrame = 800;

QList<QRgb> greyPalette() {
    QList<QRgb> greys(256);
    for (int i = 0; i < 256; ++i)
        greys[i] = qRgb(i, i, i);
    return greys;
}

void forgetBlocks(SoftPreview &preview) {
    preview.open = false;
    preview.line = {};
    preview.picture = {};
    preview.greys = {};
}

} // namespace

PreviewGeometry previewGeometry(int frameWidth, int frameHeight) {
    PreviewGeometry g;
    g.step = frameWidth >= kWideFrame ? 4 : 2;
    g.width = frameWidth / g.step;
    g.height = frameHeight / g.step;
    g.stride = (g.width + 3) / 4 * 4;
    return g;
}

std::int32_t AcqSoftPassThruOpen(std::int32_t x, std::int32_t y, std::int32_t *width, std::int32_t *height) {
    PluginState &s = state();
    if (!s.open)
        return 1;
    SoftPreview &p = s.preview;
    forgetBlocks(p);
    p.x = x;
    p.y = y;
    p.sourceWidth = AcqControl(kCodeWidth, 0, nullptr);
    p.sourceHeight = AcqControl(kCodeHeight, 0, nullptr);
    const PreviewGeometry g = previewGeometry(p.sourceWidth, p.sourceHeight);
    p.step = g.step;
    p.width = g.width;
    p.height = g.height;
    p.stride = g.stride;
    if (width)
        *width = p.width;
    if (height)
        *height = p.height;
    // Lines come as grey bytes (the preview switches grey mode on), so a line is a byte a pixel.
    try {
        p.line.assign(static_cast<std::size_t>(p.sourceWidth), 0);
        p.picture.assign(static_cast<std::size_t>(p.stride) * static_cast<std::size_t>(p.height), 0);
    } catch (const std::bad_alloc &) {
        forgetBlocks(p);
        return 4;
    }
    p.greys = greyPalette();
    p.open = true;
    return 0;
}

void AcqSoftPassThru(void *context) {
    PluginState &s = state();
    SoftPreview &p = s.preview;
    if (!s.open || !p.open)
        return;
    const int rows = p.sourceHeight / p.step;
    const bool grey = s.greyMode;
    s.greyMode = true;
    for (int i = 0; i < rows && i < p.height; ++i) {
        AcqGetLine(0, i * p.step, static_cast<std::uint32_t>(p.sourceWidth), p.line.data());
        hostcalls::subsample(p.picture.data() + static_cast<std::size_t>(p.stride) * static_cast<std::size_t>(i),
                             p.line.data(), p.sourceWidth / p.step, p.step);
    }
    s.greyMode = grey;
    auto *painter = static_cast<QPainter *>(context);
    if (!painter)
        return;
    QImage picture(p.picture.data(), p.stride, rows, p.stride, QImage::Format_Indexed8);
    picture.setColorTable(p.greys);
    painter->drawImage(QPoint(p.x, p.y), picture);
}

void AcqSoftPassThruClose() { forgetBlocks(state().preview); }

} // namespace orvessa::acq
