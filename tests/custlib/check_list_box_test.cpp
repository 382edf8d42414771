/*
 * Checks TCheckListBox in two ways: its drawing methods are called directly on a small image whose
 * pixels can be read, and its behaviour is driven by clicks and keys in a real dialog. With
 * multiple selection the ticks are the selection itself, so GetSelIndexes tells which lines are
 * ticked and the dialog's transfer buffer carries the same indexes. A single-selection resource
 * turns the tick into a radio mark. Painters are ended before the image is read.
 */
#include "custlib/check_list_box.h"
#include "platform/ui/dialog.h"
#include "tests/platform/ui/selection_on_delete.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvessa;
using ui::ControlKind;

namespace {

constexpr int Loops = 80, Single = 81;
const ui::DialogResource kResource{
    7500,
    "Loops",
    {{Loops, ControlKind::ListBox, "", ui::StyleSorted | ui::StyleMultiSelect}, {Single, ControlKind::ListBox}}};

QImage canvas(int w, int h, const QColor &fill) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Pixels compare as 8-bit colours, which is what an image holds.
QString at(const QImage &image, int x, int y) { return QColor(image.pixel(x, y)).name(); }

// Clicks the centre of the line, not its box, so the tests rely on the whole line reacting. Item
// rectangles are in viewport coordinates, which is why the viewport receives the click.
void clickLine(ui::ListBox *box, int row) {
    const QRect r = box->visualRect(box->model()->index(row, 0));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

TEST(CheckListBox, SixteenPixelLineGivesATwelvePixelSunkenBoxAndTwoPixelStrokes) {
    TCheckListBox box;
    const T3D_DrawTools tools;
    const QColor paper(0x12, 0x34, 0x56);
    QImage image = canvas(16, 16, paper);
    QPainter dc(&image);
    // Shrinking 16 by 2 on each side leaves pixels 2 to 13. The outer ring lies on 2 and 13, the
    // inner ring on 3 and 12, and the inside runs from 4 to 11.
    const QRect square = QRect(0, 0, 16, 16).adjusted(2, 2, -2, -2);
    box.DrawCheckBox(dc, square, {});
    box.DrawCheckMark(dc, square, {});
    dc.end();

    // The top right and bottom left corners belong to the light edges: the outer ring is still
    // dark at (12,2) but light at (13,2) and (2,13). The inner ring does the same at (12,3) and
    // (3,12).
    struct Pixel {
        int x, y;
        QColor colour;
        const char *what;
    } pixels[] = {
        {1, 1, paper, "outside the box"},
        {2, 2, tools.buttonShadow, "outer ring, top left"},
        {12, 2, tools.buttonShadow, "outer ring, top"},
        {13, 2, tools.buttonHighlight, "outer ring, right"},
        {2, 13, tools.buttonHighlight, "outer ring, bottom"},
        {14, 14, paper, "box ends at 14"},
        {3, 3, tools.darkShadow, "inner ring, top left"},
        {3, 11, tools.darkShadow, "inner ring, left"},
        {3, 12, tools.light3d, "inner ring, bottom"},
        {12, 3, tools.light3d, "inner ring, right"},
        {4, 4, tools.window, "inside"},
        {10, 5, tools.windowText, "first stroke, top"},
        {10, 6, tools.windowText, "first stroke, two pixels"},
        {10, 7, tools.window, "below the first stroke"},
        {6, 10, tools.windowText, "bottom of the long arm"},
        {5, 8, tools.windowText, "short arm"},
        {4, 8, tools.window, "the tick area starts at 5"},
    };
    for (const Pixel &p : pixels)
        EXPECT_EQ(at(image, p.x, p.y), p.colour.name()) << p.what << " (" << p.x << "," << p.y << ")";
}

TEST(CheckListBox, AClickTogglesALinesTickAndTicksAreTheSelection) {
    ui::Dialog dialog(nullptr, kResource);
    auto *loops = new TCheckListBox(&dialog, Loops);
    // Sorting ignores case, giving east, North, West; by character code "east" would come last.
    // The initial selection {0} counts in the sorted list, so it ticks "east" and not "West",
    // which was given first.
    ui::ListData data{{"West", "North", "east"}, -1, {0}};
    // Bound before create, which fills the list from this data. The dialog keeps working on the
    // same object, so it must outlive the dialog's use of it.
    dialog.transferBuffer().bind(Loops, data);
    dialog.create();
    QApplication::processEvents();
    EXPECT_EQ(loops->GetString(0), "east") << "the resource sorts the lines";
    EXPECT_EQ(loops->GetSelIndexes(), std::vector<int>({0}));

    clickLine(loops, 1);
    clickLine(loops, 2);
    EXPECT_EQ(loops->GetSelIndexes(), std::vector<int>({0, 1, 2})) << "several lines ticked at once";
    clickLine(loops, 0);
    EXPECT_EQ(loops->GetSelIndexes(), std::vector<int>({1, 2}));
    QTest::keyClick(loops, Qt::Key_Space);
    EXPECT_EQ(loops->GetSelIndexes(), std::vector<int>({0, 1, 2})) << "space toggles the focused line";

    // Closing with IdOk is what copies the ticks back into the bound data.
    dialog.closeWindow(ui::IdOk);
    EXPECT_EQ(data.selection, std::vector<int>({0, 1, 2}));
    EXPECT_EQ(loops->MeasureItem(), loops->fontMetrics().height() + 2);
}

TEST(CheckListBox, TickedLineIsDrawnWithItsTickAndAnUntickedOneEmpty) {
    ui::Dialog dialog(nullptr, kResource);
    auto *loops = new TCheckListBox(&dialog, Loops);
    loops->AddStrings({"Alpha", "Beta"});
    loops->SetSel(1, true);
    dialog.show();
    QApplication::processEvents();
    const QImage shot = loops->viewport()->grab().toImage();
    const T3D_DrawTools tools;
    const int h = loops->MeasureItem();
    auto inkInBox = [&](int row) {
        int ink = 0;
        // Row n starts at n * h, and the box is a square of side h at the left. Five pixels in
        // from each side is past the margin of 2 and both rings, so only the tick itself can count
        // as ink.
        for (int y = row * h + 5; y < row * h + h - 5; ++y)
            for (int x = 5; x < h - 5; ++x)
                ink += at(shot, x, y) == tools.windowText.name();
        return ink;
    };
    EXPECT_EQ(inkInBox(0), 0);
    // The line height follows the font and the tick's size with it, so a lower bound is used
    // instead of an exact count.
    EXPECT_GT(inkInBox(1), 4);
    EXPECT_EQ(at(shot, 2, 2), tools.buttonShadow.name());
}

TEST(CheckListBox, DisabledBoxShowsGreyTicksAndEmbossedText) {
    TCheckListBox box;
    const T3D_DrawTools tools;
    // Red occurs in none of the expected greys, so pixels that were not painted cannot pass for
    // drawn ones.
    QImage image = canvas(200, 16, Qt::red);
    QPainter dc(&image);
    const TCheckListBox::ItemState disabled{true, true, false};
    box.ODADrawEntire(dc, QRect(0, 0, 200, 16), "Loop", disabled);
    dc.end();
    EXPECT_EQ(at(image, 4, 4), tools.buttonFace.name()) << "face-coloured box";
    EXPECT_EQ(at(image, 10, 5), tools.buttonShadow.name()) << "grey tick";
    // Embossed text is drawn in a light and a dark colour, so both must appear to the right of the
    // 16 pixel box. They are counted because glyph positions depend on the font.
    int highlight = 0, shadow = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 200; ++x) {
            highlight += at(image, x, y) == tools.buttonHighlight.name();
            shadow += at(image, x, y) == tools.buttonShadow.name();
        }
    EXPECT_GT(highlight, 0);
    EXPECT_GT(shadow, 0);
}

TEST(CheckListBox, SingleSelectionBoxDrawsARadioMarkAndFocusStartsAfterTheMark) {
    ui::Dialog dialog(nullptr, kResource);
    auto *single = new TCheckListBox(&dialog, Single);
    EXPECT_FALSE(single->IsMultipleSelection());
    const T3D_DrawTools tools;
    QImage image = canvas(200, 24, tools.buttonFace);
    QPainter dc(&image);
    single->ODADrawEntire(dc, QRect(0, 0, 200, 24), "Loop", {true, false, false});
    dc.end();
    // Square 24 at the left, shrunk by 6: 12 pixels from 6; the mark sits in its middle.
    EXPECT_EQ(at(image, 12, 12), tools.windowText.name());
    EXPECT_EQ(at(image, 9, 9), tools.window.name()) << "inside the frame, outside the mark";
    EXPECT_EQ(at(image, 7, 12), tools.darkShadow.name()) << "sunken: dark at the left";
    EXPECT_EQ(at(image, 17, 12), tools.light3d.name()) << "light at the right";

    // An empty line's focus frame starts after the mark.
    QImage focus = canvas(200, 24, Qt::black);
    QPainter fdc(&focus);
    single->ODAFocus(fdc, QRect(0, 0, 200, 24), "");
    fdc.end();
    // The mark's area is the 24 pixel square plus MarkWidth; nothing may be drawn left of this
    // column, and the frame's edge must lie on it.
    const int left = 24 + single->MarkWidth();
    int framed = 0;
    for (int x = 0; x < left; ++x)
        for (int y = 0; y < 24; ++y)
            framed += focus.pixelColor(x, y) != Qt::black;
    EXPECT_EQ(framed, 0);
    bool edge = false;
    // One changed pixel in the column is enough, so the test does not depend on the frame being a
    // solid line.
    for (int y = 0; y < 24 && !edge; ++y)
        edge = focus.pixelColor(left, y) != Qt::black;
    EXPECT_TRUE(edge);
}

TEST(CheckListBox, DeletingTheSelectedLineOfARadioBoxLeavesNoLineSelected) {
    test::expectDeletesLeaveNoOtherLineSelected(
        "check list box, single selection", ControlKind::ListBox,
        [](ui::Dialog &d, int id) { return new TCheckListBox(&d, id); },
        [](TCheckListBox &b) { return b.GetSelString(); });
}

// The other ticks stay on their lines and no line gains one; the deleted line was the focused
// one, so none is.
TEST(CheckListBox, DeletingATickedLineTicksNoOtherLine) {
    ui::Dialog dialog(nullptr, kResource);
    auto *loops = new TCheckListBox(&dialog, Loops);
    loops->AddStrings({"a", "b", "c", "d"});
    dialog.create();
    loops->SetSel(3, true);
    clickLine(loops, 1);
    ASSERT_EQ(loops->GetSelIndexes(), std::vector<int>({1, 3}));
    // "d" moves up from 3 to 2 and keeps its tick. "c" moves into the deleted line's place at 1
    // and must not inherit the tick.
    loops->DeleteString(1);
    EXPECT_EQ(loops->GetSelIndexes(), std::vector<int>({2}));
    EXPECT_EQ(loops->GetSelIndex(), ui::ListError);
    clickLine(loops, 0);
    EXPECT_EQ(loops->GetSelIndexes(), std::vector<int>({0, 2})) << "a click still ticks";
}
