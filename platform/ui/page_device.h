#pragma once
// Pages drawn as a printer's device context is drawn on: text and horizontal rules placed in
// device pixels with one selected font, the page's size and resolution read from the device.
// A printer (or PDF file, or print preview) draws through QPainter; a recorder keeps what was
// drawn as character cells (page, line, column, text), so a page layout can be checked cell by
// cell instead of pixel by pixel.
#include <QFont>
#include <functional>
#include <string>
#include <vector>

class QPaintDevice;
class QPainter;
class QPrinter;

namespace orvessa::ui {

// What a program reads of a printer before it lays out pages.
struct PageGeometry {
    int widthPx = 0, heightPx = 0;           // the printable area in device pixels
    int dpiX = 0, dpiY = 0;                  // device pixels per inch
    int paperWidthMm = 0, paperHeightMm = 0; // the sheet, in whole millimetres
};

// A font as a device measures it.
struct FontCell {
    int lineHeight = 0; // height plus external leading
    int charWidth = 0;  // average character width
    int ascent = 0;
};

// The geometry of a printer as it is set up now (its paper, margins and resolution).
PageGeometry pageGeometryOf(const QPrinter &printer);
// The font measured on a device (a printer, or an image of the wanted resolution).
FontCell measureFont(const QFont &font, QPaintDevice &device);

class PageDevice {
public:
    virtual ~PageDevice() = default;

    virtual PageGeometry geometry() const = 0;
    // Makes font the one text is drawn with; its measures.
    virtual FontCell selectFont(const QFont &font) = 0;
    const QFont &font() const { return font_; }
    // Text whose line cell has its top left corner at (x, y).
    virtual void drawText(int x, int y, const std::string &text) = 0;
    // How far text in the selected font reaches, in device pixels (the base measures on the
    // screen).
    virtual int textWidth(const std::string &text) const;
    // A horizontal rule at height y from x1 to x2.
    virtual void drawRule(int y, int x1, int x2) = 0;

protected:
    QFont font_;
};

// Draws with a painter that its owner begins on a printer; measures on that printer (also
// before the painter has begun).
class PainterPageDevice : public PageDevice {
public:
    PainterPageDevice(QPrinter &printer, QPainter &painter) : printer_(printer), painter_(painter) {}

    PageGeometry geometry() const override;
    FontCell selectFont(const QFont &font) override;
    void drawText(int x, int y, const std::string &text) override;
    int textWidth(const std::string &text) const override;
    void drawRule(int y, int x1, int x2) override;
    // The painter has begun: it takes the selected font.
    void painterBegun();

private:
    QPrinter &printer_;
    QPainter &painter_;
    FontCell cell_;
};

struct RecordedText {
    int page = 0; // sheets counted from 1 in the order they were printed
    int line = 0;
    int column = 0;
    std::string text;
};

struct RecordedRule {
    int page = 0;
    int line = 0;
    int fromColumn = 0;
    int toColumn = 0;
};

// Records text and rules as cells of the selected font: line = y / line height, column =
// x / character width. What falls below the page is cut off, as paper does.
class TextRecorder : public PageDevice {
public:
    using Measure = std::function<FontCell(const QFont &)>;
    // Fonts are measured by measure; without one, on an image of the geometry's resolution.
    explicit TextRecorder(PageGeometry geometry, Measure measure = {});

    // Every font measures as this cell (layouts in round numbers).
    void setFixedCell(FontCell cell);

    PageGeometry geometry() const override { return geometry_; }
    FontCell selectFont(const QFont &font) override;
    void drawText(int x, int y, const std::string &text) override;
    // A cell's width per character.
    int textWidth(const std::string &text) const override;
    void drawRule(int y, int x1, int x2) override;

    // The outputs' side: a document starts, a sheet starts, the document ends or is dropped.
    void startDocument(const std::string &name);
    void startSheet();
    void endDocument(bool aborted);

    const std::string &documentName() const { return documentName_; }
    int documents() const { return documents_; }
    bool finished() const { return finished_; }
    bool aborted() const { return aborted_; }
    int pages() const { return page_; }
    const std::vector<RecordedText> &texts() const { return texts_; }
    const std::vector<RecordedRule> &rules() const { return rules_; }
    // The texts of one page placed at their columns, one string per line from line 0 to the
    // last line that holds text.
    std::vector<std::string> pageLines(int page) const;
    // Forgets everything recorded.
    void clear();

private:
    PageGeometry geometry_;
    Measure measure_;
    bool fixed_ = false;
    FontCell cell_;
    std::string documentName_;
    int documents_ = 0;
    bool finished_ = false;
    bool aborted_ = false;
    int page_ = 0;
    std::vector<RecordedText> texts_;
    std::vector<RecordedRule> rules_;
};

} // namespace orvessa::ui
