/*
 * Checks TColoredListBox and TSmallStatic mostly by painting them into an image and looking for
 * pixels that differ from the background. Colours, tab stops and lines are set on the list box
 * first; ODADrawEntire then paints one line, chosen by its row number, into the given rectangle.
 * Glyph shapes depend on the installed fonts, so text is looked for in ranges of columns and not
 * at exact pixels.
 */
#include "custlib/colored_list_box.h"
#include "platform/ui/dialog.h"
#include "tests/platform/ui/selection_on_delete.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace orvessa;
using ui::ControlKind;

namespace {

// The four colours differ from one another and from the red that images start with, so a pixel
// shows which setting painted it.
const QColor Paper(0xF0, 0xF0, 0xE0), Ink(0x20, 0x20, 0x60), SelPaper(0x30, 0x60, 0x30), SelInk(0xFF, 0xFF, 0x80);

// Columns of the line that hold any pixel other than the background.
std::vector<bool> inkedColumns(const QImage &image, const QRect &line, const QColor &background) {
    std::vector<bool> inked(static_cast<std::size_t>(image.width()), false);
    // The first and last pixel rows of the line are left out: a 16 pixel line at 0 is scanned from
    // y = 1 to 14.
    for (int x = 0; x < image.width(); ++x)
        for (int y = line.top() + 1; y < line.bottom(); ++y)
            if (QColor(image.pixel(x, y)).name() != background.name())
                inked[static_cast<std::size_t>(x)] = true;
    return inked;
}

bool anyInk(const std::vector<bool> &inked, int from, int to) {
    for (int x = from; x < to; ++x)
        if (inked[static_cast<std::size_t>(x)])
            return true;
    return false;
}

QImage drawLine(const TColoredListBox &box, int row, bool selected, bool focused, int height = 16) {
    QImage image(240, height, QImage::Format_RGB32);
    // Any red that remains after drawing marks a place the box failed to fill.
    image.fill(Qt::red);
    QPainter dc(&image);
    box.ODADrawEntire(dc, QRect(0, 0, 240, height), row, selected, focused);
    return image;
}

} // namespace

TEST(ColoredListBox, OneSelectionInTheOrderAddedWhateverTheResourceSays) {
    // The resource asks for sorting and multiple selection, and the box overrides both: "b" stays
    // ahead of "a" below.
    ui::Dialog dialog(nullptr, ui::DialogResource{7600, "Colours", {{90, ControlKind::ListBox, "",
                                                                      ui::StyleSorted | ui::StyleMultiSelect}}});
    auto *box = new TColoredListBox(&dialog, 90);
    EXPECT_EQ(dialog.control(90), box);
    EXPECT_FALSE(box->IsSorted());
    EXPECT_FALSE(box->IsMultipleSelection());
    box->AddStrings({"b", "a"});
    EXPECT_EQ(box->GetString(0), "b");
    EXPECT_EQ(box->font().pixelSize(), 11);
}

TEST(ColoredListBox, TabStopsLayTheLineOutInColumnsFromItsLeftEdge) {
    TColoredListBox box(nullptr, 90, 0, 0, 240, 100);
    // Stops are pixels from the line's left edge: "ab" starts at 0, "cd" at 50 and "ef" at 120.
    // The ranges checked between them must be blank, which shows that the tabs leave no mark.
    const int stops[] = {50, 120};
    EXPECT_TRUE(box.SetTabStops(stops));
    box.SetBkColor(Paper);
    box.SetTextColor(Ink);
    box.AddString("ab\tcd\tef");
    const QImage image = drawLine(box, 0, false, false);
    const auto inked = inkedColumns(image, QRect(0, 0, 240, 16), Paper);
    EXPECT_TRUE(anyInk(inked, 0, 12));
    EXPECT_FALSE(anyInk(inked, 25, 50));
    EXPECT_TRUE(anyInk(inked, 50, 60));
    EXPECT_FALSE(anyInk(inked, 75, 120));
    EXPECT_TRUE(anyInk(inked, 120, 130));
    EXPECT_FALSE(anyInk(inked, 145, 240));
}

TEST(ColoredListBox, EmptyLineIsABlankOnItsBackgroundAndSelectionUsesTheHighlightColours) {
    TColoredListBox box(nullptr, 90, 0, 0, 240, 100);
    box.SetBkColor(Paper);
    box.SetTextColor(Ink);
    box.SetHiliteBkColor(SelPaper);
    box.SetHiliteTextColor(SelInk);
    box.AddStrings({"", "Front door"});

    const QImage empty = drawLine(box, 0, false, false);
    // The rectangle is one pixel larger at the top and bottom because inkedColumns skips those
    // rows; this way y = 0 to 15 is scanned and the whole line is covered.
    EXPECT_FALSE(anyInk(inkedColumns(empty, QRect(0, -1, 240, 18), Paper), 0, 240)) << "filled, no text";

    const QImage selected = drawLine(box, 1, true, true);
    // Column 200 lies well past the text, so the highlight must fill the full width of the line.
    EXPECT_EQ(QColor(selected.pixel(200, 8)).name(), SelPaper.name());
    bool selInk = false;
    for (int x = 0; x < 80 && !selInk; ++x)
        for (int y = 2; y < 14 && !selInk; ++y)
            selInk = QColor(selected.pixel(x, y)).red() > 0xC0; // light text on the dark highlight
    EXPECT_TRUE(selInk);
    EXPECT_NE(QColor(selected.pixel(0, 0)).name(), SelPaper.name()) << "the focus frame inverts the edge";
    EXPECT_EQ(QColor(selected.pixel(1, 1)).name(), SelPaper.name()) << "and only the edge";
}

TEST(SmallStatic, EmptyCaptionStillFillsAndLongCaptionsAreCut) {
    QWidget parent;
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, Paper);
    p.setColor(QPalette::WindowText, Ink);
    // The static has no colour setters used here; it paints with the palette of its parent, so
    // that is prepared first.
    parent.setPalette(p);
    TSmallStatic counter(&parent, 140, "", 0, 0, 80, 14, 20);
    QImage image(80, 14, QImage::Format_RGB32);
    image.fill(Qt::red);
    {
        // The inner block ends the painter before the image is read.
        QPainter dc(&image);
        counter.ODADrawEntire(dc, QRect(0, 0, 80, 14));
    }
    EXPECT_EQ(QColor(image.pixel(40, 7)).name(), Paper.name());
    EXPECT_EQ(counter.TextLimit(), 20);
    EXPECT_EQ(counter.font().pixelSize(), 11);

    // Captions of 300 and 254 characters must ask for the same size, which shows the longer one is
    // cut before it is measured.
    counter.setText(QString(300, 'x'));
    const QSize cut = counter.sizeHint();
    counter.setText(QString(254, 'x'));
    EXPECT_EQ(counter.sizeHint(), cut) << "at most 254 characters are written";

    ui::Dialog dialog(nullptr, ui::DialogResource{7601, "Status", {{141, ControlKind::Text, "Alarms"}}});
    // Built over an existing dialog item, the control takes over its caption and its place under
    // id 141.
    auto *fromDialog = new TSmallStatic(&dialog, 141, 30);
    EXPECT_EQ(fromDialog->text(), "Alarms");
    EXPECT_EQ(dialog.control(141), fromDialog);
}

TEST(ColoredListBox, DeletingTheSelectedLineLeavesNoLineSelected) {
    test::expectDeletesLeaveNoOtherLineSelected(
        "coloured list box", ControlKind::ListBox, [](ui::Dialog &d, int id) { return new TColoredListBox(&d, id); },
        [](TColoredListBox &b) { return b.GetSelString(); });
}
