// The member lists of the point group and interlock editors: point texts and their parts, the
// moves between the lists and the four sets they keep, the columns split at "@", and the arrow
// buttons' double click told apart from a click, on real widgets.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "custlib/drawable_button.h"
#include "hardware/point_groups/member_lists.h"
#include "platform/ui/dialog.h"
#include "tests/support/temp_site.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <set>

using namespace orvessa;

namespace {

constexpr int kResource = 9601;

// Each test gets its own site, dialog and member lists. The arrow callbacks only record that they
// were called, so pressing a button in these tests moves no point; the tests call AddSelected and
// RemoveSelected themselves for that.
class MemberListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ini file goes to disk before the manager is built, so it is already in place
        // whatever the manager reads while starting.
        site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n");
        manager = std::make_unique<pxManager>("Hardware Setup");
        auto controls = PointMemberLists::ResourceControls("Points in this &Group", "Points Avai&lable");
        // The lists supply only the controls they need, so OK is added here. The resource has to
        // be registered before the dialog below is built from the same number.
        controls.push_back({ui::IdOk, ui::ControlKind::DefaultButton, "&OK"});
        ui::registerDialogResource({kResource, "Lists", controls});
        dialog = std::make_unique<ui::Dialog>(nullptr, kResource);
        lists = std::make_unique<PointMemberLists>(&groups, &points, "G");
        // Each callback writes its direction and the code it was given, so a click on the
        // left-hand arrow reads "add 0" and the second half of a double click "add 5".
        lists->CreateMemberControls(
            *dialog, points, [this](int code) { moves.push_back("add " + std::to_string(code)); },
            [this](int code) { moves.push_back("remove " + std::to_string(code)); });
        lists->SetupPointColumns();
    }
    void TearDown() override {
        // The lists work on controls made in the dialog, so they go first, while the dialog still
        // stands.
        lists.reset();
        dialog.reset();
    }

    // The lists as the editors fill them: the available points, then the loaded members.
    void fill(const std::vector<StringTrio> &available, const std::vector<StringTrio> &members) {
        // Clearing first lets one test fill the lists twice without anything left over from the
        // earlier moves and sets.
        lists->Clear();
        for (const StringTrio &p : available)
            lists->AddAvailable(p);
        for (const StringTrio &p : members)
            lists->AddLoadedMember(p);
        // This has to come after both loops and before ShowAvailable: the loaded points are taken
        // out of the available set first, and the list is then shown from what is left.
        lists->DropLoadedFromAvailable();
        lists->ShowAvailable();
        // With the first line of each list selected, a test may call AddSelected straight after a
        // fill.
        lists->SelectFirstLines();
        lists->EnableArrows();
    }
    static std::vector<std::string> lines(TListBoxWind *list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetString(i).toStdString());
        return out;
    }
    // What a double click sends: a click, then the double click in place of the second press.
    static void doubleClick(QWidget *button) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseDClick(button, Qt::LeftButton);
    }
    static std::vector<std::string> texts(const MemberSet &set) { return {set.begin(), set.end()}; }
    // Selects a line by its whole text, which keeps the tests independent of where earlier moves
    // left it. If the text is not listed the failure is recorded and the selection stays as it
    // was; ASSERT_NE returns from this helper only, so the calling test goes on.
    void select(TListBoxWind *list, const std::string &text) {
        const auto all = lines(list);
        const auto at = std::find(all.begin(), all.end(), text);
        ASSERT_NE(at, all.end()) << text;
        list->SetSelIndex(static_cast<int>(at - all.begin()));
    }

    // Members are destroyed from the last to the first, so the temporary site outlives the
    // manager, the tables and the dialog built on it.
    test::TempSite site;
    std::unique_ptr<pxManager> manager;
    pxPointGroup groups;
    pxPoint points;
    std::unique_ptr<ui::Dialog> dialog;
    std::unique_ptr<PointMemberLists> lists;
    // The arrow callbacks append here in the order they are called. A test clears it between
    // gestures so that each comparison covers one gesture.
    std::vector<std::string> moves;
};

// Named in the order of their full texts: kA and kB differ only in the point, kC in the APM, kD
// already in the network. A sorted list therefore reads A, B, C, D, and a row out of place is easy
// to spot.
const StringTrio kA{"Net1", "A1", "Alpha"}, kB{"Net1", "A1", "Bravo"}, kC{"Net1", "A2", "Charlie"},
    kD{"Net2", "A1", "Delta"};

} // namespace

// The separator is "@" with a space on both sides, so "N@A@P" stays whole as the network. Only the
// first two count: in "Net1 @ A1 @ a @ b" the third belongs to the point, which becomes "a @ b".
// Parts that are not there come back empty.
TEST(StringTrioTest, ATextSplitsAtItsFirstTwoSeparators) {
    struct Case {
        const char *text, *network, *apm, *point;
    } cases[] = {
        {"Net1 @ A1 @ Door 1", "Net1", "A1", "Door 1"},
        {"Net1 @ A1 @ a @ b", "Net1", "A1", "a @ b"},
        {"Net1 @ A1", "Net1", "A1", ""},
        {"Net1", "Net1", "", ""},
        {" @  @ ", "", "", ""},
        {"N@A@P", "N@A@P", "", ""},
    };
    for (const Case &c : cases) {
        std::string network, apm, point;
        StringTrio(std::string(c.text)).GetParts(network, apm, point);
        EXPECT_EQ(network, c.network) << c.text;
        EXPECT_EQ(apm, c.apm) << c.text;
        EXPECT_EQ(point, c.point) << c.text;
    }
    // The other direction: three parts are joined with the same separator that GetParts looks for.
    EXPECT_STREQ(StringTrio("Net1", "A1", "Door 1").Text(), "Net1 @ A1 @ Door 1");
}

// A filled set against a plain ordered set through the same steps: short texts (kept inside the
// string) and long ones, repeats in the fill, texts leaving and coming back, texts never filled.
TEST(MemberSetTest, AFilledSetAnswersAsAnOrderedSetThroughEveryStep) {
    // This beginning alone has 33 characters, more than the usual standard libraries keep inside a
    // string object, while "N @ A @ c" with its 9 fits. Both ways of storing a text thus meet in
    // one set.
    const std::string lng = "Network @ APM with a long name @ ";
    // Seven texts with two repeats, so five stay. The empty text is one of them and has to be kept
    // like any other.
    std::vector<std::string> fill{lng + "b", "N @ A @ c", lng + "a", "N @ A @ c", "N @ A @ a", lng + "b", ""};
    MemberSet set;
    std::set<std::string> model(fill.begin(), fill.end());
    set.AddAll(std::vector<std::string>(fill));
    // Compares the walk through the set, and so its order, as well as the count. The count is
    // checked apart because a set could list its texts correctly and still miscount after a
    // removal.
    const auto same = [&](const char *step) {
        EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()), std::vector<std::string>(model.begin(), model.end()))
            << step;
        EXPECT_EQ(set.Count(), model.size()) << step;
    };
    same("fill");
    // The steps build on each other. Removing the same text twice must answer true and then false,
    // and adding one twice likewise; a filled text leaves and comes back; the rest then go one at
    // a time until nothing is left.
    struct Step {
        bool add;
        std::string text;
    } steps[] = {{false, lng + "a"}, {false, lng + "a"}, {true, "N @ A @ b"}, {true, lng + "a"},
                 {true, lng + "a"},  {false, "N @ A @ b"}, {false, "missing"}, {true, "N @ A @ 0"},
                 {false, ""},        {false, "N @ A @ a"}, {false, "N @ A @ c"}, {false, lng + "b"},
                 {false, lng + "a"}, {false, "N @ A @ 0"}};
    for (const Step &step : steps) {
        const std::string name = (step.add ? "add " : "remove ") + step.text;
        // The same condition picks one call on each side, so the set and the model each take
        // exactly one step, and the answers compared are whether that step changed anything.
        EXPECT_EQ(step.add ? set.Add(step.text) : set.Remove(step.text),
                  step.add ? model.insert(step.text).second : model.erase(step.text) == 1)
            << name;
        EXPECT_EQ(set.Has(step.text), model.count(step.text) == 1) << name;
        same(name.c_str());
    }
    EXPECT_TRUE(set.IsEmpty());
    set.AddAll({"x", "w"}); // a fill into an emptied set that still holds its earlier fill
    model = {"w", "x"};
    same("second fill");
}

// A fill's order is the texts' own byte order wherever they differ: within the first bytes
// past their shared beginning, beyond them, in bytes above 127, and where one text is the
// beginning of another (also when the other goes on with a zero byte).
TEST(MemberSetTest, AFillIsInTheTextsOwnOrderWhereverTheyDiffer) {
    // All texts begin with these 11 bytes, so nothing is decided before the twelfth. The tails
    // then differ at once ("7" and "A") or only at their 22nd byte ("... 0123456789 a" and "...
    // b").
    const std::string lead = "Net1 @ APM ";
    // The lengths given with "7\0" and "7\0\0" are needed, since a string made from a plain
    // literal would end at the first zero byte. Bytes above 127 compare as unsigned, as
    // std::string does it: "7 @ \xC3" comes after "7 @ z", where a signed comparison would put it
    // first.
    const std::string tails[] = {"7 @ Input 0123456789 b", "7 @ Input 0123456789 a", "7 @ Input 0123456789", "7",
                                 std::string("7\0", 2), std::string("7\0\0", 3), "7 @ Input 0123456789 a\xC3\xA9",
                                 "7 @ Input 0123456789 a\x7F", "\xC3\x89 @ x", "A @ x", "7 @ Input 012345678",
                                 "7 @ Input 0123456788 z", "", "7 @ Input 0123456789 b", "z @ x", "7 @ z", "7 @ \xC3"};
    std::vector<std::string> fill;
    for (const std::string &tail : tails)
        fill.push_back(lead + tail);
    // For n below 200 the product modulo 1000 never repeats, so these are 200 different texts in
    // scrambled order: n = 1 ends in 977, n = 2 in 954. The numbers up to 12 also put "1 @" next
    // to "10 @", where the space sorts before the zero.
    for (int n = 0; n < 200; ++n) // enough texts that the sort partitions
        fill.push_back(lead + std::to_string(n % 13) + " @ Input " + std::to_string(977 * n % 1000));
    const std::set<std::string> model(fill.begin(), fill.end());
    MemberSet set;
    // The set gets a copy, because the texts are looked up one by one below.
    set.AddAll(std::vector<std::string>(fill));
    EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()), std::vector<std::string>(model.begin(), model.end()));
    // Looking up each text as well as walking the set shows that the search agrees with the order
    // the fill produced, repeats included.
    for (const std::string &text : fill)
        EXPECT_TRUE(set.Has(text)) << text;
}

TEST_F(MemberListsTest, APointShowsInOneListAndTheSetsFollowEachMove) {
    // The points go in backwards and kB is also a member, so the result shows both the sorting and
    // the removal of loaded points.
    fill({kD, kC, kB, kA}, {kB});
    EXPECT_EQ(lines(lists->AvailableList()), (std::vector<std::string>{kA.Text(), kC.Text(), kD.Text()}))
        << "sorted, without the member";
    EXPECT_EQ(lines(lists->MembersList()), (std::vector<std::string>{kB.Text()}));
    // The columns split at "@" alone, unlike GetParts, so the middle part of "Net1 @ A1 @ Bravo"
    // keeps a space on each side.
    EXPECT_EQ(lists->MembersList()->GetItemText(0, 1), " A1 ") << "the columns split at @";

    // The available lines are A, C, D with C at index 1. Once it has left, D stands at index 1 and
    // takes the selection, so repeated moves can walk down the list.
    select(lists->AvailableList(), kC.Text());
    lists->AddSelected();
    EXPECT_EQ(lines(lists->AvailableList()), (std::vector<std::string>{kA.Text(), kD.Text()}));
    EXPECT_EQ(lists->AvailableList()->GetSelIndex(), 1) << "the line now at the place of the one that left";
    EXPECT_EQ(lines(lists->MembersList()), (std::vector<std::string>{kB.Text(), kC.Text()}));
    EXPECT_EQ(lists->MembersList()->GetSelIndex(), 1) << "the joined line is selected";
    EXPECT_EQ(texts(lists->Added()), (std::vector<std::string>{kC.Text()}));

    // A loaded member out and back in: it is added (its row is rewritten), not removed.
    select(lists->MembersList(), kB.Text());
    lists->RemoveSelected();
    EXPECT_EQ(texts(lists->RemovedSet()), (std::vector<std::string>{kB.Text()}));
    EXPECT_EQ(lines(lists->AvailableList()).back(), kB.Text()) << "appended, not sorted in";
    select(lists->AvailableList(), kB.Text());
    lists->AddSelected();
    EXPECT_TRUE(lists->RemovedSet().IsEmpty());
    EXPECT_EQ(texts(lists->Added()), (std::vector<std::string>{kB.Text(), kC.Text()}));

    // A point in and back out: removed, no longer added, available once.
    select(lists->MembersList(), kC.Text());
    // kC was never loaded, yet it ends up in the removed set. An entry there therefore does not
    // mean that the group had this member when it was loaded.
    lists->RemoveSelected();
    EXPECT_EQ(texts(lists->Added()), (std::vector<std::string>{kB.Text()}));
    EXPECT_EQ(texts(lists->RemovedSet()), (std::vector<std::string>{kC.Text()}));
    EXPECT_EQ(lines(lists->AvailableList()), (std::vector<std::string>{kA.Text(), kD.Text(), kC.Text()}));
    EXPECT_EQ(lists->Available().Count(), 3u);

    // The last line leaving selects the new last line; the last member leaving turns 111 off.
    lists->AvailableList()->SetSelIndex(2);
    lists->AddSelected();
    EXPECT_EQ(lists->AvailableList()->GetSelIndex(), 1);
    while (lists->MembersList()->GetCount() > 0) {
        lists->MembersList()->SetSelIndex(0);
        lists->RemoveSelected();
    }
    lists->EnableArrows();
    EXPECT_FALSE(lists->RemoveButton()->isEnabled());
    EXPECT_TRUE(lists->AddButton()->isEnabled());
    EXPECT_EQ(lists->Available().Count(), 4u);
    EXPECT_EQ(lists->AvailableList()->GetCount(), 4);
}

// Members read as one run show and count as when read one by one: in the order read, a repeat
// once where it came first, then the same moves; a run into a set that holds members already too.
TEST_F(MemberListsTest, MembersReadAsOneRunAreTheMembersReadOneByOne) {
    // kE continues the text of kA ("Alpha", "Alpha2"), and kF sorts before all the others by its
    // network. Reading order and sorted order thus differ clearly.
    const StringTrio kE{"Net1", "A1", "Alpha2"}, kF{"Net0", "Z9", "Zulu"};
    struct Case {
        const char *name;
        std::vector<StringTrio> before, run;
    };
    // In the first case D, B, A, B, F, D, E, A has to show as D, B, A, F, E. In the last, B and F
    // are there already, so the run A, B, D, A adds only A and D behind them.
    const std::vector<Case> cases = {
        {"unsorted with repeats", {}, {kD, kB, kA, kB, kF, kD, kE, kA}},
        {"one member", {}, {kC}},
        {"none", {}, {}},
        {"into members read before", {kB, kF}, {kA, kB, kD, kA}},
    };
    for (const Case &c : cases) {
        std::vector<std::vector<std::string>> shown, sets;
        // The pass that reads one by one comes first and gives the expected values; the pass with
        // the run is compared with it. Both start from Clear and the same six available points.
        for (bool asRun : {false, true}) {
            lists->Clear();
            for (const StringTrio &p : {kA, kB, kC, kD, kE, kF})
                lists->AddAvailable(p);
            for (const StringTrio &p : c.before)
                lists->AddLoadedMember(p);
            if (asRun) {
                std::vector<std::string> run;
                for (const StringTrio &p : c.run)
                    run.emplace_back(p.Text());
                lists->AddLoadedMembers(std::move(run));
            } else {
                for (const StringTrio &p : c.run)
                    lists->AddLoadedMember(p);
            }
            lists->DropLoadedFromAvailable();
            lists->ShowAvailable();
            lists->SelectFirstLines();
            lists->EnableArrows();
            shown.push_back(lines(lists->MembersList()));
            shown.push_back(lines(lists->AvailableList()));
            sets.push_back(texts(lists->Loaded()));
            sets.push_back(texts(lists->Available()));
            // A case without members has nothing to take out. The lines after this block still
            // record their lists and sets, so both passes store the same number of entries and the
            // halves stay aligned.
            if (lists->MembersList()->GetCount() > 0) {
                lists->RemoveSelected();
                // A point taken out is appended to the available list, so the last line is the one
                // that has just left, and AddSelected brings the same point back.
                lists->AvailableList()->SetSelIndex(lists->AvailableList()->GetCount() - 1);
                lists->AddSelected();
            }
            shown.push_back(lines(lists->MembersList()));
            sets.push_back(texts(lists->Added()));
            sets.push_back(texts(lists->RemovedSet()));
            sets.push_back(texts(lists->Loaded()));
        }
        // Each pass stores three lists and five sets, one pass after the other, so entry i of the
        // first half belongs to entry i of the second.
        const std::size_t half = shown.size() / 2, setHalf = sets.size() / 2;
        for (std::size_t i = 0; i < half; ++i)
            EXPECT_EQ(shown[half + i], shown[i]) << c.name << ", list " << i;
        for (std::size_t i = 0; i < setHalf; ++i)
            EXPECT_EQ(sets[setHalf + i], sets[i]) << c.name << ", set " << i;
    }
    lists->Clear();
    lists->AddLoadedMembers(std::vector<std::string>{kD.Text(), kB.Text(), kD.Text(), kA.Text()});
    EXPECT_EQ(lines(lists->MembersList()), (std::vector<std::string>{kD.Text(), kB.Text(), kA.Text()}))
        << "in the order read, a repeat where it came first";
}

TEST_F(MemberListsTest, NothingMovesWithoutASelectionAndClearEmptiesEverything) {
    fill({kA}, {});
    lists->AvailableList()->selectionModel()->clearSelection();
    // In Qt the current index is kept apart from the selection and survives clearSelection, so
    // both are cleared and neither can name a line to move.
    lists->AvailableList()->setCurrentIndex({});
    lists->AddSelected();
    lists->RemoveSelected();
    EXPECT_EQ(lists->AvailableList()->GetCount(), 1);
    EXPECT_TRUE(lists->Added().IsEmpty() && lists->RemovedSet().IsEmpty());
    lists->EnableArrows();
    EXPECT_FALSE(lists->RemoveButton()->isEnabled()) << "no member";
    lists->EnableArrows(false);
    EXPECT_FALSE(lists->AddButton()->isEnabled()) << "the editor allows no more";

    fill({kA, kB}, {kC});
    // Moves kA, the first line, so that Clear finds an added point as well as loaded and available
    // ones.
    lists->AddSelected();
    lists->Clear();
    EXPECT_EQ(lists->AvailableList()->GetCount() + lists->MembersList()->GetCount(), 0);
    EXPECT_TRUE(lists->Added().IsEmpty() && lists->Loaded().IsEmpty() && lists->Available().IsEmpty());
}

TEST_F(MemberListsTest, TheArrowsTellADoubleClickFromAClick) {
    fill({kA, kB}, {});
    dialog->show();
    // Lets the events of showing the dialog run before the first press is sent.
    QTest::qWait(10);
    QTest::mouseClick(lists->AddButton(), Qt::LeftButton);
    EXPECT_EQ(moves, (std::vector<std::string>{"add 0"}));
    moves.clear();
    doubleClick(lists->AddButton());
    EXPECT_EQ(moves, (std::vector<std::string>{"add 0", "add 5"})) << "the first click, then the double click";
    moves.clear();
    // The recorded clicks moved nothing, so the members list is still empty and its arrow off. A
    // line put straight into the widget lets EnableArrows turn it on; a disabled button would
    // ignore the mouse.
    lists->MembersList()->AddString(QString::fromUtf8(kC.Text()));
    lists->EnableArrows();
    doubleClick(lists->RemoveButton());
    EXPECT_EQ(moves, (std::vector<std::string>{"remove 0", "remove 5"}));
}

// The point lists place their rows themselves; a list window laid out by the view's own row
// header, of the same size, rows and columns, is what they must match at every step: rows
// leaving at either end and joining while scrolled, keys, a click, a row shown on request.
TEST_F(MemberListsTest, APointListPlacesItsRowsAsAListWindowDoesWhileRowsMove) {
    GroupEdit::ListWindow *list = lists->AvailableList();
    auto *reference = new TListBoxWind(dialog.get(), 9602, 0, 0, list->width(), list->height());
    // Placed below the list at the same size, so both have the same room for rows and scroll bars,
    // and neither covers the other.
    reference->setGeometry(list->geometry().translated(0, list->height() + 10));
    reference->Create();
    reference->SetSeparator(QStringLiteral("@"));
    for (const char *title : {"Network", "APM", "Point"})
        reference->InsertColumn(reference->GetColumnCount(), QString::fromLatin1(title), PointMemberLists::ColumnWidth);
    dialog->resize(dialog->width(), reference->geometry().bottom() + 10);
    // This name hides the fixture's table, as the string list below hides the helper called texts.
    std::vector<StringTrio> points;
    // The texts rise with n, from "APM 0 @ Input 1000" to "APM 7 @ Input 1299", far more rows than
    // fit, so scrolling is needed.
    for (int n = 0; n < 300; ++n)
        points.emplace_back("Net1", "APM " + std::to_string(n / 40), "Input " + std::to_string(1000 + n));
    fill(points, {});
    // The reference takes its rows from the list itself, in the order shown there, so any later
    // difference comes from the placing and not from the filling.
    QStringList texts;
    for (int row = 0; row < list->GetCount(); ++row)
        texts << list->GetString(row);
    reference->AddStrings(texts);
    reference->SetSelIndex(0);
    for (TListBoxWind *w : {static_cast<TListBoxWind *>(list), reference})
        w->AutoSizeColumns(-1);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    // Compares everything a user could notice after a step: selection, scroll bars, row positions,
    // the cell under a point and the drawn picture. Pending events run first, so that a delayed
    // layout is finished in both windows.
    const auto same = [&](const std::string &step) {
        QApplication::processEvents();
        ASSERT_EQ(list->GetCount(), reference->GetCount()) << step;
        EXPECT_EQ(list->GetSelIndex(), reference->GetSelIndex()) << step;
        // The loop runs over two member functions, so the vertical and the horizontal bar go
        // through the same checks.
        for (auto bar : {&QAbstractScrollArea::verticalScrollBar, &QAbstractScrollArea::horizontalScrollBar}) {
            const QScrollBar *ours = (list->*bar)(), *theirs = (reference->*bar)();
            EXPECT_EQ(ours->value(), theirs->value()) << step;
            EXPECT_EQ(ours->maximum(), theirs->maximum()) << step;
            EXPECT_EQ(ours->pageStep(), theirs->pageStep()) << step;
            EXPECT_EQ(ours->isVisible(), theirs->isVisible()) << step;
        }
        // After the last step both lists are empty and the final row asked for is -1; both windows
        // are asked the same and must answer alike.
        for (int row : {0, list->GetSelIndex(), list->GetCount() - 1})
            EXPECT_EQ(list->visualRect(list->model()->index(row, 1)), reference->visualRect(reference->model()->index(row, 1)))
                << step << ", row " << row;
        const QRect area = list->viewport()->rect();
        // An index also carries its model, so one from the reference would never equal one from
        // the list. Its row and column are looked up in the list's own model before comparing.
        for (QPoint at : {area.topLeft(), area.center(), area.bottomLeft(), QPoint(area.right(), area.center().y())})
            EXPECT_EQ(list->indexAt(at), list->model()->index(reference->indexAt(at).row(), reference->indexAt(at).column()))
                << step << ", at " << at.x() << "," << at.y();
        // Only one of the two windows can hold the focus, and a focused list may be drawn
        // differently, so it is taken away before the pictures are compared.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        EXPECT_EQ(list->grab().toImage(), reference->grab().toImage()) << step << ": drawn alike";
    };
    const auto both = [&](const std::function<void(TListBoxWind &)> &step) {
        step(*list);
        step(*reference);
    };
    same("filled");
    // Starts at the bottom, so the first rows leave while they are scrolled out of sight and the
    // scroll position has to follow.
    both([](TListBoxWind &w) { w.SetSelIndex(w.GetCount() - 1); });
    same("the last row shown");

    // Each step starts from where the one before left both windows, so their order matters: 300
    // rows become 297, then 296, then 297 again.
    struct Step {
        const char *name;
        std::function<void(TListBoxWind &)> run;
    } steps[] = {
        {"first rows leave", [](TListBoxWind &w) { for (int n = 0; n < 3; ++n) w.DeleteString(0); }},
        {"the last row leaves", [](TListBoxWind &w) { w.DeleteString(w.GetCount() - 1); w.SetSelIndex(w.GetCount() - 1); }},
        {"a row joins", [](TListBoxWind &w) { w.SetSelIndex(w.AddString(QStringLiteral("Net9 @ APM 9 @ Joined"))); }},
        {"up", [](TListBoxWind &w) { QTest::keyClick(&w, Qt::Key_Up); }},
        {"page up", [](TListBoxWind &w) { QTest::keyClick(&w, Qt::Key_PageUp); }},
        {"page up again", [](TListBoxWind &w) { QTest::keyClick(&w, Qt::Key_PageUp); }},
        {"home", [](TListBoxWind &w) { QTest::keyClick(&w, Qt::Key_Home); }},
        {"up at the top", [](TListBoxWind &w) { QTest::keyClick(&w, Qt::Key_Up); }},
        {"page down", [](TListBoxWind &w) { QTest::keyClick(&w, Qt::Key_PageDown); }},
        {"down", [](TListBoxWind &w) { QTest::keyClick(&w, Qt::Key_Down); }},
        {"a click on the fourth row shown",
         [](TListBoxWind &w) {
             // The point (2, 2) lies in the topmost row shown, and three rows further is the
             // fourth, wherever the list is scrolled.
             const QRect row = w.visualRect(w.model()->index(w.indexAt({2, 2}).row() + 3, 0));
             QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, row.center());
         }},
        {"a click below the rows after most left",
         [](TListBoxWind &w) {
             // With four rows left the lower part of the window is empty, so the click below lands
             // on no row.
             while (w.GetCount() > 4)
                 w.DeleteString(w.GetCount() - 1);
             // Subtracting (-5, 5) from the bottom left corner goes 5 pixels right and 5 up, just
             // inside the window.
             QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, w.viewport()->rect().bottomLeft() - QPoint(-5, 5));
         }},
        {"end", [](TListBoxWind &w) { QTest::keyClick(&w, Qt::Key_End); }},
        {"page down at the end", [](TListBoxWind &w) { QTest::keyClick(&w, Qt::Key_PageDown); }},
        {"a row joins a short list", [](TListBoxWind &w) { w.AddString(QStringLiteral("Net9 @ APM 9 @ Late")); }},
        {"emptied", [](TListBoxWind &w) { w.ClearList(); }},
    };
    for (const Step &step : steps) {
        both(step.run);
        same(step.name);
    }
}
