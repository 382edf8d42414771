/*
 * Paints a synthetic video frame for an input and turns it into the picture one video window
 * shows. TestPattern::picture searches its cache and, on a miss, has makePicture run plainFrame,
 * adjusted, fitToWindow and toDisplayFormat in that order. TestPattern::frame adds the moving
 * part: it copies the cached still and fills the rows that stripeAt gives for the time. Both
 * methods share cache_ and may reorder or evict its entries, so a reference from picture is good
 * only until the next call.
 */
#include "platform/board/test_pattern.h"

#include "platform/board/pixels.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvessa::board {

namespace {

constexpr int kNeutral = 32; // adjustments at 32 leave the colours alone
constexpr std::int64_t kStripePeriodMs = 3000;

const char *inputName(const PatternInput &in) {
    static const char *const names[] = {"Composite", "S-Video", "RGB", "Beta"};
    return names[std::clamp(in.type, 0, 3)];
}

// A standard other than 1 is named NTSC. With wendrel set the sources count from 1, so source 0
// reads Comp 1; otherwise the number is shown as it is.
QString label(const PatternInput &in) {
    const QString standard = in.standard == 1 ? QStringLiteral("PAL") : QStringLiteral("NTSC");
    if (in.wendrel)
        return QStringLiteral("%1  Comp %2").arg(standard).arg(in.source + 1);
    return QStringLiteral("%1  %2  Source %3").arg(standard, QLatin1String(inputName(in))).arg(in.source);
}

void drawColumns(QPainter &p, const QList<QColor> &colours, int top, int height, int width) {
    const int n = static_cast<int>(colours.size());
    // Both edges of a column come from one formula, so neighbours meet and the last ends exactly
    // at width: 640 over 7 gives edges 0, 91, 182 and on to 640. A fixed width of 91 would leave 3
    // pixels uncovered.
    for (int i = 0; i < n; ++i)
        p.fillRect(QRect(i * width / n, top, (i + 1) * width / n - i * width / n, height), colours[i]);
}

QImage plainFrame(const PatternInput &in) {
    const QSize size = frameSize(in.standard);
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter p(&frame);
    const int w = size.width(), h = size.height(), barsHeight = h * 2 / 3, middle = h / 12;
    if (in.standard == 1) {
        drawColumns(p, {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black}, 0,
                    barsHeight, w);
        QList<QColor> ramp;
        // The grey levels come out as 0, 36, 72, 109, 145, 182, 218 and 255.
        for (int i = 0; i < 8; ++i)
            ramp.append(QColor(i * 255 / 7, i * 255 / 7, i * 255 / 7));
        drawColumns(p, ramp, barsHeight, middle, w);
    } else {
        const int l = 191;
        drawColumns(p, {QColor(l, l, l), QColor(l, l, 0), QColor(0, l, l), QColor(0, l, 0), QColor(l, 0, l),
                        QColor(l, 0, 0), QColor(0, 0, l)},
                    0, barsHeight, w);
        drawColumns(p, {QColor(0, 0, l), Qt::black, QColor(l, 0, l), Qt::black, QColor(0, l, l), Qt::black,
                        QColor(l, l, l)},
                    barsHeight, middle, w);
    }
    // The band takes whatever rows the divisions leave, so none stays unpainted: 570 rows split
    // into 380, 47 and 143.
    const QRect band(0, barsHeight + middle, w, h - barsHeight - middle);
    p.fillRect(band, QColor(24, 24, 64));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(h / 12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, label(in));
    return frame;
}

// Brightness and contrast act on the luminance, saturation (or the model's filter) and hue on
// the colour difference signals, as a decoder does.
class ColourAdjuster {
public:
    explicit ColourAdjuster(const PatternInput &in) {
        const auto &a = in.adjustments;
        brightness_ = (a[2] - kNeutral) * 4.0;
        // Held at 0 or above, since a negative factor would invert the picture.
        contrast_ = std::max(0, int(a[3])) / double(kNeutral);
        const bool mono = in.type == 0 && !in.wendrel && a[7] != 0;
        saturation_ = mono ? 0.0 : std::max(0, int(in.wendrel ? a[9] : a[1])) / double(kNeutral);
        // 32 steps are half a turn: 32 gives no rotation, 48 gives 90 degrees and 0 gives minus
        // 180.
        const double angle = (a[0] - kNeutral) * std::numbers::pi / kNeutral;
        cos_ = std::cos(angle);
        sin_ = std::sin(angle);
    }
    QRgb operator()(QRgb c) const {
        const double r = qRed(c), g = qGreen(c), b = qBlue(c);
        const double y = 0.299 * r + 0.587 * g + 0.114 * b;
        const double u = b - y, v = r - y;
        // Contrast pivots on mid-grey: with a[3] at 64, luminance 148 becomes 168 before
        // brightness is added.
        const double y2 = (y - 128) * contrast_ + 128 + brightness_;
        const double u2 = (u * cos_ - v * sin_) * saturation_, v2 = (u * sin_ + v * cos_) * saturation_;
        // Green is solved from the luminance weights so that the result has luminance y2; neutral
        // settings give r, g and b back.
        const double r2 = y2 + v2, b2 = y2 + u2, g2 = (y2 - 0.299 * r2 - 0.114 * b2) / 0.587;
        return qRgb(clamp(r2), clamp(g2), clamp(b2));
    }

private:
    static int clamp(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }
    double brightness_, contrast_, saturation_, cos_, sin_;
};

QImage adjusted(const QImage &frame, const ColourAdjuster &adjust) {
    QImage out(frame.size(), QImage::Format_RGB32);
    // The frame repeats a small set of colours, so each is computed once and then looked up.
    QHash<QRgb, QRgb> done;
    for (int y = 0; y < frame.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            auto it = done.constFind(in[x]);
            if (it == done.cend())
                it = done.insert(in[x], adjust(in[x]));
            line[x] = *it;
        }
    }
    return out;
}

QImage fitToWindow(const QImage &frame, const VideoGeometry &g) {
    if (g.scaled)
        return frame.scaled(g.width, g.height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage out(g.width, g.height, QImage::Format_RGB32);
    // Filled after the colours were adjusted, so the border stays black at any brightness.
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawImage(QPoint(-g.xCenter, -g.yCenter), frame);
    return out;
}

VideoPicture makePicture(const PatternInput &in, const VideoGeometry &g, int bits) {
    const ColourAdjuster adjust(in);
    VideoPicture picture;
    picture.display = toDisplayFormat(fitToWindow(adjusted(plainFrame(in), adjust), g), bits);
    // An indexed image gets its colours from its table, so the table must be set before the
    // conversion to RGB32.
    if (bits <= 8)
        picture.display.setColorTable(boardPalette());
    picture.shown = picture.display.convertToFormat(QImage::Format_RGB32);
    picture.stripeValue = packPixel(adjust(qRgb(255, 255, 255)) & 0xFFFFFF, bits);
    picture.stripeShown = 0xFF000000 | unpackPixel(picture.stripeValue, bits);
    return picture;
}

} // namespace

QSize frameSize(int standard) { return standard == 1 ? QSize(760, 570) : QSize(640, 480); }

StripeRows stripeAt(std::int64_t timeMs, int height) {
    if (height <= 0)
        return {};
    const int rows = std::max(2, height / 30);
    // The second modulo keeps times below zero in range: -1 gives phase 2999.
    const auto phase = ((timeMs % kStripePeriodMs) + kStripePeriodMs) % kStripePeriodMs;
    // The stripe starts just above the picture and leaves at the bottom. For height 480 it has 16
    // rows: time 0 gives top -16 and no visible rows, 1500 gives top 232.
    const int top = static_cast<int>(phase * (height + rows) / kStripePeriodMs) - rows;
    const int first = std::max(0, top), last = std::min(height, top + rows);
    return {first, std::max(0, last - first)};
}

const VideoPicture &TestPattern::picture(const PatternInput &input, const VideoGeometry &geometry, int bits) {
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->input == input && it->geometry == geometry && it->bits == bits) {
            if (it != cache_.begin()) {
                // Moved out first, because erase destroys the element.
                Entry found = std::move(*it);
                cache_.erase(it);
                cache_.push_front(std::move(found));
            }
            return cache_.front().picture;
        }
    }
    cache_.push_front({input, geometry, bits, makePicture(input, geometry, bits)});
    // At most four pictures are kept; the back one was used longest ago.
    if (cache_.size() > 4)
        cache_.pop_back();
    return cache_.front().picture;
}

QImage TestPattern::frame(const PatternInput &input, const VideoGeometry &geometry, int bits, std::int64_t timeMs) {
    const VideoPicture &still = picture(input, geometry, bits);
    // The stripe is painted on a copy, so the cached still stays free of it.
    QImage out = still.shown.copy();
    const StripeRows stripe = stripeAt(timeMs, out.height());
    QPainter(&out).fillRect(QRect(0, stripe.top, out.width(), stripe.rows), QColor::fromRgb(still.stripeShown));
    return out;
}

} // namespace orvessa::board
