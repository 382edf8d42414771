/*
 * Paints rectangles, frames, buttons and bevels into a small image and checks single pixels of the
 * result. Each test fills in a drawing record, lets the tools draw from it through Canvas::paint,
 * and then reads colours at the edges. Some tests also check what Draw leaves behind in the
 * record, since its width and colours carry over to the next call.
 */
#include "custlib/drawing_tools.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// A colour that none of the tests draws with, so a pixel still showing it was not painted.
const QRgb Untouched = qRgb(0xFF, 0x00, 0xFF);
const QRgb White = qRgb(0xFF, 0xFF, 0xFF), Grey = qRgb(0x80, 0x80, 0x80), Black = qRgb(0, 0, 0);
const QRgb Light = qRgb(0xC0, 0xC0, 0xC0);

// The record's rectangle is (10, 10) - (30, 30): pixels 10..29.
struct Canvas {
    QImage image{40, 40, QImage::Format_RGB32};
    TDrawingRecord record;
    Canvas() {
        image.fill(Untouched);
        record.left = record.top = 10;
        record.right = record.bottom = 30;
    }
    // The tools work on the record itself, so a callback can still set width or style after they
    // are built. The painter ends with this call, before the pixels are read.
    template <typename F> void paint(F f) {
        QPainter dc(&image);
        TDrawingTools tools(record);
        f(tools, dc);
    }
    QRgb at(int x, int y) const { return image.pixel(x, y); }
};

} // namespace

TEST(DrawingTools, KindZeroDrawsTheRectangleAndDrawResetsInsetAndKind) {
    Canvas c;
    c.paint([&](TDrawingTools &t, QPainter &dc) {
        t.Draw(dc, 0, 0);
        EXPECT_EQ(c.record.inset, 0);
        EXPECT_EQ(c.record.kind, 1);
    });
    EXPECT_EQ(c.at(10, 10), Grey);
    EXPECT_EQ(c.at(29, 29), Grey);
    EXPECT_EQ(c.at(30, 30), Untouched);
    EXPECT_EQ(c.at(20, 20), Untouched) << "the null brush leaves the inside alone";
}

TEST(DrawingTools, FramesDrawOneRingPerWidthStepInward) {
    Canvas c;
    c.paint([&](TDrawingTools &t, QPainter &dc) {
        c.record.width = 3; // style 1: sunken, dark at the top-left
        t.Draw(dc, DrawKindFrames, 0);
    });
    // Ring j sits j pixels in from each side: columns 10, 11 and 12 on the left, 29, 28 and 27 on
    // the right.
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(c.at(10 + j, 15), Grey) << "ring " << j << " left";
        EXPECT_EQ(c.at(15, 10 + j), Grey) << "ring " << j << " top";
        EXPECT_EQ(c.at(29 - j, 15), White) << "ring " << j << " right";
        EXPECT_EQ(c.at(15, 29 - j), White) << "ring " << j << " bottom";
    }
    EXPECT_EQ(c.at(13, 15), Untouched);
    EXPECT_EQ(c.at(29, 10), Untouched) << "edges leave out their last pixel";

    Canvas none;
    none.paint([&](TDrawingTools &t, QPainter &dc) {
        none.record.width = 0;
        t.Draw(dc, DrawKindFrames, 0);
    });
    EXPECT_EQ(none.image.pixel(10, 15), Untouched);
}

TEST(DrawingTools, ButtonFrameShowsReleasedAndPressedLooks) {
    Canvas up;
    up.paint([&](TDrawingTools &t, QPainter &dc) {
        up.record.style = DrawStyleRaised;
        t.Draw(dc, DrawKindButton, 0);
    });
    EXPECT_EQ(up.at(10, 15), Black);
    EXPECT_EQ(up.at(11, 15), White);
    EXPECT_EQ(up.at(12, 15), White);
    EXPECT_EQ(up.at(28, 15), Grey);
    EXPECT_EQ(up.at(27, 15), Grey);
    EXPECT_EQ(up.record.width, 2);

    Canvas down;
    // The style stays at its default, the sunken one, which a button shows as pressed.
    down.paint([&](TDrawingTools &t, QPainter &dc) { t.Draw(dc, DrawKindButton, 0); });
    EXPECT_EQ(down.at(10, 15), Black);
    EXPECT_EQ(down.at(11, 15), Grey);
    EXPECT_EQ(down.at(15, 11), Grey);
    EXPECT_EQ(down.at(28, 15), Untouched) << "pressed: only the top-left line";
    EXPECT_EQ(down.record.width, 1);

    Canvas inset;
    inset.paint([&](TDrawingTools &t, QPainter &dc) {
        inset.record.style = DrawStyleRaised;
        // A negative value shrinks the rectangle: its left edge moves from 10 to 11.
        t.Draw(dc, DrawKindButton, -1);
    });
    EXPECT_EQ(inset.at(10, 15), Untouched) << "inset -1 spares the outermost ring";
    EXPECT_EQ(inset.at(11, 15), Black);
}

TEST(DrawingTools, DoubleEdgeWithOutsetAndTheColoursItLeaves) {
    Canvas c;
    c.paint([&](TDrawingTools &t, QPainter &dc) {
        c.record.style = DrawStyleRaised;
        // Grown by 1, the rectangle covers pixels 9 to 30 and carries the inner ring; the outer
        // ring lies one further out, at 8 and 31.
        t.Draw(dc, DrawKindDouble, 1);
        EXPECT_EQ(c.record.lightColor, QColor(Light));
        EXPECT_EQ(c.record.darkColor, QColor(Black));
        // The 5 counts from the record's own rectangle, not on top of the earlier 1: left 10 - 5 =
        // 5, right 29 + 5 = 34.
        t.Draw(dc, DrawKindFrames, 5); // now in light grey and black
    });
    EXPECT_EQ(c.at(8, 15), White) << "outer ring two pixels outside";
    EXPECT_EQ(c.at(9, 15), Light);
    EXPECT_EQ(c.at(31, 15), Grey);
    EXPECT_EQ(c.at(30, 15), Black);
    EXPECT_EQ(c.at(5, 15), Light);
    EXPECT_EQ(c.at(34, 15), Black);
}

TEST(DrawingTools, BevelFillsWithTheBrushWithoutOutline) {
    Canvas c;
    c.paint([&](TDrawingTools &t, QPainter &dc) {
        t.SetBrushColor(QColor(0, 0x80, 0), c.record.brush);
        c.record.style = DrawStyleRaised;
        t.Draw(dc, DrawKindBevel, 0);
    });
    EXPECT_EQ(c.at(20, 20), qRgb(0, 0x80, 0));
    EXPECT_EQ(c.at(10, 15), White) << "raised bevel: the light pen on all four lines";
    EXPECT_EQ(c.at(29, 15), White);
}
