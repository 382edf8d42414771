/*
 * Exercises the list box through its public calls and checks the result in its cells, its Qt
 * model, its notifications and its drawn pixels. Early tests use a box without a parent and pin
 * down splitting, indexes, widths and colours. Later ones place the box in a dialog and listen for
 * selection changes while lines are picked and deleted. The last test drives two identical boxes
 * through different deletion sequences and compares snapshots of what each shows. Tests that
 * depend on focus, exposure or scrolling run the event loop before they look.
 */
#include "custlib/list_wind_box.h"
#include "platform/ui/dialog.h"
#include "tests/platform/ui/selection_on_delete.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace orvessa;
using ui::ControlKind;

namespace {

// The column count of six is fixed here, so the result has six entries even for a line with fewer
// texts, and expected lists must be padded with empty strings.
QStringList cellsOf(const TListWindBox &box, int row) {
    QStringList out;
    for (int c = 0; c < 6; ++c)
        out << box.GetCellText(row, c);
    return out;
}

} // namespace

// One box serves the whole table of cases, so leftovers from an earlier split would show up as
// wrong cells in the next one. A trailing delimiter opens no further cell: "a\tb\t" counts 2 and
// "\t" counts 1, while an empty text counts 0. Texts after the sixth are dropped, and a cell of 45
// characters is cut to 39 without disturbing the "z" that follows it.
TEST(ListWindBox, SplitTextCutsAtTheDelimiterAndAtTheLimits) {
    TListWindBox box(nullptr, 500, 0, 0, 640, 200);
    const QString longCell(45, 'x');
    struct Case {
        QString text;
        int count;
        QStringList cells;
    } cases[] = {
        {"a\tb", 2, {"a", "b", "", "", "", ""}},
        {"", 0, {"", "", "", "", "", ""}},
        {"a\tb\t", 2, {"a", "b", "", "", "", ""}},
        {"\t", 1, {"", "", "", "", "", ""}},
        {"1\t2\t3\t4\t5\t6\t7\t8", 6, {"1", "2", "3", "4", "5", "6"}},
        {longCell + "\tz", 2, {QString(39, 'x'), "z", "", "", "", ""}},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(box.SplitText(k.text), k.count) << k.text.toStdString();
        EXPECT_EQ(QStringList(box.Cells().begin(), box.Cells().end()), k.cells) << k.text.toStdString();
    }
    // With a two-character delimiter set, the tab is ordinary text and stays inside the second
    // cell.
    EXPECT_TRUE(box.SetDelimiter("::"));
    EXPECT_EQ(box.SplitText("a::b\tc"), 2);
    EXPECT_EQ(box.Cells()[1], "b\tc");

    // The longest accepted delimiter has 19 characters; 20 characters and the empty text are both
    // refused.
    EXPECT_TRUE(box.SetDelimiter(QString(19, ';')));
    EXPECT_FALSE(box.SetDelimiter(QString(20, ';')));
    EXPECT_FALSE(box.SetDelimiter(""));
    EXPECT_EQ(box.Delimiter(), QString(19, ';')) << "a refused delimiter keeps the old one";
}

TEST(ListWindBox, LinesGoInAtTheirIndexWithEveryCellWritten) {
    TListWindBox box(nullptr, 500, 0, 0, 640, 200);
    // The Qt model tester watches each change made through the box and aborts the run if the model
    // breaks the item model contract, for instance by announcing the wrong rows.
    QAbstractItemModelTester tester(box.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(box.InsertString("North\tAPM 1\tDoor 1\tOpen\t01/02/03 10:00\tCard 12", 0), 0);
    // Inserting at 0 pushes "North" down to row 1. The new line has two texts, so its other four
    // cells must read as empty.
    EXPECT_EQ(box.InsertString("South\tAPM 2", 0), 0);
    EXPECT_EQ(cellsOf(box, 0), QStringList({"South", "APM 2", "", "", "", ""}));
    // An empty text still makes a line. It lands between "South" and "North", which is now row 2.
    EXPECT_EQ(box.InsertString("", 1), 1);
    EXPECT_EQ(cellsOf(box, 1), QStringList({"", "", "", "", "", ""}));
    // Past the end the line is appended, and its cells are where the line is.
    EXPECT_EQ(box.InsertString("West\tAPM 9", 10), 3);
    EXPECT_EQ(cellsOf(box, 3), QStringList({"West", "APM 9", "", "", "", ""}));
    // A negative index is refused with -1 and adds nothing, unlike an index past the end, so the
    // count stays at the four lines inserted before it.
    EXPECT_EQ(box.InsertString("x", -1), -1);
    EXPECT_EQ(box.GetCount(), 4);

    // Inserting lines selects none of them. SetSelIndex answers 1 on success, not the index, and
    // -1 for row 4 because the four lines end at row 3.
    EXPECT_EQ(box.GetSelIndex(), -1);
    EXPECT_EQ(box.SetSelIndex(2), 1);
    EXPECT_EQ(box.GetSelIndex(), 2);
    EXPECT_EQ(box.SetSelIndex(4), -1);
    EXPECT_EQ(box.DeleteString(4), -1);
    // DeleteString returns how many lines remain, so emptying the four-line box from the top gives
    // 3, 2, 1 and 0.
    for (int left = 3; left >= 0; --left)
        EXPECT_EQ(box.DeleteString(0), left);
    // The extent is that of six columns of 100 and does not depend on there being lines, since the
    // box is empty by now.
    EXPECT_EQ(box.GetHorizontalExtent(), 600);
}

TEST(ListWindBox, ColumnsAndTheirWidths) {
    TListWindBox box(nullptr, 500, 0, 0, 640, 200);
    box.Create();
    const QStringList titles{"Network", "APM", "Point", "Action", "Date/Time", "Information"};
    std::array<int, 6> widths{};
    ASSERT_TRUE(box.GetColumnWidths(widths));
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(box.model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(widths[static_cast<std::size_t>(c)], 100);
    }
    EXPECT_FALSE(box.header()->sectionsClickable()) << "the header does not sort";

    // Each width shows one rule for a box built 640 wide: -1 gives the default 100, 0 and 1 give
    // the font's widest character, 250 and 640 are kept as they are, and 641, being wider than the
    // box, becomes 320, half the box.
    EXPECT_TRUE(box.SetColumnWidths({-1, 1, 250, 641, 640, 0}));
    box.GetColumnWidths(widths);
    const int widest = box.fontMetrics().maxWidth();
    EXPECT_EQ(widths, (std::array<int, 6>{100, widest, 250, 320, 640, widest}));
}

TEST(ListWindBox, ColoursAreRefusedOutsideTheirFourIndexes) {
    TListWindBox box(nullptr, 500, 0, 0, 640, 200);
    // The last valid index is remembered first, to show that the refused calls at 4 and -1 changed
    // nothing there.
    const QColor before = box.Color(3);
    EXPECT_FALSE(box.SetColor(Qt::red, 4));
    EXPECT_FALSE(box.SetColor(Qt::red, -1));
    EXPECT_EQ(box.Color(3), before);
    // The named setters write to the indexed colours: the text goes to index 1 and the background
    // to index 0. The background must also reach the widget's palette, which Qt uses to fill the
    // area without lines.
    EXPECT_TRUE(box.SetItemTextColor(Qt::darkBlue));
    EXPECT_TRUE(box.SetItemBkColor(Qt::yellow));
    EXPECT_EQ(box.Color(1), QColor(Qt::darkBlue));
    EXPECT_EQ(box.Color(0), QColor(Qt::yellow));
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(Qt::yellow));
}

TEST(ListWindBox, SelectedFocusedLineIsDrawnInTheSelectionColoursWithAFocusFrame) {
    TListWindBox box(nullptr, 500, 0, 0, 640, 200);
    const QColor background(0xFF, 0xFF, 0xE0), text(Qt::black), selBackground(0x00, 0x00, 0x80), selText(Qt::white);
    box.SetItemBkColor(background);
    box.SetItemTextColor(text);
    // Index 2 holds the background of a selected line and index 3 its text.
    box.SetColor(selBackground, 2);
    box.SetColor(selText, 3);
    box.InsertString("North\tAPM 1", 0);
    box.InsertString("South\tAPM 2", 1);
    box.show();
    // The focus frame is drawn only for a focused line, so the window is made active and the box
    // focused before the picture is taken; the events then have to run for the focus and the
    // painting to happen.
    QApplication::setActiveWindow(&box);
    box.setFocus();
    box.SetSelIndex(1);
    QApplication::processEvents();

    // The viewport is grabbed rather than the whole box because visualRect answers in viewport
    // coordinates; the header would otherwise shift every y.
    const QImage shot = box.viewport()->grab().toImage();
    const QRect first = box.visualRect(box.model()->index(0, 0));
    const QRect second = box.visualRect(box.model()->index(1, 0));
    // Inside the line, clear of the text and of the focus frame.
    EXPECT_EQ(shot.pixelColor(590, first.center().y()), background);
    EXPECT_EQ(shot.pixelColor(590, second.center().y()), selBackground);
    EXPECT_NE(shot.pixelColor(1, second.top()), selBackground) << "the focus frame inverts the edge";
    // Glyph edges may be blended with the background, so one pixel of the exact text colour
    // anywhere along the middle of the first 100 pixels is enough.
    bool textDrawn = false;
    for (int x = 0; x < 100 && !textDrawn; ++x)
        textDrawn = shot.pixelColor(x, second.center().y()) == selText;
    EXPECT_TRUE(textDrawn) << "the selected line's text is in the selection text colour";
}

TEST(ListWindBox, FromADialogItTellsTheDialogOfSelectionChanges) {
    // The placeholder reserves id 120 and an area 600 wide. The box built with the same id must
    // become the dialog's control for that id and take at least that width.
    ui::Dialog dialog(nullptr, ui::DialogResource{7400, "Events", {{120, ui::ControlKind::Placeholder, "", 0, 0, 600, 200}}});
    auto *box = new TListWindBox(&dialog, 120);
    int changes = 0;
    dialog.respond(120, ui::Notify::SelectionChanged, [&] { ++changes; });
    box->InsertString("a", 0);
    box->InsertString("b", 1);
    box->SetSelIndex(1);
    EXPECT_EQ(dialog.control(120), box);
    // The two insertions are silent; the single change heard comes from SetSelIndex, so selecting
    // from code also notifies the dialog.
    EXPECT_EQ(changes, 1);
    EXPECT_GE(box->minimumWidth(), 600);
}

// The list view leaves no line selected when the selected line goes; the dialog may hear that
// none is, never that a neighbour is.
TEST(ListWindBox, DeletingTheSelectedLineLeavesNoLineSelected) {
    test::expectDeletesLeaveNoOtherLineSelected(
        "list-view box", ControlKind::Placeholder, [](ui::Dialog &d, int id) { return new TListWindBox(&d, id); },
        [](TListWindBox &b) { return b.GetCellText(b.GetSelIndex(), 0); });
}

// Each pick by mouse or key is heard once, with the picked line already selected; a deleted
// selection is heard as none.
TEST(ListWindBox, MouseAndKeysStillPickLinesAfterTheSelectedLineIsDeleted) {
    ui::Dialog dialog(nullptr, ui::DialogResource{7401, "Events", {{120, ControlKind::Placeholder, "", 0, 0, 600, 200}}});
    auto *box = new TListWindBox(&dialog, 120);
    for (const char *line : {"a\tAPM 1", "b", "c", "d"})
        box->InsertString(line, box->GetCount());
    std::vector<int> heard;
    // The index is read inside the handler, so the list records what the box reported at the
    // moment of each notification and not afterwards.
    dialog.respond(120, ui::Notify::SelectionChanged, [&] { heard.push_back(box->GetSelIndex()); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Clicks go to the viewport, which is where an item view receives the mouse, and aim at column
    // 1 to show that a pick works away from the first column.
    const auto click = [&](int row) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(box->model()->index(row, 1)).center());
    };

    // Clicking row 2 is heard as 2 and deleting it as -1. Clicking row 0 gives 0, Down gives 1,
    // and deleting row 1 gives -1 again. The last Down then starts from no selection and takes row
    // 0, which is still "a" with "APM 1" since only "c" and "b" were deleted.
    click(2);
    box->DeleteString(2);
    click(0);
    QTest::keyClick(box, Qt::Key_Down);
    box->DeleteString(1);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(heard, (std::vector<int>{2, -1, 0, 1, -1, 0})) << "from none, Down takes the first line";
    EXPECT_EQ(box->GetCellText(box->GetSelIndex(), 1), "APM 1");
}

namespace {

// What a look at the box shows: every line's cells, the selection, the current cell and where
// the view is scrolled.
struct BoxState {
    std::vector<QStringList> lines;
    int selected, currentRow, currentColumn, top, left;
    // The defaulted comparison covers each field, so a new field added to the snapshot is compared
    // without further work.
    bool operator==(const BoxState &) const = default;
};

BoxState stateOf(const TListWindBox &box) {
    BoxState s{{}, box.GetSelIndex(), box.currentIndex().row(), box.currentIndex().column(),
               box.verticalScrollBar()->value(), box.horizontalScrollBar()->value()};
    for (int row = 0; row < box.GetCount(); ++row)
        s.lines.push_back(cellsOf(box, row));
    return s;
}

// Declared ahead because PrintTo, which GoogleTest finds by name to print a failed comparison,
// uses it before its body.
std::string describe(const BoxState &s);
void PrintTo(const BoxState &s, std::ostream *out) { *out << describe(s); }

std::string describe(const BoxState &s) {
    std::string out = "selected " + std::to_string(s.selected) + ", current " + std::to_string(s.currentRow) + "/" +
                      std::to_string(s.currentColumn) + ", top " + std::to_string(s.top) + ", left " +
                      std::to_string(s.left) + ", lines";
    // Only the first cell of each line is printed, so two states that differ in a later cell
    // compare unequal yet print alike.
    for (const QStringList &line : s.lines)
        out += " " + line.front().toStdString();
    return out;
}

// The event list's removal of a row and its taking of a new top row, with the deletion either
// DeleteSelectedString or what it stands for: the neighbour selected, then the line deleted.
void removeRow(TListWindBox &box, int row, bool selectedDelete) {
    // The selection is read before the deletion and then adjusted by hand, because the deletion
    // itself may move or clear it.
    int selected = box.GetSelIndex();
    if (selectedDelete) {
        box.DeleteSelectedString(row);
    } else {
        // The line below is chosen, or the line above when the bottom one goes: of 30 lines, row
        // 29 hands over to 28 and row 5 to 6, which becomes row 5 after the deletion. An only line
        // has no neighbour and is simply deleted.
        if (selected == row && box.GetCount() > 1)
            box.SetSelIndex(row == box.GetCount() - 1 ? row - 1 : row + 1);
        box.DeleteString(row);
    }
    // The two adjustments exclude each other. With 30 lines, row 29 selected and row 0 deleted, 29
    // remain and the index drops to 28 once; a second decrement would select the wrong line. When
    // the only line goes, the index becomes -1 and nothing is selected.
    if (selected >= box.GetCount())
        selected = box.GetCount() - 1;
    else if (row < selected)
        --selected;
    if (selected >= 0)
        box.SetSelIndex(selected);
}

// The new line pushes the others down by one, so the selection moves from n to n + 1 to stay on
// the same line; with none selected it stays none.
void takeTopRow(TListWindBox &box, const QString &text) {
    const int selected = box.GetSelIndex();
    box.InsertString(text, 0);
    if (selected >= 0)
        box.SetSelIndex(selected + 1);
}

} // namespace

// Deleting the selected line with the selection going to its neighbour leaves every line, the
// selection, the current cell and the scrolling as selecting the neighbour and deleting the line
// would: once, and for a full list taking an event at its top and losing its selected bottom row
// many times over, with or without the event loop between the events.
TEST(ListWindBox, DeletingTheSelectedLineEndsAsSelectingItsNeighbourFirst) {
    constexpr int LastInView = -2, Bottom = -1;
    struct Case {
        const char *name;
        int lines, selected, top, left;
        const char *extra; // after every line's text
        int remove;        // the line deleted (the bottom one for events)
        int events;        // 0: one deletion
        bool settle;       // the event loop runs after each event
    } cases[] = {
        {"last line selected, in view", 30, 29, Bottom, 0, "", 29, 0, false},
        {"last line selected, view at the top", 30, 29, 0, 0, "", 29, 0, false},
        {"first line selected", 30, 0, 0, 0, "", 0, 0, false},
        {"middle line selected, in view", 30, 5, 0, 0, "", 5, 0, false},
        {"the last line in view selected", 30, LastInView, 0, 0, "", LastInView, 0, false},
        {"the only line", 1, 0, 0, 0, "", 0, 0, false},
        {"another line selected", 10, 3, 0, 0, "", 7, 0, false},
        {"scrolled sideways", 30, 29, Bottom, 150, "", 29, 0, false},
        {"a line break in a cell", 30, 29, Bottom, 0, "\tone\ntwo", 29, 0, false},
        {"a character from another font", 30, 29, Bottom, 0, "\t\u9580", 29, 0, false},
        {"events, bottom selected, at the bottom", 75, 74, Bottom, 0, "", 74, 200, false},
        {"events, bottom selected, view at the top", 75, 74, 0, 0, "", 74, 200, false},
        {"events, selection above the bottom", 75, 40, 30, 0, "", 74, 200, false},
        {"events, one a loop pass", 75, 74, Bottom, 0, "", 74, 120, true},
        {"events, one a loop pass, view in the middle", 75, 74, 20, 0, "", 74, 120, true},
        {"events, Latin-1 accents", 75, 74, Bottom, 0, "\t\u00e9t\u00e9", 74, 120, false},
    };
    for (const Case &k : cases) {
        std::vector<std::unique_ptr<TListWindBox>> boxes;
        // Both boxes are built alike; box 0 will delete with DeleteSelectedString and box 1 will
        // select the neighbour first.
        for (int b = 0; b < 2; ++b) {
            auto box = std::make_unique<TListWindBox>(nullptr, 500, 0, 0, 640, 240);
            // Six columns of 300 make 1800, well beyond the 640 of the box, so there is room to
            // scroll sideways by 150.
            if (k.left > 0)
                box->SetColumnWidths({300, 300, 300, 300, 300, 300});
            // A non-empty extra starts with a tab and so fills the fourth cell.
            for (int i = 0; i < k.lines; ++i)
                box->InsertString(QString("line %1\tAPM\tDoor%2").arg(i).arg(k.extra), i);
            box->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get())) << k.name;
            QApplication::processEvents();
            boxes.push_back(std::move(box));
        }
        const int page = boxes[0]->verticalScrollBar()->pageStep();
        ASSERT_LT(page, 30) << k.name << ": the box must not show every line";
        // With the view at the top, rows 0 to page - 1 are in view, so page - 1 is the last of
        // them.
        const int selected = k.selected == LastInView ? page - 1 : k.selected;
        const int remove = k.remove == LastInView ? page - 1 : k.remove;
        for (auto &box : boxes) {
            // Selecting may scroll the line into view, so the scroll bars are set after it; this
            // is what lets row 29 be selected while the view stays at the top.
            box->SetSelIndex(selected);
            box->verticalScrollBar()->setValue(k.top == Bottom ? box->verticalScrollBar()->maximum() : k.top);
            box->horizontalScrollBar()->setValue(k.left);
            QApplication::processEvents();
        }
        // Equal starting states are required, or a difference at the end would say nothing about
        // the deletions.
        ASSERT_EQ(stateOf(*boxes[0]), stateOf(*boxes[1])) << k.name;
        for (int b = 0; b < 2; ++b) {
            TListWindBox &box = *boxes[static_cast<std::size_t>(b)];
            if (k.events == 0) {
                removeRow(box, remove, b == 0);
                continue;
            }
            // Each event takes the bottom row away and adds one at the top, so the count returns
            // to 75. A selection starting at row 40 moves down one row per event, reaches row 74
            // after 34 events and from then on is itself the deleted row.
            for (int e = 0; e < k.events; ++e) {
                removeRow(box, box.GetCount() - 1, b == 0);
                takeTopRow(box, QString("event %1\tAPM\tDoor%2").arg(e).arg(k.extra));
                if (k.settle)
                    QApplication::processEvents();
            }
        }
        // Events left pending by the deletions run before the snapshots, so both boxes are
        // compared at rest.
        QApplication::processEvents();
        const BoxState got = stateOf(*boxes[0]), want = stateOf(*boxes[1]);
        EXPECT_EQ(got, want) << k.name;
    }
}
