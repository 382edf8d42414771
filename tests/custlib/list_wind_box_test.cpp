#include "custlib/list_wind_box.h"
#include "platform/ui/dialog.h"
#include "tests/platform/ui/selection_on_delete.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace orvessa;
using ui::ControlKind;

namespace {

QStringList cellsOf(const TListWindBox &box, int row) {
    QStringList out;
    for (int c = 0; c < 6; ++c)
        out << box.GetCellText(row, c);
    return out;
}

} // namespace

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
    EXPECT_TRUE(box.SetDelimiter("::"));
    EXPECT_EQ(box.SplitText("a::b\tc"), 2);
    EXPECT_EQ(box.Cells()[1], "b\tc");

    EXPECT_TRUE(box.SetDelimiter(QString(19, ';')));
    EXPECT_FALSE(box.SetDelimiter(QString(20, ';')));
    EXPECT_FALSE(box.SetDelimiter(""));
    EXPECT_EQ(box.Delimiter(), QString(19, ';')) << "a refused delimiter keeps the old one";
}

TEST(ListWindBox, LinesGoInAtTheirIndexWithEveryCellWritten) {
    TListWindBox box(nullptr, 500, 0, 0, 640, 200);
    QAbstractItemModelTester tester(box.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(box.InsertString("North\tAPM 1\tDoor 1\tOpen\t01/02/03 10:00\tCard 12", 0), 0);
    EXPECT_EQ(box.InsertString("South\tAPM 2", 0), 0);
    EXPECT_EQ(cellsOf(box, 0), QStringList({"South", "APM 2", "", "", "", ""}));
    EXPECT_EQ(box.InsertString("", 1), 1);
    EXPECT_EQ(cellsOf(box, 1), QStringList({"", "", "", "", "", ""}));
    // Past the end the line is appended, and its cells are where the line is.
    EXPECT_EQ(box.InsertString("West\tAPM 9", 10), 3);
    EXPECT_EQ(cellsOf(box, 3), QStringList({"West", "APM 9", "", "", "", ""}));
    EXPECT_EQ(box.InsertString("x", -1), -1);
    EXPECT_EQ(box.GetCount(), 4);

    EXPECT_EQ(box.GetSelIndex(), -1);
    EXPECT_EQ(box.SetSelIndex(2), 1);
    EXPECT_EQ(box.GetSelIndex(), 2);
    EXPECT_EQ(box.SetSelIndex(4), -1);
    EXPECT_EQ(box.DeleteString(4), -1);
    for (int left = 3; left >= 0; --left)
        EXPECT_EQ(box.DeleteString(0), left);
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

    EXPECT_TRUE(box.SetColumnWidths({-1, 1, 250, 641, 640, 0}));
    box.GetColumnWidths(widths);
    const int widest = box.fontMetrics().maxWidth();
    EXPECT_EQ(widths, (std::array<int, 6>{100, widest, 250, 320, 640, widest}));
}

TEST(ListWindBox, ColoursAreRefusedOutsideTheirFourIndexes) {
    TListWindBox box(nullptr, 500, 0, 0, 640, 200);
    const QColor before = box.Color(3);
    EXPECT_FALSE(box.SetColor(Qt::red, 4));
    EXPECT_FALSE(box.SetColor(Qt::red, -1));
    EXPECT_EQ(box.Color(3), before);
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
    box.SetColor(selBackground, 2);
    box.SetColor(selText, 3);
    box.InsertString("North\tAPM 1", 0);
    box.InsertString("South\tAPM 2", 1);
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();
    box.SetSelIndex(1);
    QApplication::processEvents();

    const QImage shot = box.viewport()->grab().toImage();
    const QRect first = box.visualRect(box.model()->index(0, 0));
    const QRect second = box.visualRect(box.model()->index(1, 0));
    // Inside the line, clear of the text and of the focus frame.
    EXPECT_EQ(shot.pixelColor(590, first.center().y()), background);
    EXPECT_EQ(shot.pixelColor(590, second.center().y()), selBackground);
    EXPECT_NE(shot.pixelColor(1, second.top()), selBackground) << "the focus frame inverts the edge";
    bool textDrawn = false;
    for (int x = 0; x < 100 && !textDrawn; ++x)
        textDrawn = shot.pixelColor(x, second.center().y()) == selText;
    EXPECT_TRUE(textDrawn) << "the selected line's text is in the selection text colour";
}

TEST(ListWindBox, FromADialogItTellsTheDialogOfSelectionChanges) {
    ui::Dialog dialog(nullptr, ui::DialogResource{7400, "Events", {{120, ui::ControlKind::Placeholder, "", 0, 0, 600, 200}}});
    auto *box = new TListWindBox(&dialog, 120);
    int changes = 0;
    dialog.respond(120, ui::Notify::SelectionChanged, [&] { ++changes; });
    box->InsertString("a", 0);
    box->InsertString("b", 1);
    box->SetSelIndex(1);
    EXPECT_EQ(dialog.control(120), box);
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
    dialog.respond(120, ui::Notify::SelectionChanged, [&] { heard.push_back(box->GetSelIndex()); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto click = [&](int row) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(box->model()->index(row, 1)).center());
    };

    click(2);
    box->DeleteString(2);
    click(0);
    QTest::keyClick(box, Qt::Key_Down);
    box->DeleteString(1);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(heard, (std::vector<int>{2, -1, 0, 1, -1, 0})) << "from none, Down takes the first line";
    EXPECT_EQ(box->GetCellText(box->GetSelIndex(), 1), "APM 1");
}
