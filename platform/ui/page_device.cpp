/*
 * Turns a page layout's drawing calls into painter output on a printer or into a list of character
 * cells. A font has to be selected before drawing: that stores the font and its cell measures, and
 * later calls rely on them, the painter for the ascent, the recorder for line height and character
 * width. The painter's device can measure before painting starts and receives its font again once
 * the painter is active. The recorder counts sheets as they start and tags each entry with the
 * current sheet, so a page can be rebuilt later as lines of text.
 */
#include "platform/ui/page_device.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace orvessa::ui {

namespace {

// An inch is 0.0254 m, so this is about 39.37; 600 dpi becomes 23622 dots per metre after
// rounding.
constexpr double kInchesPerMetre = 1 / 0.0254;

QString fromUtf8(const std::string &text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

} // namespace

PageGeometry pageGeometryOf(const QPrinter &printer) {
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const QRectF paper = printer.paperRect(QPrinter::Millimeter);
    PageGeometry g;
    // The cast cuts the fraction off, so a width of 4960.6 is reported as 4960 and a layout does
    // not reach past the printable area.
    g.widthPx = static_cast<int>(page.width());
    g.heightPx = static_cast<int>(page.height());
    g.dpiX = printer.logicalDpiX();
    g.dpiY = printer.logicalDpiY();
    g.paperWidthMm = static_cast<int>(std::lround(paper.width()));
    g.paperHeightMm = static_cast<int>(std::lround(paper.height()));
    return g;
}

FontCell measureFont(const QFont &font, QPaintDevice &device) {
    const QFontMetrics metrics(font, &device);
    return {metrics.lineSpacing(), metrics.averageCharWidth(), metrics.ascent()};
}

int PageDevice::textWidth(const std::string &text) const { return QFontMetrics(font_).horizontalAdvance(fromUtf8(text)); }

PageGeometry PainterPageDevice::geometry() const { return pageGeometryOf(printer_); }

FontCell PainterPageDevice::selectFont(const QFont &font) {
    font_ = font;
    // An inactive painter cannot take a font, so before that the font is only kept in font_.
    if (painter_.isActive())
        painter_.setFont(font);
    cell_ = measureFont(font, printer_);
    return cell_;
}

// QPainter resets its font when it begins, so one selected earlier has to be set again here.
void PainterPageDevice::painterBegun() { painter_.setFont(font_); }

void PainterPageDevice::drawText(int x, int y, const std::string &text) {
    // QPainter places text by its baseline while callers give the cell's top: y = 100 with an
    // ascent of 30 draws at 130.
    painter_.drawText(QPoint(x, y + cell_.ascent), fromUtf8(text));
}

int PainterPageDevice::textWidth(const std::string &text) const {
    return QFontMetrics(font_, &printer_).horizontalAdvance(fromUtf8(text));
}

void PainterPageDevice::drawRule(int y, int x1, int x2) { painter_.drawLine(x1, y, x2, y); }

TextRecorder::TextRecorder(PageGeometry geometry, Measure measure)
    : geometry_(geometry), measure_(std::move(measure)) {}

void TextRecorder::setFixedCell(FontCell cell) {
    fixed_ = true;
    cell_ = cell;
}

FontCell TextRecorder::selectFont(const QFont &font) {
    font_ = font;
    // A fixed cell wins over measure_, and measure_ over the image; font() reports the new font in
    // each case.
    if (fixed_)
        return cell_;
    if (measure_) {
        cell_ = measure_(font);
        return cell_;
    }
    // One pixel is enough, because only the image's resolution matters for the metrics.
    QImage raster(1, 1, QImage::Format_RGB32);
    raster.setDotsPerMeterX(static_cast<int>(std::lround(geometry_.dpiX * kInchesPerMetre)));
    raster.setDotsPerMeterY(static_cast<int>(std::lround(geometry_.dpiY * kInchesPerMetre)));
    cell_ = measureFont(font, raster);
    return cell_;
}

void TextRecorder::drawText(int x, int y, const std::string &text) {
    // Keeps the divisions below from dividing by zero while no font is selected, and drops text
    // whose cell does not fit whole: on a height of 1000 with lines of 30, y = 970 is kept and 971
    // is not.
    if (cell_.lineHeight <= 0 || cell_.charWidth <= 0 || y + cell_.lineHeight > geometry_.heightPx)
        return;
    texts_.push_back({page_, y / cell_.lineHeight, x / cell_.charWidth, text});
}

int TextRecorder::textWidth(const std::string &text) const {
    return cell_.charWidth * static_cast<int>(fromUtf8(text).size());
}

void TextRecorder::drawRule(int y, int x1, int x2) {
    // Unlike text, a rule needs no line height below it, so y equal to the page height is still
    // recorded.
    if (cell_.lineHeight <= 0 || cell_.charWidth <= 0 || y > geometry_.heightPx)
        return;
    rules_.push_back({page_, y / cell_.lineHeight, x1 / cell_.charWidth, x2 / cell_.charWidth});
}

void TextRecorder::startDocument(const std::string &name) {
    // Comes before the name is stored, since it empties the name; it also sets the page back to 0,
    // so the next sheet is page 1.
    clear();
    documentName_ = name;
    ++documents_;
}

void TextRecorder::startSheet() { ++page_; }

void TextRecorder::endDocument(bool aborted) {
    finished_ = !aborted;
    aborted_ = aborted;
}

std::vector<std::string> TextRecorder::pageLines(int page) const {
    std::vector<std::string> lines;
    for (const RecordedText &t : texts_) {
        if (t.page != page)
            continue;
        if (lines.size() <= static_cast<std::size_t>(t.line))
            lines.resize(t.line + 1);
        std::string &line = lines[t.line];
        // Pads up to the column, because replace throws when it starts past the end. "Total" at
        // column 0 and "12" at column 8 give "Total   12"; a later text overwrites an earlier one
        // in the same columns.
        if (line.size() < static_cast<std::size_t>(t.column))
            line.resize(t.column, ' ');
        line.replace(t.column, t.text.size(), t.text);
    }
    return lines;
}

// The selected font, its cell and the count of documents survive this.
void TextRecorder::clear() {
    documentName_.clear();
    finished_ = aborted_ = false;
    page_ = 0;
    texts_.clear();
    rules_.clear();
}

} // namespace orvessa::ui
