/*
 * Checks list and combo boxes that fill themselves from a database table or from a string
 * container. A small point table is created in a temporary site, rows are inserted, and the boxes
 * are filled by field number, with or without a match on other fields. Fills append and then
 * select the first line, so a test that wants only the new lines calls ClearList first. The last
 * tests cover text limits and the deletion of the selected line.
 */
#include "custlib/pxbox.h"
#include "common/pxmanager.h"
#include "common/pxrecord.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"
#include "tests/support/temp_site.h"
#include "tests/platform/ui/selection_on_delete.h"

#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace orvessa;
using ui::ControlKind;

namespace {

// "pt": Name, Network, APM (A30 each; Name and Network the key), as the point lists read it.
constexpr int kPointId = 61000;
// The base id names the table and the ids after it name the fields in order; the table class below
// counts on that sequence.
const res::StringEntry kStrings[] = {
    {61000, "pt"}, {61001, "Name"}, {61002, "Network"}, {61003, "APM"},
};

// Three fields, the first two forming the key. Field i takes its name from string 61001 + i, so
// field 2 is "APM".
class pxPoint : public pxClass {
public:
    pxPoint() : pxClass(kPointId, 3, 2) {
        for (int i = 0; i < 3; ++i)
            SetField(i, kPointId + 1 + i, 'A', 30);
    }
};

class pxPointRecord : public pxRecord {
public:
    // Each buffer holds 30 characters and the closing zero. The fields are set up with the
    // addresses of these buffers, so they have to live as long as the record.
    char Name[31] = {}, Network[31] = {}, Apm[31] = {};
    pxPointRecord(const char *name, const char *network, const char *apm) : pxRecord(3) {
        std::snprintf(Name, sizeof Name, "%s", name);
        std::snprintf(Network, sizeof Network, "%s", network);
        std::snprintf(Apm, sizeof Apm, "%s", apm);
        SetField(0, Name, sizeof Name, 'A');
        SetField(1, Network, sizeof Network, 'A');
        SetField(2, Apm, sizeof Apm, 'A');
    }
};

constexpr int kPointList = 104, kNetworkCombo = 105, kSortedList = 106;
// The boxes under test are created with these same ids and take over the places of the plain
// controls.
const ui::DialogResource kResource{7200, "Points", {{kNetworkCombo, ControlKind::ComboBox},
                                                    {kPointList, ControlKind::ListBox},
                                                    {kSortedList, ControlKind::ListBox, "", ui::StyleSorted}}};

QStringList lines(const ui::ListBox &box) {
    QStringList out;
    for (int i = 0; i < box.GetCount(); ++i)
        out << box.GetString(i);
    return out;
}

// The site and the manager come first, so the table sees its strings and data folder.
struct TableSite {
    // The INI file must name the data folder before the manager is created, and the strings must
    // be registered before a table looks up its names.
    TableSite() {
        res::registerStrings(kStrings);
        UsingSql = false;
        site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n");
        manager = std::make_unique<pxManager>("Client");
    }
    // Declared before the manager, so it is destroyed after it and the folder outlasts its user.
    test::TempSite site;
    std::unique_ptr<pxManager> manager;
};

class PxBoxTest : public ::testing::Test, protected TableSite {
protected:
    // Base classes and members are complete by now, so the table can be created on disk.
    PxBoxTest() { EXPECT_TRUE(points.Create()); }
    void add(const char *name, const char *network, const char *apm) {
        pxPointRecord row(name, network, apm);
        ASSERT_TRUE(points.Insert(row)) << name;
    }
    // Three points on North and one on South, with "APM 1" on both networks, so a match on one
    // field gives other rows than a match on two.
    void addSite() {
        add("Door 1", "North", "APM 1");
        add("Door 2", "North", "APM 2");
        add("Input 1", "North", "APM 1");
        add("Lobby", "South", "APM 1");
    }

    // The order of these members matters: the boxes are constructed with the dialog and the table,
    // so both come before them.
    pxPoint points;
    ui::Dialog dialog{nullptr, kResource};
    TpxBox<ui::ListBox, StringList> *list = new TpxBox<ui::ListBox, StringList>(&dialog, kPointList, points);
    TpxBox<ui::ComboBox, StringList> *combo = new TpxBox<ui::ComboBox, StringList>(&dialog, kNetworkCombo, points);
};

} // namespace

TEST_F(PxBoxTest, BoxesTakeTheDialogsPlaces) {
    EXPECT_EQ(dialog.control(kPointList), list);
    EXPECT_EQ(dialog.control(kNetworkCombo), combo);
    EXPECT_EQ(&list->Table(), &points);
}

TEST_F(PxBoxTest, EmptyTableLeavesAnEmptyBoxWithoutSelection) {
    list->FillAll();
    combo->FillAll();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetSelIndex(), ui::ListError);
    EXPECT_EQ(combo->GetSelIndex(), ui::ListError);
    StringList none;
    EXPECT_EQ(list->Fill(none), ui::ListError) << "answers the selection call on an empty box";
}

TEST_F(PxBoxTest, TableFillsShowTheFieldOfTheMatchingRowsAndSelectTheFirst) {
    addSite();
    list->FillAll();
    EXPECT_EQ(lines(*list), QStringList({"Door 1", "Door 2", "Input 1", "Lobby"}));
    EXPECT_EQ(list->GetSelIndex(), 0);

    // The cascade: the points of the chosen network, then of the chosen network and APM.
    list->ClearList();
    // Fields count from 0: this shows field 0, the name, of the rows whose field 1, the network,
    // is "North".
    list->FillWhere(1, "North");
    EXPECT_EQ(lines(*list), QStringList({"Door 1", "Door 2", "Input 1"}));
    list->ClearList();
    // The first number is the field shown and the second the field matched: the APM of the points
    // on "South".
    list->FillFieldWhere(2, 1, "South");
    EXPECT_EQ(lines(*list), QStringList({"APM 1"}));
    list->ClearList();
    // Both conditions must hold: "Door 2" is on North but has "APM 2", and "Lobby" has "APM 1" but
    // is on South.
    list->FillFieldWhere2(0, 1, "North", 2, "APM 1");
    EXPECT_EQ(lines(*list), QStringList({"Door 1", "Input 1"}));
    list->ClearList();
    list->FillFieldWhere2(0, 1, "West", 2, "APM 1");
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetSelIndex(), ui::ListError);
}

TEST_F(PxBoxTest, FillsAppendAndSelectTheFirstLineOfTheWholeBox) {
    addSite();
    list->FillAll();
    // Moves the selection away from the first line, so that the 0 below can only come from the
    // second fill.
    list->SetSelIndex(3);
    list->FillAll();
    EXPECT_EQ(list->GetCount(), 8) << "without ClearList every value shows twice";
    EXPECT_EQ(list->GetSelIndex(), 0);

    auto *sorted = new TpxBox<ui::ListBox, StringList>(&dialog, kSortedList, points);
    StringList names;
    // Mixed case and the wrong order on purpose: sorting by character code would put "Dock" before
    // "annex".
    for (const char *n : {"gate", "Dock", "annex"})
        names.Add(n);
    sorted->Fill(names);
    EXPECT_EQ(lines(*sorted), QStringList({"annex", "Dock", "gate"})) << "a sorted box sorts the lines itself";
    EXPECT_EQ(sorted->GetSelString(), "annex");
}

TEST_F(PxBoxTest, EachListKindShowsItsOwnTexts) {
    StringList duplicates;
    SortedStringSet set;
    for (const char *t : {"A", "B", "A"}) {
        duplicates.Add(t);
        // The set drops the second "A", while the list keeps it.
        set.Add(t);
    }
    EXPECT_EQ(list->Fill(duplicates), 0);
    EXPECT_EQ(lines(*list), QStringList({"A", "B", "A"}));
    list->ClearList();
    list->Fill(set);
    EXPECT_EQ(lines(*list), QStringList({"A", "B"}));
    list->ClearList();

    StringPairList pairs;
    pairs.Add(StringPair("Door", "Zone"));
    // The same list seen through its base type, to show that a fill needs only the iterator
    // interface.
    ContainerWithIterator<nstring> &bag = duplicates;
    list->Fill(pairs);
    list->Fill(bag);
    EXPECT_EQ(lines(*list), QStringList({"Door -> Zone", "A", "B", "A"}));

    // A reader half-way through the list does not shorten the fill.
    duplicates.Restart();
    // Moves the list's own reading position past the first element; the fill must still bring all
    // three.
    duplicates.Next();
    list->ClearList();
    list->Fill(duplicates);
    EXPECT_EQ(list->GetCount(), 3);
}

TEST_F(PxBoxTest, ComboEditTakesAtMost29Characters) {
    // No limit is given to this combo box, so the default one applies to what is typed.
    QTest::keyClicks(combo->lineEdit(), QString(40, 'x'));
    EXPECT_EQ(combo->GetText().size(), 29);

    ui::Dialog other(nullptr, kResource);
    // Lives on the stack and is declared after its parent dialog, so it is destroyed first and the
    // dialog does not delete it again.
    TpxBox<ui::ComboBox, StringList> narrow(&other, kNetworkCombo, 9, points);
    QTest::keyClicks(narrow.lineEdit(), "Network 12");
    EXPECT_EQ(narrow.GetText(), "Network ") << "a text limit of 9 leaves 8 characters";

    // Lines longer than the edit are kept whole.
    StringList names;
    names.Add(std::string(40, 'n').c_str());
    combo->Fill(names);
    EXPECT_EQ(combo->GetString(0).size(), 40);
    EXPECT_EQ(combo->GetText().size(), 40) << "the selected line reads back whole in the edit";
    char buffer[32];
    // The line has 40 characters; the buffer takes 31 and the closing zero.
    EXPECT_EQ(combo->GetSelString(buffer, sizeof buffer), 31);
}

TEST_F(PxBoxTest, DeletingTheSelectedLineLeavesNoLineSelected) {
    // The helper gets one function that makes the box and one that reads its selected text, so the
    // same check serves both kinds of box. A combo box is read through its edit.
    test::expectDeletesLeaveNoOtherLineSelected(
        "table-bound list box", ControlKind::ListBox,
        [this](ui::Dialog &d, int id) { return new TpxBox<ui::ListBox, StringList>(&d, id, points); },
        [](ui::ListBox &b) { return b.GetSelString(); });
    test::expectDeletesLeaveNoOtherLineSelected(
        "table-bound combo box", ControlKind::ComboBox,
        [this](ui::Dialog &d, int id) { return new TpxBox<ui::ComboBox, StringList>(&d, id, points); },
        [](ui::ComboBox &b) { return b.GetText(); });
}
