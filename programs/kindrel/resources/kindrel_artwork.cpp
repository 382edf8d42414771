// The report manager's pictures, painted by code: the tool bar's images (35 x 35: a report
// page with the emblem of its report), the bitmap OK and Cancel buttons (up, down, focused)
// and the icons.
#include "platform/ui/bitmaps.h"
#include "reports/app/report_ids.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace orvessa {

namespace {

using namespace orvessa::reports;

// One palette for the tool images, buttons and icons below, so a change of colour here reaches
// them together.
const QColor Navy(0x1F, 0x3A, 0x5F);
const QColor Teal(0x2A, 0x7F, 0x8F);
const QColor Amber(0xE8, 0xA3, 0x3D);
const QColor Green(0x2E, 0x9E, 0x5B);
const QColor Red(0xC0, 0x39, 0x2B);
const QColor Paper(0xF8, 0xF9, 0xFB);
const QColor Face(0xC0, 0xC0, 0xC0);

using Draw = std::function<void(QPainter &)>;

// A new QPixmap holds undefined pixels, hence the transparent fill before anything is painted. The
// callback gets a painter with antialiasing on and may switch it off, as ButtonFace does.
QPixmap Picture(int w, int h, const Draw &draw) {
    QPixmap px(w, h);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return px;
}

// Round caps reach half the pen's width past the end points, which counts near an image's edge: a
// 2.6 wide line ending at x 31 covers up to 32.3.
QPen Line(const QColor &c, qreal width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A report page with a folded corner and a few printed lines, on the left of the image.
void Page(QPainter &p) {
    QPainterPath page;
    page.moveTo(4, 2.5);
    page.lineTo(20, 2.5);
    page.lineTo(26, 8.5);
    page.lineTo(26, 31.5);
    page.lineTo(4, 31.5);
    page.closeSubpath();
    p.setPen(Line(Navy, 1.3));
    p.setBrush(Paper);
    p.drawPath(page);
    p.drawPolyline(QPolygonF{QPointF(20, 2.5), QPointF(20, 8.5), QPointF(26, 8.5)});
    p.setPen(Line(QColor(0x9A, 0xA8, 0xB8), 1.2));
    // The rows lie at y 7, 10.2, 13.4 and 16.6. The first stops at x 17 because the folded corner
    // starts at x 20 and reaches down to y 8.5; the others pass below it.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(7.5, 7 + i * 3.2), QPointF(i == 0 ? 17 : 22.5, 7 + i * 3.2));
}

// The emblem of a report in the lower right corner, on a round badge.
void Badge(QPainter &p, const QColor &ring) {
    // The white disc spans 15.5 to 33.5 both ways and hides the page's corner, so it must come
    // after Page and before the emblem. Its centre, 24.5, is what the emblems are placed around.
    p.setPen(Line(ring, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(15.5, 15.5, 18, 18));
}

// Fits a figure into a square of side s with its top left corner at (x, y). At x 18.5 and s 12 the
// middle is 24.5, the centre of the badge.
void Person(QPainter &p, qreal x, qreal y, qreal s, const QColor &c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(x + s * 0.32, y, s * 0.36, s * 0.36));
    QPainterPath body;
    body.moveTo(x + s * 0.1, y + s);
    // The control points lie at 0.45 s, but the curve itself rises only to about 0.59 s. The head
    // ends at 0.36 s, so a gap stays between head and shoulders.
    body.cubicTo(x + s * 0.1, y + s * 0.45, x + s * 0.9, y + s * 0.45, x + s * 0.9, y + s);
    body.closeSubpath();
    p.drawPath(body);
}

void Card(QPainter &p, qreal x, qreal y, const QColor &stripe) {
    p.setPen(Line(Navy, 1.1));
    p.setBrush(QColor(0xDD, 0xEB, 0xF5));
    p.drawRoundedRect(QRectF(x, y, 11, 7.5), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(stripe);
    // The stripe keeps 0.6 clear of both sides, just more than the 0.55 by which the outline
    // reaches inwards.
    p.drawRect(QRectF(x + 0.6, y + 1.8, 9.8, 1.6));
}

// The shape fills a box 6 wide and 9.5 high from (x, y); drawPolygon joins the last point to the
// first.
void Bolt(QPainter &p, qreal x, qreal y) {
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    p.drawPolygon(QPolygonF{QPointF(x + 3.5, y), QPointF(x, y + 5.5), QPointF(x + 2.6, y + 5.5), QPointF(x + 1.2, y + 9.5),
                            QPointF(x + 6, y + 3.6), QPointF(x + 3.4, y + 3.6), QPointF(x + 5, y)});
}

void Point(QPainter &p, qreal x, qreal y, const QColor &lamp) {
    p.setPen(Line(Navy, 1.3));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, y, 9, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(lamp);
    // An inset of 2.5 and a width of 4 put the lamp's centre at 4.5, the middle of the 9 wide
    // ring.
    p.drawEllipse(QRectF(x + 2.5, y + 2.5, 4, 4));
}

// Paints from back to front: page, badge, emblem. Capturing by reference works because Picture
// calls the callback before it returns.
QPixmap ReportImage(const Draw &emblem, const QColor &ring = Teal) {
    return Picture(kToolImageSize, kToolImageSize, [&](QPainter &p) {
        Page(p);
        Badge(p, ring);
        emblem(p);
    });
}

QPixmap Printer() {
    return Picture(kToolImageSize, kToolImageSize, [](QPainter &p) {
        p.setPen(Line(Navy, 1.3));
        p.setBrush(Paper);
        // Order gives the depth: the body, from y 13.5, covers the end of this sheet at 14.5,
        // while the lower sheet is painted last and lies in front of the body.
        p.drawRect(QRectF(9.5, 3.5, 16, 11));
        p.setBrush(QColor(0x9A, 0xA8, 0xB8));
        p.drawRoundedRect(QRectF(3.5, 13.5, 28, 12), 2, 2);
        p.setBrush(Paper);
        p.drawRect(QRectF(9.5, 21.5, 16, 10));
        p.setPen(Line(QColor(0x9A, 0xA8, 0xB8), 1.1));
        p.drawLine(QPointF(12, 25), QPointF(23, 25));
        p.drawLine(QPointF(12, 28), QPointF(20, 28));
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawEllipse(QRectF(26, 16.5, 3, 3));
    });
}

QPixmap Preview() {
    return Picture(kToolImageSize, kToolImageSize, [](QPainter &p) {
        Page(p);
        p.setPen(Line(Navy, 2.2));
        // An alpha of 200 out of 255 lets the page's lines show faintly through the lens.
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(QRectF(14.5, 14.5, 12, 12));
        p.setPen(Line(Navy, 3.2));
        // The lens has its centre at 20.5 and a radius of 6, so its rim crosses the diagonal near
        // 24.7, where the handle begins.
        p.drawLine(QPointF(25, 25), QPointF(31.5, 31.5));
    });
}

QPixmap Help() {
    return Picture(kToolImageSize, kToolImageSize, [](QPainter &p) {
        p.setPen(Line(Navy, 1.6));
        p.setBrush(QColor(0xDD, 0xEB, 0xF5));
        p.drawEllipse(QRectF(4, 4, 27, 27));
        QFont font("Liberation Sans");
        font.setBold(true);
        // A size in pixels keeps the mark in proportion to its circle whatever the screen's
        // resolution.
        font.setPixelSize(20);
        p.setFont(font);
        p.setPen(Navy);
        p.drawText(QRectF(4, 4, 27, 27), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QPixmap Exit() {
    return Picture(kToolImageSize, kToolImageSize, [](QPainter &p) {
        p.setPen(Line(Navy, 1.4));
        p.setBrush(QColor(0xE9, 0xEE, 0xF4));
        p.drawRect(QRectF(5.5, 3.5, 16, 28));
        p.setBrush(Teal);
        // The leaf's free edge runs from y 6.5 to 33, lower than the frame at both ends, which
        // makes the door look ajar.
        p.drawPolygon(QPolygonF{QPointF(5.5, 3.5), QPointF(16, 6.5), QPointF(16, 33), QPointF(5.5, 31.5)});
        p.setPen(Line(Red, 2.6));
        p.drawLine(QPointF(20, 17.5), QPointF(31, 17.5));
        p.drawPolyline(QPolygonF{QPointF(27, 13.5), QPointF(31, 17.5), QPointF(27, 21.5)});
    });
}

// Passes functions, not pixmaps, so that painting can wait: main registers before it constructs
// the application object, and a QPixmap needs a running QGuiApplication.
void RegisterToolImages() {
    ui::registerBitmap(ToolPrint, Printer);
    ui::registerBitmap(ToolPreview, Preview);
    ui::registerBitmap(ToolCardholder, [] { return ReportImage([](QPainter &p) { Person(p, 18.5, 18, 12, Navy); }); });
    ui::registerBitmap(ToolAccess, [] {
        return ReportImage([](QPainter &p) {
            p.setPen(Line(Amber, 2.2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(18.5, 20.5, 6, 6));
            // The ring spans x 18.5 to 24.5 with its centre at y 23.5, so the shaft starts on its
            // right edge.
            p.drawLine(QPointF(24.5, 23.5), QPointF(30.5, 23.5));
            p.drawLine(QPointF(28.5, 23.5), QPointF(28.5, 27));
        });
    });
    ui::registerBitmap(ToolCardStates, [] {
        return ReportImage([](QPainter &p) {
            Card(p, 18.5, 20.5, Navy);
            p.setPen(Qt::NoPen);
            p.setBrush(Green);
            p.drawEllipse(QRectF(25.5, 25, 5, 5));
        });
    });
    ui::registerBitmap(ToolCardDiff, [] {
        return ReportImage([](QPainter &p) {
            Card(p, 17.5, 19, Navy);
            // The second card starts at y 23.5, below the first one's stripe, which ends at 22.4,
            // so both stripes stay visible.
            Card(p, 20.5, 23.5, Red);
        });
    });
    ui::registerBitmap(ToolPointStates, [] { return ReportImage([](QPainter &p) { Point(p, 20, 20, Green); }); });
    ui::registerBitmap(ToolCardEvents, [] {
        return ReportImage([](QPainter &p) {
            Card(p, 17.5, 19.5, Navy);
            Bolt(p, 25, 22);
        });
    });
    ui::registerBitmap(ToolPointEvents, [] {
        return ReportImage([](QPainter &p) {
            Point(p, 17.5, 19.5, Red);
            // The lamp ends at x 24 and the bolt begins at 25, so the red stays uncovered.
            Bolt(p, 25, 22);
        });
    });
    ui::registerBitmap(ToolSystemEvents, [] {
        return ReportImage(
            [](QPainter &p) {
                p.setPen(Line(Navy, 1.2));
                p.setBrush(QColor(0xDD, 0xEB, 0xF5));
                p.drawRect(QRectF(18.5, 19.5, 12, 8.5));
                Bolt(p, 21.5, 20);
            },
            Amber);
    });
    ui::registerBitmap(ToolOperator, [] {
        return ReportImage(
            [](QPainter &p) {
                Person(p, 18.5, 18, 12, Teal);
                p.setPen(Qt::NoPen);
                p.setBrush(Amber);
                p.drawRect(QRectF(23, 26.5, 3, 3));
            },
            Navy);
    });
    ui::registerBitmap(ToolSystem, [] {
        return ReportImage([](QPainter &p) {
            p.setPen(Line(Navy, 1.2));
            p.drawLine(QPointF(24.5, 19.5), QPointF(19.5, 28.5));
            p.drawLine(QPointF(24.5, 19.5), QPointF(29.5, 28.5));
            p.drawLine(QPointF(19.5, 28.5), QPointF(29.5, 28.5));
            p.setPen(Qt::NoPen);
            p.setBrush(Teal);
            // Painted after the lines so that the discs cover their ends. This form of drawEllipse
            // takes a centre and two radii, not a bounding rectangle.
            for (const QPointF &c : {QPointF(24.5, 19.5), QPointF(19.5, 28.5), QPointF(29.5, 28.5)})
                p.drawEllipse(c, 2.6, 2.6);
        });
    });
    ui::registerBitmap(ToolHelp, Help);
    ui::registerBitmap(ToolExit, Exit);
}

// Focus is drawn as Up with a dotted frame added; only Down changes the edges and moves the
// content.
enum class ButtonState { Up, Down, Focus };

// A 3-D push button face with a glyph and its caption, as the bitmap buttons draw them.
QPixmap ButtonFace(const QString &caption, bool ok, ButtonState state) {
    return Picture(86, 30, [&](QPainter &p) {
        const QRectF r(0.5, 0.5, 85, 29);
        // Without antialiasing the one pixel edges stay sharp; it is switched on again for the
        // glyph and caption.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(0, 0, 86, 30), Face);
        const bool down = state == ButtonState::Down;
        // Light falls from the top left: white above and dark below looks raised, and Down swaps
        // the two. The right and bottom lines come second and so own the corners they share with
        // the first pair.
        p.setPen(down ? QColor(0x80, 0x80, 0x80) : Qt::white);
        p.drawLine(QPointF(0, 0), QPointF(85, 0));
        p.drawLine(QPointF(0, 0), QPointF(0, 29));
        p.setPen(down ? Qt::white : QColor(0x40, 0x40, 0x40));
        p.drawLine(QPointF(85, 0), QPointF(85, 29));
        p.drawLine(QPointF(0, 29), QPointF(85, 29));
        if (state == ButtonState::Focus) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawRect(r.adjusted(3, 3, -4, -4));
        }
        // A pressed button moves its glyph and caption one pixel right and down while the face
        // stays put: the tick's first point goes from (12, 15) to (13, 16).
        const qreal shift = down ? 1 : 0;
        p.setRenderHint(QPainter::Antialiasing);
        if (ok) {
            p.setPen(Line(Green, 2.6));
            p.drawPolyline(QPolygonF{QPointF(12 + shift, 15 + shift), QPointF(17 + shift, 20 + shift),
                                     QPointF(25 + shift, 9 + shift)});
        } else {
            p.setPen(Line(Red, 2.6));
            p.drawLine(QPointF(12 + shift, 9 + shift), QPointF(23 + shift, 20 + shift));
            p.drawLine(QPointF(23 + shift, 9 + shift), QPointF(12 + shift, 20 + shift));
        }
        QFont font("Liberation Sans");
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(30 + shift, shift, 50, 29), Qt::AlignVCenter | Qt::AlignLeft, caption);
    });
}

// The flag picks only the tick or the cross, and the caption is given apart from it, so the two
// must be kept in step in each entry.
void RegisterButtons() {
    ui::registerBitmap(kBitmapOkUp, [] { return ButtonFace("OK", true, ButtonState::Up); });
    ui::registerBitmap(kBitmapOkDown, [] { return ButtonFace("OK", true, ButtonState::Down); });
    ui::registerBitmap(kBitmapOkFocus, [] { return ButtonFace("OK", true, ButtonState::Focus); });
    ui::registerBitmap(kBitmapCancelUp, [] { return ButtonFace("Cancel", false, ButtonState::Up); });
    ui::registerBitmap(kBitmapCancelDown, [] { return ButtonFace("Cancel", false, ButtonState::Down); });
    ui::registerBitmap(kBitmapCancelFocus, [] { return ButtonFace("Cancel", false, ButtonState::Focus); });
}

// The program: a stack of report pages with a printer's green light. The report windows: one page.
void RegisterIcons() {
    ui::registerBitmap(kIconMain, [] {
        return Picture(32, 32, [](QPainter &p) {
            p.setPen(Line(Navy, 1.3));
            p.setBrush(QColor(0xDD, 0xEB, 0xF5));
            // The rear sheet goes first; the front one lies 5 to the left and 5 lower and covers
            // most of it.
            p.drawRect(QRectF(9.5, 2.5, 18, 22));
            p.setBrush(Paper);
            p.drawRect(QRectF(4.5, 7.5, 18, 22));
            p.setPen(Line(Teal, 1.4));
            for (int i = 0; i < 4; ++i)
                p.drawLine(QPointF(7.5, 12 + i * 4), QPointF(19.5, 12 + i * 4));
            p.setPen(Qt::NoPen);
            p.setBrush(Green);
            p.drawEllipse(QRectF(22, 22, 8, 8));
        });
    });
    ui::registerBitmap(kIconReport, [] {
        return Picture(32, 32, [](QPainter &p) {
            // Page draws in tool image units, so the painter is scaled by 32/35, about 0.91, and
            // the page's lower edge moves from 31.5 to 28.8. Writing 32.0 keeps the division from
            // being done in integers, which would give 0.
            p.scale(32.0 / kToolImageSize, 32.0 / kToolImageSize);
            Page(p);
        });
    });
}

} // namespace

// Has no guard of its own against a second call; RegisterKindrelResources calls it under its once
// flag.
void RegisterKindrelArtwork() {
    RegisterToolImages();
    RegisterButtons();
    RegisterIcons();
}

} // namespace orvessa
