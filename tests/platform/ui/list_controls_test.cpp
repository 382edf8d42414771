/*
 * Puts the list box and the combo box through sorting, searching, selecting, deleting, text
 * limits, sizing and drawing, largely with the same data for both. Calls made by the program are
 * kept apart from what a user does with mouse and keys, because a dialog is to hear of the second
 * and not of the first. ListError is the answer for a refused operation and for "no line
 * selected". Several tests depend on events having been processed or a window being exposed before
 * positions are read, and a model tester watches the lines while they change.
 */
#include "platform/ui/dialog.h"
#include "platform/ui/list_controls.h"
#include "tests/platform/ui/selection_on_delete.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace orvessa::ui;

namespace {

QStringList texts(const ListBox &l) {
    QStringList out;
    for (int i = 0; i < l.GetCount(); ++i)
        out << l.GetString(i);
    return out;
}

QStringList texts(const ComboBox &c) {
    QStringList out;
    for (int i = 0; i < c.GetCount(); ++i)
        out << c.GetString(i);
    return out;
}

// "annex" comes before "Annex" here and must do so after sorting, since the two are equal without
// case. "Gate" sorts before "gate 2" because it is the beginning of it.
const QStringList unsortedNames{"north", "Gate", "annex", "Annex", "gate 2", "Lobby"};
const QStringList sortedNames{"annex", "Annex", "Gate", "gate 2", "Lobby", "north"};

} // namespace

TEST(ListControls, SortedBoxesOrderIgnoringCaseOneByOneOrAllAtOnce) {
    ListBox one, all;
    ComboBox comboOne, comboAll;
    // Sorting is switched on while the boxes are empty, so each line has to find its place as it
    // comes in.
    for (auto *b : {&one, &all})
        b->SetSorted(true);
    for (auto *c : {&comboOne, &comboAll})
        c->SetSorted(true);
    for (const QString &t : unsortedNames) {
        one.AddString(t);
        comboOne.AddString(t);
    }
    all.AddStrings(unsortedNames);
    comboAll.AddStrings(unsortedNames);
    EXPECT_EQ(texts(one), sortedNames) << "equal texts keep the order they came in";
    EXPECT_EQ(texts(all), sortedNames);
    EXPECT_EQ(texts(comboOne), sortedNames);
    EXPECT_EQ(texts(comboAll), sortedNames);
    EXPECT_EQ(one.AddString("b"), 2);
    // The answer is the place of "b", the last text given; "zz" ends up at 7, behind "north".
    EXPECT_EQ(all.AddStrings({"zz", "b"}), 2);
    EXPECT_EQ(all.GetString(2), "b");

    ListBox plain;
    plain.AddStrings(unsortedNames);
    EXPECT_EQ(texts(plain), unsortedNames);
    EXPECT_EQ(plain.AddString("a"), 6) << "an unsorted box appends";
}

TEST(ListControls, SearchesTakeTheFirstBeginningIgnoringCaseAndWrapRound) {
    ListBox l;
    l.AddStrings({"Front Door", "Back Door", "front gate", "Dock"});
    ComboBox c;
    c.AddStrings({"Front Door", "Back Door", "front gate", "Dock"});
    struct Case {
        const char *text;
        int start, prefix, exact;
    } cases[] = {
        {"FRONT", -1, 0, -1}, {"front", 0, 2, -1},  {"front", 2, 0, -1},   {"dock", -1, 3, 3},
        {"back door", 3, 1, 1}, {"Gate", -1, -1, -1}, {"", -1, 0, -1},     {"Front Door2", -1, -1, -1},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(l.FindString(k.text, k.start), k.prefix) << k.text << " from " << k.start;
        EXPECT_EQ(l.FindExactString(k.text, k.start), k.exact) << k.text << " from " << k.start;
        EXPECT_EQ(c.FindString(k.text, k.start), k.prefix) << k.text << " from " << k.start;
        EXPECT_EQ(c.FindExactString(k.text, k.start), k.exact) << k.text << " from " << k.start;
    }

    EXPECT_EQ(l.SetSelString("b"), 1);
    // "front gate" contains the word but does not begin with it, and the search looks at
    // beginnings.
    EXPECT_EQ(l.SetSelString("Gate"), ListError);
    EXPECT_EQ(l.GetSelIndex(), 1) << "a failed search leaves the selection";
    EXPECT_EQ(c.SetSelString("d"), 3);
    EXPECT_EQ(c.SetSelString("x"), ListError);
    EXPECT_EQ(c.GetSelString(), "Dock");

    ListBox multi;
    multi.setSelectionMode(QAbstractItemView::MultiSelection);
    multi.AddStrings({"a", "b"});
    EXPECT_EQ(multi.SetSelString("a"), ListError) << "multiple-selection boxes select by SetSel";
    EXPECT_EQ(multi.SetSelIndex(0), ListError);
    // -1 stands for all lines, so both become selected by one call.
    EXPECT_EQ(multi.SetSel(-1, true), 0);
    EXPECT_EQ(multi.GetSelCount(), 2);
    EXPECT_EQ(multi.GetSelIndexes(), (std::vector<int>{0, 1}));
}

TEST(ListControls, IndexesOutsideTheListAreRefused) {
    ListBox l;
    EXPECT_EQ(l.SetSelIndex(0), ListError) << "an empty box selects nothing";
    l.AddStrings({"a", "b", "c"});
    EXPECT_EQ(l.SetSelIndex(2), 2);
    // With three lines, 3 is the first index out of range. The call reports an error and still has
    // an effect, as the next check shows.
    EXPECT_EQ(l.SetSelIndex(3), ListError);
    EXPECT_EQ(l.GetSelIndex(), ListError) << "an index outside the list clears the selection";
    EXPECT_EQ(l.InsertString("x", 4), ListError);
    // -1 appends. The box grows to four lines here and to five with "y", so index 5 is out of
    // range below and deleting one line leaves four.
    EXPECT_EQ(l.InsertString("x", -1), 3);
    EXPECT_EQ(l.InsertString("y", 0), 0);
    EXPECT_EQ(l.DeleteString(5), ListError);
    EXPECT_EQ(l.DeleteString(0), 4) << "answers the count left";
    // Reading out of range gives an empty text, while the length has ListError to tell it from a
    // line of length 0.
    EXPECT_EQ(l.GetString(9), "");
    EXPECT_EQ(l.GetStringLen(9), ListError);
}

TEST(ListControls, SelectedTextIsCutToTheCallersBuffer) {
    ListBox l;
    // Room for seven bytes and the closing zero, which is why "Loading dock north" comes back as
    // "Loading".
    char buffer[8];
    EXPECT_EQ(l.GetSelString(buffer, sizeof buffer), ListError);
    l.AddStrings({"Loading dock north", QString::fromUtf8("Caf\u00e9 \u00e9\u00e9\u00e9")});
    l.SetSelIndex(0);
    EXPECT_EQ(l.GetSelString(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Loading");
    // "Café ééé" in UTF-8: the cut never splits a character.
    l.SetSelIndex(1);
    // "Café " takes six bytes, as é needs two. One byte is left before the closing zero, too few
    // for the next é, so the copy stops at six.
    EXPECT_EQ(l.GetSelString(buffer, 8), 6);
    EXPECT_STREQ(buffer, "Caf\xC3\xA9 ");
    // One byte holds the closing zero and no text; with none there is not even room for that,
    // which is an error.
    EXPECT_EQ(l.GetSelString(buffer, 1), 0);
    EXPECT_EQ(l.GetSelString(buffer, 0), ListError);
}

TEST(ListControls, ComboKeepsItsEditTextAndLimit) {
    ComboBox c;
    c.setEditable(true);
    c.LimitText(5);
    QTest::keyClicks(c.lineEdit(), "Gate 12");
    EXPECT_EQ(c.GetText(), "Gate ");
    c.AddStrings({"North", "South"});
    // A plain QComboBox selects its first line when lines come into an empty box, and that would
    // overwrite what was typed.
    EXPECT_EQ(c.GetSelIndex(), ListError) << "adding lines selects none";
    EXPECT_EQ(c.GetText(), "Gate ");
    c.AddString("East");
    EXPECT_EQ(c.GetText(), "Gate ");
    EXPECT_EQ(c.SetSelIndex(1), 1);
    EXPECT_EQ(c.GetText(), "South");
    QTest::keyClick(c.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(c.GetCount(), 3) << "typed text never becomes a line";
    // Clearing the lines empties the edit field too, although its text was once chosen from a
    // line.
    c.ClearList();
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.GetText(), "");
}

// The limit holds what the user types; a longer line chosen from the list reads back whole,
// not cut to the limit.
TEST(ListControls, ComboShowsAChosenLineLongerThanItsLimitWhole) {
    ComboBox c;
    c.setEditable(true);
    c.LimitText(29);
    // One character more than the limit, the smallest case in which the line would be cut.
    const QString longName(30, 'n');
    c.AddStrings({longName, "Short"});
    EXPECT_EQ(c.SetSelIndex(0), 0);
    EXPECT_EQ(c.GetText(), longName) << "selected by the program";
    c.setCurrentIndex(1);
    c.setCurrentIndex(0);
    EXPECT_EQ(c.GetText(), longName) << "picked by the user";

    QTest::keyClick(c.lineEdit(), Qt::Key_End);
    QTest::keyClicks(c.lineEdit(), "x");
    EXPECT_EQ(c.GetText(), longName) << "typing past the limit is still refused";
    // Two deletions take the 30 characters to 28, one below the limit, so of "abc" only the "a"
    // fits.
    QTest::keyClick(c.lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(c.lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(c.lineEdit(), "abc");
    EXPECT_EQ(c.GetText(), QString(28, 'n') + "a") << "once within the limit, the limit holds again";

    // The long line lifts the limit and the short one has to bring it back. Everything is then
    // selected so that typing replaces the text: of 40 characters 29 stay.
    c.SetSelIndex(0);
    c.SetSelIndex(1);
    c.lineEdit()->selectAll();
    QTest::keyClicks(c.lineEdit(), QString(40, 'y'));
    EXPECT_EQ(c.GetText(), QString(29, 'y')) << "a short line chosen brings the limit back";
}

TEST(ListControls, DialogBoxesAreListControlsAndTheirOperationsNotifyNobody) {
    const DialogResource resource{7101, "Lists", {{901, ControlKind::ListBox, "", StyleSorted},
                                                  {902, ControlKind::ComboBox, "", StyleSorted, 12},
                                                  {903, ControlKind::DropDownList}}};
    Dialog d(nullptr, resource);
    auto *list = d.control<ListBox>(901);
    auto *combo = d.control<ComboBox>(902);
    ASSERT_TRUE(list && combo && d.control<ComboBox>(903));
    EXPECT_TRUE(list->IsSorted() && combo->IsSorted());
    EXPECT_EQ(combo->TextLimit(), 12);

    int notifications = 0;
    // Both kinds of notification are bound on both boxes, so one counter catches whatever either
    // of them lets out.
    for (int id : {901, 902})
        for (Notify n : {Notify::SelectionChanged, Notify::Changed})
            d.respond(id, n, [&] { ++notifications; });
    list->AddStrings({"b", "a"});
    list->SetSelIndex(1);
    list->SetSelString("a");
    list->DeleteString(0);
    combo->AddStrings({"b", "a"});
    combo->SetSelString("b");
    combo->ClearList();
    EXPECT_EQ(notifications, 0);
    // One key in the edit field changes the text and selects no line, so one of the two bound
    // notifications comes and not both.
    QTest::keyClicks(combo->lineEdit(), "x");
    EXPECT_EQ(notifications, 1) << "what the user does still notifies";

    // A replacement keeps the style of the box it replaces.
    auto *replacement = new ComboBox(&d, 902);
    EXPECT_TRUE(replacement->isEditable() && replacement->IsSorted());
    EXPECT_EQ(replacement->TextLimit(), 12);
    auto *listReplacement = new ListBox(&d, 901);
    EXPECT_TRUE(listReplacement->IsSorted());
}

TEST(ListControls, LineModelKeepsTheModelRulesThroughEveryOperation) {
    ListBox list;
    ComboBox combo;
    combo.setEditable(true);
    list.SetSorted(true);
    using Tester = QAbstractItemModelTester;
    // Attached before the first change. With Fatal reporting, a wrong announcement of inserted or
    // removed rows stops the program at the operation that caused it.
    Tester listTester(&list.Lines(), Tester::FailureReportingMode::Fatal);
    Tester comboTester(&combo.Lines(), Tester::FailureReportingMode::Fatal);

    list.AddStrings({"b", "a"});
    list.AddString("c");
    list.InsertString("z", 0);
    list.DeleteString(1);
    list.SetSelIndex(0);
    list.ClearList();
    combo.AddStrings({"one", "two"});
    combo.addItem("three", 3); // the box's own API goes through the model too
    // The value stored beside the text must survive in the line model, not just the text.
    EXPECT_EQ(combo.itemData(2).toInt(), 3);
    combo.removeItem(0);
    combo.setItemText(0, "TWO");
    EXPECT_EQ(combo.GetString(0), "TWO");
    combo.ClearList();

    ListModel model;
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    // An empty model takes rows at 0 only; inserting at 1 would leave a gap.
    EXPECT_FALSE(model.insertRows(1, 1)) << "past the end";
    EXPECT_TRUE(model.insertRows(0, 2));
    EXPECT_TRUE(model.setData(model.index(1), "x"));
    EXPECT_FALSE(model.setData(model.index(1), "x", Qt::DecorationRole));
    EXPECT_EQ(model.data(model.index(1)).toString(), "x");
    // Rows 1 and 2 are asked for and there is no row 2. The request is refused as a whole, so both
    // rows are still there for the next call.
    EXPECT_FALSE(model.removeRows(1, 2));
    EXPECT_TRUE(model.removeRows(0, 2));
    EXPECT_EQ(model.rowCount(), 0);
}

// The selection never moves to a line the operator did not pick. A combo box with no line
// selected shows an empty edit field (or an empty drop-down).
TEST(ListControls, DeletingTheSelectedLineLeavesNoLineSelected) {
    using orvessa::test::expectDeletesLeaveNoOtherLineSelected;
    // The shared check gets at the control and its text through the two functions passed in, so
    // the same steps serve the list box and both kinds of combo box.
    expectDeletesLeaveNoOtherLineSelected(
        "list box", ControlKind::ListBox, [](Dialog &d, int id) { return d.control<ListBox>(id); },
        [](ListBox &b) { return b.GetSelString(); });
    for (ControlKind kind : {ControlKind::ComboBox, ControlKind::DropDownList})
        expectDeletesLeaveNoOtherLineSelected(
            kind == ControlKind::ComboBox ? "combo box" : "drop-down list", kind,
            [](Dialog &d, int id) {
                auto *c = d.control<ComboBox>(id);
                // The drop-down list keeps a current line of its own, which Qt moves to a
                // neighbour when that line is removed. It is made on demand, so asking for it here
                // brings that case into the check.
                c->view(); // its drop-down list follows the lines too
                return c;
            },
            [](ComboBox &c) { return c.GetText(); });

    ComboBox combo;
    combo.AddStrings({"a", "b", "c", "d"});
    combo.SetSelIndex(1);
    combo.removeItem(1);
    EXPECT_EQ(combo.GetSelIndex(), ListError) << "removed through the combo's own API";

    // The lines are now "a", "c", "d" and "c" is selected. It is deleted while the list is open,
    // and Enter would take whatever line the open list holds as current.
    combo.SetSelIndex(1);
    combo.show();
    combo.showPopup();
    combo.DeleteString(1);
    QTest::keyClick(combo.view(), Qt::Key_Return);
    EXPECT_EQ(combo.GetSelIndex(), ListError) << "Enter in the open list picks no neighbour";
}

// Picking lines by mouse and keys works as before once the selected line was deleted, and the
// dialog hears each pick.
TEST(ListControls, MouseAndKeysStillPickLinesAfterTheSelectedLineIsDeleted) {
    // The last two values give the list a width and height with room for the lines, so the clicks
    // land on visible rows.
    const DialogResource resource{7102, "Pick", {{901, ControlKind::ListBox, "", 0, 0, 200, 150},
                                                 {903, ControlKind::DropDownList}}};
    Dialog d(nullptr, resource);
    auto *list = d.control<ListBox>(901);
    auto *combo = d.control<ComboBox>(903);
    std::vector<int> listHeard, comboHeard;
    // Each handler notes the selection at the moment it is told, so the vectors hold the order of
    // the picks as well as their number.
    d.respond(901, Notify::SelectionChanged, [&] { listHeard.push_back(list->GetSelIndex()); });
    d.respond(903, Notify::SelectionChanged, [&] { comboHeard.push_back(combo->GetSelIndex()); });
    list->AddStrings({"a", "b", "c", "d"});
    combo->AddStrings({"a", "b", "c", "d"});
    d.show();
    // Clicks are aimed by the rectangles of the rows, which count only once the window is on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const auto click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->Lines().index(row)).center());
    };

    click(2);
    list->DeleteString(2);
    EXPECT_EQ(list->GetSelIndex(), ListError);
    // With "c" gone the lines are "a", "b", "d". The click hears 0 and Down hears 1; "b" is
    // deleted in silence, and the next Down starts from no selection and hears 0.
    click(0);
    QTest::keyClick(list, Qt::Key_Down);
    list->DeleteString(1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(listHeard, (std::vector<int>{2, 0, 1, 0})) << "no deletion is heard; from none, Down takes the first line";
    EXPECT_EQ(list->GetSelString(), "a");

    // Adding lines selected none, so the two keys reach 0 and 1. After "b" is deleted, Down starts
    // again at 0 and End goes to 2, the last of the three lines left.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    combo->DeleteString(1);
    EXPECT_EQ(combo->GetText(), "");
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_End);
    EXPECT_EQ(comboHeard, (std::vector<int>{0, 1, 0, 2}));
    EXPECT_EQ(combo->GetText(), "d");
}

// The lines are of one size, measured on one of them (the last): the extent is what lets a
// longer line scroll into view to its end.
TEST(ListControls, TheHorizontalExtentLetsEveryLineScrollToItsEnd) {
    ListBox box;
    box.resize(200, 120);
    box.show();
    // This line stands in the middle, so the one that is measured, the last, is short.
    const QString longLine = QString("x").repeated(40) + QString("W").repeated(40);
    box.AddStrings({"short", longLine, "short again"});
    const int width = box.fontMetrics().horizontalAdvance(longLine);
    // Lays the lines out at once instead of at the next event, so the rectangle read next is up to
    // date.
    box.doItemsLayout();
    EXPECT_LT(box.visualRect(box.Lines().index(1)).width(), width) << "without an extent the line is cut";

    box.SetHorizontalExtent(width);
    EXPECT_EQ(box.GetHorizontalExtent(), width);
    box.doItemsLayout();
    EXPECT_GE(box.visualRect(box.Lines().index(1)).width(), width);
    // The farthest scroll position plus the visible width is how far to the right one can see, and
    // that must cover the whole line.
    EXPECT_GE(box.horizontalScrollBar()->maximum() + box.viewport()->width(), width);

    box.SetHorizontalExtent(0);
    box.doItemsLayout();
    EXPECT_LT(box.visualRect(box.Lines().index(1)).width(), width) << "0 goes back to the lines' own width";
}

// A combo box is as large as a QComboBox that sizes itself to eight characters and an icon,
// however many and however long its lines, and stays so through the changes that resize such a
// box (or leave it as it was).
TEST(ListControls, ComboBoxesAreSizedToEightCharactersAndAnIcon) {
    const QString longLine = QString("Outside Door West Wing ").repeated(4);
    // prepare runs before the lines are added, change after the size has been asked for once. Both
    // are applied to the box and to the plain QComboBox it is compared with.
    struct Case {
        const char *name;
        bool editable;
        QStringList lines;
        std::function<void(QComboBox &)> prepare;
        std::function<void(QComboBox &)> change; // after the first measuring
    };
    const auto none = [](QComboBox &) {};
    const auto pointSize = [](qreal size) {
        // The size is captured by value because the function is called long after pointSize() has
        // returned.
        return [size](QComboBox &c) {
            QFont font = c.font();
            font.setPointSizeF(size);
            c.setFont(font);
        };
    };
    const std::vector<Case> cases = {
        {"empty drop-down list", false, {}, none, none},
        {"drop-down list with a long line", false, {"1", longLine, "2"}, none, none},
        {"editable box with a long line", true, {longLine, "North"}, none, none},
        {"large font", false, {"a"}, pointSize(15), none},
        {"font between sizes", true, {"a"}, pointSize(10.5), none},
        {"placeholder text", false, {}, [](QComboBox &c) { c.setPlaceholderText(QString(30, 'p')); }, none},
        {"font changed after measuring", false, {"a"}, none, pointSize(14)},
        {"icon size changed after measuring", false, {"a"}, none, [](QComboBox &c) { c.setIconSize({40, 40}); }},
        {"contents length changed after measuring", true, {}, none,
         [](QComboBox &c) { c.setMinimumContentsLength(20); }},
        {"style changed after measuring", false, {"a"}, none,
         [](QComboBox &c) { c.setStyle(QStyleFactory::create("Windows")); }},
    };
    for (const Case &test : cases) {
        ComboBox box;
        // Set to the wanted policy and length by hand, while the ComboBox gets neither call and
        // has to arrive at the same size by itself.
        QComboBox reference;
        reference.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        reference.setMinimumContentsLength(8);
        // The cast gives both pointers one type, which the braced list needs, and keeps the calls
        // to what QComboBox offers.
        for (QComboBox *c : {static_cast<QComboBox *>(&box), &reference}) {
            c->setEditable(test.editable);
            test.prepare(*c);
        }
        box.AddStrings(test.lines);
        reference.addItems(test.lines);
        // QComboBox remembers its size hint once asked. Reading it here gives the later change a
        // stored value that has to be dropped.
        EXPECT_EQ(box.sizeHint(), reference.sizeHint()) << test.name;
        EXPECT_EQ(box.minimumSizeHint(), reference.minimumSizeHint()) << test.name;
        for (QComboBox *c : {static_cast<QComboBox *>(&box), &reference})
            test.change(*c);
        EXPECT_EQ(box.sizeHint(), reference.sizeHint()) << test.name << ", after the change";
        EXPECT_EQ(box.minimumSizeHint(), reference.minimumSizeHint()) << test.name << ", after the change";
    }
}

// A dialog's drop-down list has no list of its own to pop up until it is opened: the popup is
// made then, holds the lines, and picks one as it always did.
TEST(ListControls, ADropDownListIsMadeWhenItIsFirstOpened) {
    const DialogResource resource{7103, "Drop", {{0, ControlKind::Label, "Door:"},
                                                 {903, ControlKind::DropDownList, "", StyleSorted}}};
    Dialog d(nullptr, resource);
    auto *combo = d.control<ComboBox>(903);
    std::vector<int> heard;
    d.respond(903, Notify::SelectionChanged, [&] { heard.push_back(combo->GetSelIndex()); });
    // Sorted, the lines are "East", "North", "West". "East" is selected and deleted, which leaves
    // "North" at 0, "West" at 1 and no selection.
    combo->AddStrings({"West", "East", "North"});
    combo->SetSelIndex(0);
    combo->DeleteString(0);
    d.show();
    QApplication::processEvents();
    // Filling, selecting, deleting and showing have all happened by now, and none of them may have
    // made the popup.
    EXPECT_EQ(combo->findChild<QAbstractItemView *>(), nullptr) << "no drop-down list before it is opened";

    combo->showPopup();
    auto *popup = combo->findChild<QAbstractItemView *>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->model()->rowCount(), 2);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(combo->GetSelString(), "West");
    // The pick of "West" is the one thing heard; the program's own selection and deletion before
    // it were not.
    EXPECT_EQ(heard, std::vector<int>{1});
}

namespace {

// The box drawn with one line, as the screen shows it.
QImage drawn(const QString &line, int tabStop) {
    ListBox box;
    box.resize(200, 60);
    box.SetTabStop(tabStop);
    box.AddString(line);
    box.show();
    QApplication::processEvents();
    return box.grab().toImage();
}

} // namespace

// A card row is its display part, a tab and its number: with the stop at 500 the number lies
// past the box's edge and shows nowhere; with a near stop it starts at the stop.
TEST(ListControls, TextAfterATabStartsAtTheTabStop) {
    // Two different numbers behind the same name must give the same picture, which can be so only
    // if neither is drawn inside the box.
    EXPECT_EQ(drawn("Ann\t1234567", 500), drawn("Ann\t7654321", 500)) << "the number is out of sight";
    EXPECT_EQ(drawn("Ann\t1234567", 500), drawn("Ann\t", 500));
    // Without this, a box that draws nothing at all would pass the two checks before it.
    EXPECT_NE(drawn("Ann\t1234567", 500), drawn("Bob\t1234567", 500)) << "the display part shows";
    EXPECT_NE(drawn("Ann\t1234567", 0), drawn("Ann\t7654321", 0)) << "without a stop the number shows";
    const QImage near = drawn("Ann\t1234567", 60), plain = drawn("Ann\t", 60);
    ASSERT_NE(near, plain) << "a near stop shows it";
    ListBox measure;
    // The stop counts in quarters of the average character width, so 60 means 15 characters. With
    // characters 8 pixels wide that is 120 pixels, inside the 200 of the box.
    const int stop = 60 * measure.fontMetrics().averageCharWidth() / 4;
    // Compares just the strip to the left of the stop: with or without the number, it has to look
    // the same.
    EXPECT_EQ(near.copy(0, 0, stop, near.height()), plain.copy(0, 0, stop, plain.height()))
        << "nothing of it before the stop";
}
