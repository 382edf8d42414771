// The column sort of list rows: fields of a row, text and number compare, direction.
#include "card/cards/list_sort.h"
#include "dbshell/cards/card_number.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace orvessa;

namespace {

// The kind is a plain int, so a case can pass a value outside the two compares under test, such as
// the 3 in the last row of the big table.
TLwSortInfo sortBy(int column, int kind, bool ascending = true) {
    TLwSortInfo info;
    info.column = column;
    info.compareKind = kind;
    info.ascending = ascending;
    return info;
}

// Works on its own copy of the rows, so the case table stays as written. One compare object serves
// the whole sort, and a row goes first when Compare gives a negative result.
std::vector<std::string> sorted(std::vector<std::string> rows, const TLwSortInfo &info) {
    TLwStringDataCompare compare;
    // The sort has to be stable: rows that compare as 0 keep their input order, which is what the
    // case with kind 3 checks with b, a, c.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const std::string &a, const std::string &b) { return compare.Compare(a, b, info) < 0; });
    return rows;
}

} // namespace

TEST(ListSort, ColumnsOfARow) {
    const TLwSortInfo defaults;
    EXPECT_EQ(defaults.column, 0);
    EXPECT_EQ(defaults.compareKind, TLwSortInfo::CompareText);
    EXPECT_TRUE(defaults.ascending);

    struct Case {
        const char *row;
        int column;
        bool found;
        const char *text;
    };
    // A row has one column more than it has tabs. Two tabs alone therefore give three empty
    // columns, and column 1 is found with empty text, while an empty row still has a column 0.
    // Past the last column, or at -1, the result is false.
    const Case cases[] = {
        {"Alpha\t123", 0, true, "Alpha"},     {"Alpha\t123", 1, true, "123"}, {"Alpha\t123", 2, false, ""},
        {"Alpha\t123", -1, false, ""},        {"Alpha", 0, true, "Alpha"},    {"\t\t", 1, true, ""},
        {"a\tb\tc", 2, true, "c"},            {"", 0, true, ""},
    };
    TLwStringDataCompare compare;
    for (const Case &c : cases) {
        // Starts with leftover text so that a column that isn't found must also clear the output:
        // column 2 of the Alpha row has to turn "stale" into an empty string.
        std::string out = "stale";
        const std::string row = c.row;
        EXPECT_EQ(compare.GetColumnText(&row, c.column, out), c.found) << '"' << c.row << "\" column " << c.column;
        EXPECT_EQ(out, c.text) << '"' << c.row << "\" column " << c.column;
    }
    std::string out;
    const std::string row = "x\ty";
    compare.GetColumnText(&row, 0, out);
    // A null row means the row split by the call before, so the order of these two calls matters:
    // the first splits x and y, the second reads y from that split.
    EXPECT_TRUE(compare.GetColumnText(nullptr, 1, out)) << "the row split last";
    EXPECT_EQ(out, "y");
}

TEST(ListSort, TextNumberAndDirection) {
    using V = std::vector<std::string>;
    struct Case {
        const char *name;
        V rows;
        TLwSortInfo info;
        V expected;
    };
    // The same values give opposite orders by kind: as numbers 9 comes before 10, as text "10"
    // comes before "9" because 1 sorts before 9. Descending reverses the whole result, including
    // the tie between cases, so Banana then precedes banana.
    const Case cases[] = {
        {"numbers: 9 before 10", {"a\t10", "b\t9"}, sortBy(1, 2), {"b\t9", "a\t10"}},
        {"text: 10 before 9", {"a\t9", "b\t10"}, sortBy(1, 1), {"b\t10", "a\t9"}},
        {"lower case first among equals, letters by the alphabet",
         {"cherry", "Banana", "banana", "apple"},
         sortBy(0, 1),
         {"apple", "banana", "Banana", "cherry"}},
        {"digits and blanks before letters", {"b", "1st Floor", " a", "A"}, sortBy(0, 1), {" a", "1st Floor", "A", "b"}},
        {"shorter prefix first", {"Anna Lind", "Anna"}, sortBy(0, 1), {"Anna", "Anna Lind"}},
        {"missing column: empty text first", {"a\tx", "b"}, sortBy(1, 1), {"b", "a\tx"}},
        {"missing column: 0 in a number column", {"a\t5", "b", "c\t-1"}, sortBy(1, 2), {"c\t-1", "b", "a\t5"}},
        {"leading digits: 12ab is 12, ab is 0", {"a\t12ab", "b\tab", "c\t11"}, sortBy(1, 2), {"b\tab", "c\t11", "a\t12ab"}},
        {"007 sorts with 7", {"a\t8", "b\t007", "c\t6"}, sortBy(1, 2), {"c\t6", "b\t007", "a\t8"}},
        {"blanks before a number", {"a\t 20", "b\t3"}, sortBy(1, 2), {"b\t3", "a\t 20"}},
        {"descending: larger first", {"a\t9", "b\t10", "c\t1"}, sortBy(1, 2, false), {"b\t10", "a\t9", "c\t1"}},
        {"descending text", {"banana", "Banana", "cherry"}, sortBy(0, 1, false), {"cherry", "Banana", "banana"}},
        {"other kind: order kept", {"b", "a", "c"}, sortBy(0, 3), {"b", "a", "c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sorted(c.rows, c.info), c.expected) << c.name;

    // Case only breaks ties between equal letters. In plain byte order the capital B would put
    // Banana before banana, and this check would fail.
    EXPECT_LT(TLwStringDataCompare::CompareTexts("banana", "Banana"), 0);
    EXPECT_LT(TLwStringDataCompare::CompareTexts("Banana", "cherry"), 0);
    EXPECT_EQ(TLwStringDataCompare::CompareTexts("Banana", "Banana"), 0);
    // The exponent counts as part of the number: 1.5 times 100 is 150, and reading stops at the x.
    // Text without leading digits gives 0.
    EXPECT_EQ(LeadingDecimal("1.5e2x"), 150.0);
    EXPECT_EQ(LeadingDecimal("+4"), 4.0);
    EXPECT_EQ(LeadingDecimal(""), 0.0);
}

// Row texts sorted before they fill a list: by name (the pinned collation) or by number.
TEST(SortRowTexts, ByNameOrNumber) {
    using orvessa::TLwSortInfo;
    // The input is in neither name nor number order, and its capitals tell the collation from byte
    // order, which would give Adam, Zed, adam, bob.
    const std::vector<std::string> rows{"Zed\t9", "adam\t10", "Adam\t2", "bob\t100"};
    struct Case {
        const char *name;
        int column, kind;
        bool ascending;
        std::vector<std::string> expected;
    } cases[] = {
        {"name", 0, TLwSortInfo::CompareText, true, {"adam\t10", "Adam\t2", "bob\t100", "Zed\t9"}},
        {"number, 9 before 10", 1, TLwSortInfo::CompareNumber, true, {"Adam\t2", "Zed\t9", "adam\t10", "bob\t100"}},
        {"number descending", 1, TLwSortInfo::CompareNumber, false, {"bob\t100", "adam\t10", "Zed\t9", "Adam\t2"}},
        {"a missing column keeps the order", 3, TLwSortInfo::CompareText, true, rows},
    };
    for (const Case &c : cases) {
        // SortRowTexts sorts in place, so each case starts from a fresh copy. These rows have only
        // columns 0 and 1, so with column 3 none has text to compare, and the input order must
        // survive.
        std::vector<std::string> sorted = rows;
        TLwSortInfo info;
        info.column = c.column;
        info.compareKind = c.kind;
        info.ascending = c.ascending;
        orvessa::SortRowTexts(sorted, info);
        EXPECT_EQ(sorted, c.expected) << c.name;
    }
}
