// The report list window of the list dialogs: rows split into columns, the cells as drawn,
// searching and selecting by text, the columns filling the window, and the table-bound form.
#include "custlib/list_box_wind.h"
#include "common/nstring.h"
#include "common/pxmanager.h"
#include "common/pxrecord.h"
#include "custlib/pxbox.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"
#include "tests/platform/ui/selection_on_delete.h"
#include "tests/support/temp_site.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace orvessa;
using ui::ControlKind;

namespace {

// The resource and the windows must use the same control id, since a window built on a dialog
// finds its placeholder by it.
constexpr int kList = 500;

// The style given here is how a test asks for multiple selection or sorting; the window picks it
// up from the resource.
ui::DialogResource listResource(unsigned style = ui::StyleNone) {
    return {7500, "Rows", {{kList, ControlKind::Placeholder, "", style, 0, 400, 200}}};
}

QStringList rows(const TListBoxWind &w) {
    QStringList out;
    for (int i = 0; i < w.GetCount(); ++i)
        out << w.GetString(i);
    return out;
}

// A window of three columns, 100 wide each, in a dialog shown on the screen.
// Rows made from a pattern with the row's number in it.
QStringList numberedRows(int count, const QString &pattern) {
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << pattern.arg(i);
    return rows;
}

// The dialog comes first because the window is built on it, and it is shown last, once the columns
// exist. When the constructor returns, the window has its real geometry, which tests using
// visualRect() or the viewport need. A constructor cannot use ASSERT_TRUE, which returns from the
// function, so a failed wait is only recorded.
struct ShownWindow {
    explicit ShownWindow(unsigned style = ui::StyleNone) : dialog(nullptr, listResource(style)) {
        window = new TListBoxWind(&dialog, kList);
        window->Create();
        window->InsertColumns(3);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    ui::Dialog dialog;
    TListBoxWind *window;
};

} // namespace

TEST(ListBoxWind, ARowsFieldsFillItsColumnsEachAfterTwoBlanks) {
    ShownWindow shown;
    TListBoxWind &w = *shown.window;
    // Watches the model for the rest of the test and aborts as soon as its row signals and its
    // contents disagree.
    QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(w.AddString("a\tb\tc"), 0);
    // Four fields go into three columns: the second is empty and shows just the two blanks, and
    // "extra" has no column but stays in the row's text.
    EXPECT_EQ(w.AddString("North\t\tlast\textra"), 1);
    EXPECT_EQ(w.GetString(0), "a\tb\tc") << "the row keeps its whole text";
    EXPECT_EQ(QStringList({w.CellText(0, 0), w.CellText(0, 1), w.CellText(0, 2)}), QStringList({"  a", "  b", "  c"}));
    EXPECT_EQ(QStringList({w.CellText(1, 0), w.CellText(1, 1), w.CellText(1, 2)}),
              QStringList({"  North", "  ", "  last"}));
    // The model answers the bare field. The two leading blanks belong to CellText.
    EXPECT_EQ(w.model()->data(w.model()->index(0, 2)).toString(), "c");

    // One more than the longest row text, for the closing zero.
    char buffer[TListBoxWind::MaxRowText + 1];
    EXPECT_EQ(w.GetString(buffer, 1), 17);
    EXPECT_STREQ(buffer, "North\t\tlast\textra");
    EXPECT_EQ(w.GetString(buffer, -1), -1);
    EXPECT_EQ(w.GetString(buffer, 2), -1);

    QString field;
    const QString text = "x;y;;z";
    ASSERT_TRUE(w.SetSeparator(";"));
    // Fields count from 0, and an empty one counts too: x, y, an empty field and z are 0 to 3, so
    // 4 is out of range.
    EXPECT_TRUE(w.GetField(&text, 3, field));
    EXPECT_EQ(field, "z");
    // A null text goes on with the text of an earlier call, so these three checks depend on the
    // call above them.
    EXPECT_TRUE(w.GetField(nullptr, 2, field)) << "the text of the previous call";
    EXPECT_EQ(field, "");
    EXPECT_FALSE(w.GetField(nullptr, 4, field));
    EXPECT_FALSE(w.GetField(nullptr, -1, field));
}

TEST(ListBoxWind, RowTextsUpTo259CharactersAndSeparatorsUpTo19) {
    TListBoxWind w(nullptr, kList, 0, 0, 300, 100);
    EXPECT_EQ(w.InsertString(QString(259, 'x'), -1), 0);
    EXPECT_EQ(w.InsertString(QString(260, 'x'), -1), -2);
    EXPECT_EQ(w.AddStrings({QString(10, 'a'), QString(300, 'b'), "c"}), 2) << "a batch leaves out what one by one refuses";
    // The 259-character row and two of the batch are in; the 260- and 300-character texts are not.
    EXPECT_EQ(w.GetCount(), 3);
    EXPECT_EQ(w.InsertString("first", 0), 0);
    // With "first" put in at the front there are four rows, so an index past the end appends at 4.
    EXPECT_EQ(w.InsertString("past the end", 99), 4);

    EXPECT_TRUE(w.SetSeparator(QString(19, '|')));
    EXPECT_FALSE(w.SetSeparator(QString(20, '|')));
    EXPECT_FALSE(w.SetSeparator(""));
    EXPECT_EQ(w.Separator(), QString(19, '|')) << "a refused separator keeps the one before";
}

// Shortening as the drawing does it, in the window's own character widths.
TEST(ListBoxWind, ACellTooNarrowShowsItsBeginningAndDotsOrTheDotsAlone) {
    TListBoxWind w(nullptr, kList, 0, 0, 300, 100);
    ListBoxWindDelegate &cells = *static_cast<ListBoxWindDelegate *>(w.itemDelegate());
    const CharWidthTable &widths = w.CharWidths();
    const QString text = "  Front Entrance Door";
    // Widths come from the window's own table, so the checks hold whatever font the test runs
    // with.
    const int full = widths.Width(text), dots = widths.Width(u"...");

    EXPECT_EQ(cells.LayOut(text, full, TListBoxWind::AlignLeft).text, text) << "exactly wide enough";
    const ListBoxWindDelegate::Shown cut = cells.LayOut(text, full - 1, TListBoxWind::AlignLeft);
    ASSERT_TRUE(cut.text.endsWith("...")) << cut.text.toStdString();
    const QString kept = cut.text.chopped(3);
    EXPECT_TRUE(text.startsWith(kept));
    // Together these two checks pin the cut exactly: what is kept fits with the dots and the 8
    // pixels, and one more character would not.
    EXPECT_LT(widths.Width(kept) + dots + 8, full - 1) << "the kept part, the dots and 8 pixels stay inside";
    EXPECT_GE(widths.Width(text.left(kept.size() + 1)) + dots + 8, full - 1) << "and no more is kept";

    // The kept part, the dots and 8 pixels must stay below the cell width. At dots + 8 not even an
    // empty kept part does, so the dots stand alone.
    EXPECT_EQ(cells.LayOut(text, dots + 8, TListBoxWind::AlignLeft).text, "...");
    // The dots are given even where they do not fit themselves.
    EXPECT_EQ(cells.LayOut(text, 2, TListBoxWind::AlignLeft).text, "...");

    // A right-aligned text needs 8 pixels more, and ends 8 pixels inside its cell.
    EXPECT_EQ(cells.LayOut(text, full + 7, TListBoxWind::AlignRight).text.right(3), "...");
    // With 20 pixels to spare, right alignment starts at 20 - 8 = 12, centring at 20 / 2 = 10 and
    // left alignment at 0.
    EXPECT_EQ(cells.LayOut(text, full + 20, TListBoxWind::AlignRight).x, 12);
    EXPECT_EQ(cells.LayOut(text, full + 20, TListBoxWind::AlignCentre).x, 10);
    EXPECT_EQ(cells.LayOut(text, full + 20, TListBoxWind::AlignLeft).x, 0);
}

TEST(ListBoxWind, DrawnRowsUseTheirColoursAcrossTheWholeRow) {
    ShownWindow shown;
    TListBoxWind &w = *shown.window;
    // Four clearly different colours, so one pixel tells which of them was used.
    w.SetColor(Qt::white, TListBoxWind::Background);
    w.SetColor(Qt::black, TListBoxWind::Text);
    w.SetColor(QColor(0, 0, 128), TListBoxWind::SelectedBackground);
    w.SetColor(QColor(255, 255, 0), TListBoxWind::SelectedText);
    w.AddString("Plant\tGate\tDoor 1");
    w.AddString("Plant\tGate\tDoor 2");
    w.SetSelIndex(1);
    // The selected row must keep its colours when the window is not focused, so the focus is
    // dropped before the picture is taken.
    w.clearFocus();
    QTest::qWait(20);
    const QImage shot = w.viewport()->grab().toImage();
    const QRect first = w.visualRect(w.model()->index(0, 0)), second = w.visualRect(w.model()->index(1, 0));
    // Just inside the right edge of the last column, well past its short text, so the pixel shows
    // background only.
    const int lastColumnEnd = w.TotalColumnWidth() - 2;
    EXPECT_EQ(shot.pixelColor(lastColumnEnd, first.center().y()), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(lastColumnEnd, second.bottom()), QColor(0, 0, 128)) << "selection shown without focus";
    // Text is smoothed: its strongest pixels are near the colour.
    const auto yellowish = [](QColor c) { return c.red() > 160 && c.green() > 160 && c.blue() < 110; };
    bool textInColumnTwo = false, textBeforeItsTwoBlanks = false;
    // The columns are 100 wide, so column 2 starts at x = 200. Its first three pixels fall within
    // the leading blanks and must hold no text colour.
    for (int x = 200; x < 260; ++x)
        for (int y = second.top(); y <= second.bottom(); ++y) {
            textInColumnTwo = textInColumnTwo || yellowish(shot.pixelColor(x, y));
            textBeforeItsTwoBlanks = textBeforeItsTwoBlanks || (x < 203 && yellowish(shot.pixelColor(x, y)));
        }
    EXPECT_FALSE(textBeforeItsTwoBlanks) << "the cell begins with two blanks";
    EXPECT_TRUE(textInColumnTwo) << "column 2 shows its field in the selection text colour";
}

TEST(ListBoxWind, NarrowingAColumnOrWideningTheWindowWidensTheLastColumn) {
    ShownWindow shown;
    TListBoxWind &w = *shown.window;
    w.FitLastColumn();
    const int client = w.viewport()->width();
    EXPECT_EQ(w.TotalColumnWidth(), client) << "the columns fill the window";

    w.header()->resizeSection(0, 40);
    // Column 0 gave up 60 pixels and the last column took them: client - 40 - 100.
    EXPECT_EQ(w.GetColumnWidths(), (std::vector<int>{40, 100, client - 140}));
    // The 20 is remembered as the last column's own width, although filling the window keeps it
    // wider for now. It shows below, when the other columns leave no room.
    w.header()->resizeSection(2, 20);
    EXPECT_EQ(w.TotalColumnWidth(), client) << "the last column cannot leave a gap";

    // Wider than the window: the last column gives back what filling gave it, down to its own width.
    w.header()->resizeSection(1, client);
    EXPECT_EQ(w.GetColumnWidths(), (std::vector<int>{40, client, 20}));
    w.header()->resizeSection(1, 100);
    EXPECT_EQ(w.TotalColumnWidth(), client);

    // The last column takes the whole growth: client + 200 - 40 - 100 = client + 60.
    w.setFixedWidth(w.width() + 200);
    // Lets the resize reach the viewport before its width is read.
    QTest::qWait(20);
    ASSERT_EQ(w.viewport()->width(), client + 200);
    EXPECT_EQ(w.GetColumnWidths(), (std::vector<int>{40, 100, client + 60})) << "the window grew";
}

TEST(ListBoxWind, ColumnWidthsAreKeptWithinTheirLimits) {
    TListBoxWind w(nullptr, kList, 0, 0, 300, 100);
    w.InsertColumns(4);
    const int lower = w.fontMetrics().maxWidth();
    // One case for each column: a negative width gives 100, 1 is raised to the font's widest
    // character, 301 comes down to 150, and 120 is taken as given.
    w.SetColumnWidths({-1, 1, 301, 120});
    EXPECT_EQ(w.GetColumnWidths(), (std::vector<int>{100, lower, 150, 120}));
    // Column numbers outside the range are answered with a width of 0 and left alignment instead
    // of failing.
    EXPECT_EQ(w.GetColumnTitleWidth(-1), 0);
    EXPECT_EQ(w.GetColumnAlignment(7), TListBoxWind::AlignLeft);

    // Column 0 takes the widest first field measured when rows went in, or its title.
    w.InsertColumn(0, "Name", 50, TListBoxWind::AlignRight);
    w.AddString("Short\tx");
    w.AddString("A rather longer name\ty");
    // The measured width is the bare text and 8 pixels. It does not include the two blanks drawn
    // before the field.
    EXPECT_EQ(w.WidestFirstField(), w.CharWidths().Width(u"A rather longer name") + 8);
    w.AutoSizeColumns(0);
    EXPECT_EQ(w.GetColumnWidths()[0], std::max(w.WidestFirstField(), w.GetColumnTitleWidth(0) + 12));
    EXPECT_EQ(w.GetColumnAlignment(0), TListBoxWind::AlignRight);
    // Clearing the rows also forgets the measured width, so a later fit does not keep room for
    // rows that are gone.
    w.ClearList();
    EXPECT_EQ(w.WidestFirstField(), 0);
}

// Fitting every column at once gives each the width it takes when fitted alone, and that is its
// widest field (two blanks and a margin added) or its title: fields missing, empty, past the
// columns, a separator of several characters, rows shown from their string objects.
TEST(ListBoxWind, AllColumnsFittedAtOnceTakeTheWidthsEachTakesAlone) {
    struct Case {
        const char *name;
        QString separator;
        QStringList rows;
        bool fromObjects;
    };
    // A separator matches only as a whole. With " @ ", the row "N4 @@ P @ Q" has two fields, "N4
    // @@ P" and "Q", because the doubled sign is no separator. In the first case "@b@Wider point
    // name here@extra@more" has an empty first field and a fifth one with no column.
    const std::vector<Case> cases = {
        {"one-character separator", "@",
         {"Net1@A1@Input 1@x", "Network 22@APM 7@I", "OnlyNet", "a@@", "@b@Wider point name here@extra@more", ""},
         false},
        {"three-character separator", " @ ",
         {"N @ A @ P", "N2 @ @ ", "N3 @ APM with a long name @", "N4 @@ P @ Q", "x @ y @ z @ w @ v"},
         false},
        {"rows from string objects", "\t", {"Door 1\t1234\tLobby", "Lobby\t77", "\t\tWide third field", "Solo"}, true},
    };
    for (const Case &c : cases) {
        // Owns the strings behind the rows. It is declared before the windows, so it outlives
        // them, and since the vector holds pointers, the strings keep their addresses as it grows.
        std::vector<std::unique_ptr<nstring>> objects;
        // The separator is set before any row goes in, because the first field is measured on
        // insertion and needs to be split correctly by then.
        const auto fill = [&](TListBoxWind &w) {
            w.Create();
            w.SetSeparator(c.separator);
            int column = 0;
            for (const char *title : {"Network", "APM", "Point", "More"})
                w.InsertColumn(column++, title, 100);
            for (const QString &row : c.rows) {
                if (!c.fromObjects) {
                    w.AddString(row);
                    continue;
                }
                objects.push_back(std::make_unique<nstring>(row.toStdString().c_str()));
                // The row's data is the address of its string carried as an integer, and the
                // current count as index appends the row.
                w.InsertData(reinterpret_cast<std::intptr_t>(objects.back().get()), w.GetCount());
            }
        };
        const auto make = [&]() -> std::unique_ptr<TListBoxWind> {
            if (c.fromObjects)
                return std::make_unique<TNStringListBoxWind>(nullptr, kList, 0, 0, 300, 100);
            return std::make_unique<TListBoxWind>(nullptr, kList, 0, 0, 300, 100);
        };
        // Two windows with the same contents, so fitting in one call can be compared with fitting
        // column by column.
        std::unique_ptr<TListBoxWind> together = make(), alone = make();
        fill(*together);
        fill(*alone);
        // A column number of -1 fits all columns.
        together->AutoSizeColumns(-1);
        for (int column = 0; column < 4; ++column)
            alone->AutoSizeColumns(column);
        const std::vector<int> widths = together->GetColumnWidths();
        EXPECT_EQ(widths, alone->GetColumnWidths()) << c.name;

        const CharWidthTable &chars = together->CharWidths();
        // The last column is left out, since it may also be widened to fill the window. For plain
        // text rows column 0 is checked separately below, as its measured width lacks the two
        // blanks; rows from string objects follow the common formula there too.
        for (int column = c.fromObjects ? 0 : 1; column < 3; ++column) {
            int widest = 0;
            for (const QString &row : c.rows) {
                const QStringList fields = row.split(c.separator);
                // A row with too few fields adds nothing to this column's width.
                if (column < fields.size())
                    widest = std::max(widest, chars.Width(fields[column]));
            }
            // The widest field gets its two blanks and 8 pixels, a title gets 12, and the larger
            // of the two wins.
            const int expected = std::max(widest + chars.Width(u"  ") + 8, together->GetColumnTitleWidth(column) + 12);
            EXPECT_EQ(widths[static_cast<std::size_t>(column)], expected) << c.name << ", column " << column;
        }
        if (!c.fromObjects) {
            EXPECT_EQ(widths[0], std::max(together->WidestFirstField(), together->GetColumnTitleWidth(0) + 12)) << c.name;
        }
    }
}

TEST(ListBoxWind, FindStringTakesWholeTextsAndWrapsSetSelStringTakesBeginningsAndStops) {
    TListBoxWind w(nullptr, kList, 0, 0, 300, 100);
    w.AddStrings({"Door 1", "door 10", "Door 2", "Lobby"});
    struct Case {
        const char *name;
        int found;
    };
    // The second argument is the row after which the search begins, and -1 begins at the top. From
    // row 0, "door 1" passes "door 10", which is no whole match, and comes round to row 0 itself.
    const Case finds[] = {{"DOOR 1 from -1", w.FindString("DOOR 1", -1)},
                          {"door 1 after 0 wraps", w.FindString("door 1", 0)},
                          {"Door 1 after 3 wraps", w.FindString("Door 1", 3)},
                          {"a beginning is not enough", w.FindString("Door", -1)},
                          {"Lobby after 3 comes round", w.FindString("lobby", 3)}};
    const int expected[] = {0, 0, 0, -1, 3};
    for (std::size_t i = 0; i < std::size(finds); ++i)
        EXPECT_EQ(finds[i].found, expected[i]) << finds[i].name;

    EXPECT_EQ(w.SetSelString("DOOR", -1), 0);
    EXPECT_EQ(w.SetSelString("door", 0), 1);
    EXPECT_EQ(w.GetSelIndex(), 1);
    // Rows 0 and 1 both begin with "door 1", but the search starts at row 3 and ends there.
    EXPECT_EQ(w.SetSelString("door 1", 2), -1) << "no wrap";
    EXPECT_EQ(w.GetSelIndex(), 1) << "the selection stays";
    char key[8];
    EXPECT_EQ(w.GetSelString(key, sizeof key, 0), 7);
    EXPECT_STREQ(key, "door 10");
    // Five bytes hold four characters and the closing zero, and the result counts the characters
    // copied.
    EXPECT_EQ(w.GetSelString(key, 5, 0), 4) << "cut to the buffer";
    EXPECT_STREQ(key, "door");
}

TEST(ListBoxWind, AClickBelowTheLastRowKeepsTheSelection) {
    ShownWindow shown;
    TListBoxWind &w = *shown.window;
    w.AddStrings({"a\t1", "b\t2"});
    w.SetSelIndex(1);
    const QPoint below(20, w.visualRect(w.model()->index(1, 0)).bottom() + 30);
    // The test means nothing if this point touches a row, so that is settled first.
    ASSERT_FALSE(w.HitTest(below));
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
        QTest::mouseClick(w.viewport(), button, {}, below);
        QTest::mouseDClick(w.viewport(), button, {}, below);
        EXPECT_EQ(w.GetSelIndex(), 1) << "button " << button;
    }
    // The click lands in column 1, yet the whole row is picked.
    QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, w.visualRect(w.model()->index(0, 1)).center());
    EXPECT_EQ(w.GetSelIndex(), 0) << "a click on a row still picks it";
}

TEST(ListBoxWind, KeysMoveByRowsAndRowsCloseUpWhenOneLeaves) {
    ShownWindow shown;
    TListBoxWind &w = *shown.window;
    QStringList texts;
    for (int i = 0; i < 200; ++i)
        texts << QStringLiteral("Row %1\t%2").arg(i, 3, 10, QLatin1Char('0')).arg(i);
    w.AddStrings(texts);
    w.SetSelIndex(0);
    w.setFocus();
    // The keys run in this order and each starts from the row the one before left. A row of -1
    // marks the page key, whose target depends on the window's height.
    const struct {
        Qt::Key key;
        int row;
    } keys[] = {{Qt::Key_Down, 1}, {Qt::Key_End, 199}, {Qt::Key_Up, 198}, {Qt::Key_Home, 0}, {Qt::Key_Right, 0},
                {Qt::Key_PageDown, -1}};
    for (const auto &k : keys) {
        QTest::keyClick(&w, k.key);
        if (k.row >= 0)
            EXPECT_EQ(w.GetSelIndex(), k.row) << "key " << k.key;
        else
            EXPECT_GT(w.GetSelIndex(), 1) << "a page down moves by a page";
        // The current cell stays in column 0, so Key_Right does not walk across the cells.
        EXPECT_EQ(w.currentIndex().column(), 0);
    }

    // A row leaving the middle: the rows after it move up one place, and show there.
    const int height = w.visualRect(w.model()->index(1, 0)).top() - w.visualRect(w.model()->index(0, 0)).top();
    ASSERT_GT(height, 0);
    w.SetSelIndex(0);
    // The result is the number of rows left.
    EXPECT_EQ(w.DeleteString(100), 199);
    EXPECT_EQ(w.GetString(100), QStringLiteral("Row 101\t101"));
    w.SetSelIndex(198);
    EXPECT_EQ(w.GetSelIndex(), 198);
    // 198 is the last row now that 199 remain, and selecting it must scroll it into view.
    EXPECT_TRUE(w.viewport()->rect().intersects(w.visualRect(w.model()->index(198, 0)))) << "the last row in view";
    EXPECT_EQ(w.visualRect(w.model()->index(198, 0)).top() - w.visualRect(w.model()->index(197, 0)).top(), height);
}

// A long list scrolled to its end while rows join and leave at either end: the row shown under
// a point is the row the view places there, and the scroll range follows the row count.
TEST(ListBoxWind, AScrolledListPlacesItsRowsWhileRowsJoinAndLeave) {
    ShownWindow shown;
    TListBoxWind &w = *shown.window;
    QStringList texts;
    for (int i = 0; i < 2000; ++i)
        texts << QStringLiteral("Row %1").arg(i);
    w.AddStrings(texts);
    // Selects the last row, lets pending layout and scrolling finish, then asks the view in both
    // directions: from row to rectangle, and from that rectangle's centre back to the row. A stale
    // row position or scroll range would make the answers differ. The step's name tells which
    // change broke it.
    const auto placed = [&w](const char *step) {
        const int last = w.GetCount() - 1;
        w.SetSelIndex(last);
        QApplication::processEvents();
        const QRect rect = w.visualRect(w.model()->index(last, 0));
        EXPECT_TRUE(w.viewport()->rect().contains(rect.center())) << step;
        EXPECT_EQ(w.indexAt(rect.center()).row(), last) << step;
        EXPECT_EQ(w.rowAt(rect.center().y()), last) << step;
        EXPECT_EQ(w.verticalScrollBar()->value(), w.verticalScrollBar()->maximum()) << step;
    };
    placed("filled");
    const int range = w.verticalScrollBar()->maximum();
    for (int n = 0; n < 5; ++n) {
        // Counts down 1999, 1998 and so on to 1995, so the removal after the loop leaves 1994.
        ASSERT_EQ(w.DeleteString(0), 1999 - n);
        placed("a first row left");
    }
    EXPECT_LT(w.verticalScrollBar()->maximum(), range);
    ASSERT_EQ(w.DeleteString(w.GetCount() - 1), 1994);
    placed("the last row left");
    w.AddString(QStringLiteral("Joined"));
    placed("a row joined");
    EXPECT_EQ(w.GetString(w.GetCount() - 1), QStringLiteral("Joined"));
    // Five rows left from the front, so the list now begins with the sixth one added.
    EXPECT_EQ(w.GetString(0), QStringLiteral("Row 5"));
    w.ClearList();
    // With no rows left, no point belongs to a row.
    EXPECT_EQ(w.rowAt(0), -1);
}

// Nothing lies over the column titles or the rows, unscrolled and scrolled: the corner button
// over the hidden row header stays hidden as the window lays itself out.
TEST(ListBoxWind, NothingCoversTheTitlesOrTheRows) {
    ShownWindow shown;
    TListBoxWind &w = *shown.window;
    w.AddStrings(numberedRows(200, QStringLiteral("Row %1\tsecond\tthird")));
    for (const int scrolled : {0, 1}) {
        if (scrolled)
            w.SetSelIndex(150);
        QApplication::processEvents();
        // The first row in view, so the cell points below are right whether the list is scrolled
        // or not.
        const int top = w.rowAt(0);
        const struct {
            const char *what;
            QWidget *area;
            QPoint at;
        } points[] = {
            {"the first title", w.header()->viewport(), {3, w.header()->height() / 2}},
            {"the last title", w.header()->viewport(), {w.header()->sectionViewportPosition(2) + 3, 3}},
            {"the first row shown, at its left edge", w.viewport(), {0, 0}},
            {"the second row's first cell", w.viewport(), w.visualRect(w.model()->index(top + 1, 0)).center()},
        };
        for (const auto &p : points)
            EXPECT_EQ(w.childAt(p.area->mapTo(&w, p.at)), p.area) << p.what << (scrolled ? ", scrolled" : "");
    }
}

TEST(ListBoxWind, RedrawResumesOnlyWhenEverySuspensionHasEnded) {
    TListBoxWind w(nullptr, kList, 0, 0, 300, 100);
    w.SetRedraw(false);
    w.SetRedraw(false);
    // Suspensions are counted: two were made and one has ended, so updates stay off.
    w.SetRedraw(true);
    EXPECT_FALSE(w.updatesEnabled());
    w.SetRedraw(true);
    EXPECT_TRUE(w.updatesEnabled());
    // The count is already 0 and must not go below it. At -1, the suspension that follows would
    // bring it back to 0 and leave updates on.
    w.SetRedraw(true);
    w.SetRedraw(false);
    EXPECT_FALSE(w.updatesEnabled()) << "an extra resume does not count ahead";
    EXPECT_EQ(w.RedrawDepth(), 1);
}

TEST(ListBoxWind, ItemDataAndSeveralSelectionsFromTheResource) {
    ui::Dialog dialog(nullptr, listResource(ui::StyleMultiSelect));
    auto *w = new TListBoxWind(&dialog, kList);
    w->Create();
    w->AddStrings({"a", "b", "c"});
    EXPECT_EQ(w->SetItemData(2, 77), 1);
    // The rows are 0 to 2, so 3 is refused.
    EXPECT_EQ(w->SetItemData(3, 1), -1);
    EXPECT_EQ(w->GetItemData(2), 77);
    EXPECT_EQ(w->GetItemData(-1), 0);
    // Row 2 does hold 77, but this base window does not search its item data.
    EXPECT_EQ(w->FindData(77, -1), -1) << "a hook of derived windows";

    EXPECT_FALSE(w->IsSingleSelection());
    w->SetSel(2, true);
    w->SetSel(0, true);
    // The indexes come back in ascending order, although row 2 was selected first.
    EXPECT_EQ(w->GetSelIndexes(), (std::vector<int>{0, 2}));
    EXPECT_EQ(w->GetSelIndex(), -1) << "not a single-selection window";
    EXPECT_EQ(w->SetSelIndex(1), -1);
    w->SetSel(0, false);
    EXPECT_EQ(w->GetSelCount(), 1);
}

TEST(ListBoxWind, ASortedResourcePlacesRowsByTheirText) {
    ui::Dialog dialog(nullptr, listResource(ui::StyleSorted));
    auto *w = new TListBoxWind(&dialog, kList);
    EXPECT_EQ(w->AddString("North"), 0);
    // Letter case does not count in the order: by character codes the capital N would come before
    // "east", and the result would be 1.
    EXPECT_EQ(w->AddString("east"), 0);
    // A batch is sorted in among the rows already there, not added at the end.
    EXPECT_EQ(w->AddStrings({"South", "Central"}), 2);
    EXPECT_EQ(rows(*w), QStringList({"Central", "east", "North", "South"}));
}

TEST(ListBoxWind, DeletingTheSelectedRowLeavesNoRowSelected) {
    // The shared check is given the control kind, a function that builds the window and one that
    // reads the text of the selected row.
    test::expectDeletesLeaveNoOtherLineSelected(
        "list window", ControlKind::Placeholder, [](ui::Dialog &d, int id) { return new TListBoxWind(&d, id); },
        [](TListBoxWind &w) { return w.GetString(w.GetSelIndex()); });
}

TEST(NStringListBoxWind, RowsShowTheFieldsOfTheirStringObjects) {
    TNStringListBoxWind w(nullptr, kList, 0, 0, 300, 100);
    QAbstractItemModelTester tester(w.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    w.InsertColumns(2);
    nstring door("Door 1\t1234"), lobby("Lobby\t77");
    // A row's data is the address of its nstring, so the strings must stay in place while the
    // window shows them.
    const auto data = [](const nstring &s) { return reinterpret_cast<std::intptr_t>(&s); };
    EXPECT_EQ(w.InsertData(data(lobby), 5), 0) << "past the end goes last";
    // Going in at 0 moves the lobby row from 0 to 1.
    EXPECT_EQ(w.InsertData(data(door), 0), 0);
    EXPECT_EQ(w.GetString(1), "Lobby\t77");
    EXPECT_EQ(w.GetItemText(0, 0), "Door 1");
    EXPECT_EQ(w.GetItemText(0, 1), "1234");
    EXPECT_EQ(w.CellText(1, 1), "  77");
    EXPECT_EQ(w.FindString("lobby\t77", -1), 1);
    // The search begins after the given row, so -1 includes row 0, while a start from row 0 misses
    // it.
    EXPECT_EQ(w.FindData(data(door), -1), 0);
    EXPECT_EQ(w.FindData(data(door), 0), -1) << "no wrap from a row";
    EXPECT_EQ(w.FindData(data(lobby), 0), 1);
    char buffer[TListBoxWind::MaxRowText + 1];
    EXPECT_EQ(w.GetString(buffer, -2), -1);
    // "Door 1", the tab and "1234" make 6 + 1 + 4 = 11 characters.
    EXPECT_EQ(w.GetString(buffer, 0), 11);
}

namespace {

// "lbw": Name, Network (A30 each; Name the key).
constexpr int kTableId = 61100;
// The ids follow kTableId: the table's name is at the id itself and the field names at + 1 and +
// 2, which is how pxRows refers to them.
const res::StringEntry kStrings[] = {{61100, "lbw"}, {61101, "Name"}, {61102, "Network"}};

class pxRows : public pxClass {
public:
    pxRows() : pxClass(kTableId, 2, 1) {
        SetField(0, kTableId + 1, 'A', 30);
        SetField(1, kTableId + 2, 'A', 30);
    }
};

// The buffers hold the 30 characters of a field and a closing zero, and snprintf cuts a longer
// text to fit. SetField is handed the members themselves, so the texts are written first.
class pxRowsRecord : public pxRecord {
public:
    char Name[31] = {}, Network[31] = {};
    pxRowsRecord(const char *name, const char *network) : pxRecord(2) {
        std::snprintf(Name, sizeof Name, "%s", name);
        std::snprintf(Network, sizeof Network, "%s", network);
        SetField(0, Name, sizeof Name, 'A');
        SetField(1, Network, sizeof Network, 'A');
    }
};

} // namespace

TEST(ListBoxWindTable, TheTableBoundWindowFillsFromItsTableAndSelectsRowZero) {
    // The table refers to its names by string id, so the strings are registered before it is
    // built.
    res::registerStrings(kStrings);
    test::TempSite site;
    UsingSql = false;
    // The database directory is pointed at the temporary site before the manager and the table are
    // created, so the table belongs to this test.
    site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n");
    pxManager manager("Hardware Setup");
    pxRows table;
    ASSERT_TRUE(table.Create());
    // Inserted out of key order on purpose: the fill below must list the rows by Name, not in the
    // order they went in.
    for (const auto &[name, network] : {std::pair{"Gate", "North"}, {"Annex", "South"}, {"Dock", "North"}}) {
        pxRowsRecord row(name, network);
        ASSERT_TRUE(table.Insert(row));
    }
    ui::Dialog dialog(nullptr, listResource());
    auto *w = new TpxBox<TListBoxWind, StringList>(&dialog, kList, table);
    w->FillAll();
    EXPECT_EQ(rows(*w), QStringList({"Annex", "Dock", "Gate"}));
    EXPECT_EQ(w->GetSelIndex(), 0);
    // Field 1 is Network, so "North" matches Dock and Gate. They are added in key order after the
    // three rows already shown, and row 0 stays selected.
    w->FillWhere(1, "North");
    EXPECT_EQ(rows(*w), QStringList({"Annex", "Dock", "Gate", "Dock", "Gate"})) << "a fill appends";
    EXPECT_EQ(w->GetSelIndex(), 0);
}

