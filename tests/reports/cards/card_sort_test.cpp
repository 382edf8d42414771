// The card sort of the card reports: its keys, its order, lists of any length, and the keypad
// PIN of the card fields.
#include "reports/cards/card_fields.h"
#include "reports/cards/card_sort_view.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace orvessa;
using namespace orvessa::reports;

namespace {

namespace fs = std::filesystem;

class SortView : public CCardSortView {
public:
    SortView() : CCardSortView(nullptr, ui::DialogResource{1, "", {}}) {}
};

std::unique_ptr<CReportStore> StoreOf(const std::vector<CStringArray> &lines, int chunk = 25) {
    auto store = std::make_unique<CReportStore>("crd", chunk);
    for (const CStringArray &line : lines)
        store->Add(line);
    EXPECT_TRUE(store->Finish());
    return store;
}

// The lines' positions in the order their column's keys give, equal keys in store order.
std::vector<std::size_t> ExpectedOrder(const std::vector<CStringArray> &lines, std::size_t column) {
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return CompareCardKeys(CardSortKey(lines[a][column]), CardSortKey(lines[b][column])) < 0;
    });
    return order;
}

// The system's temporary folder pointed at a folder of its own while it lives.
class PrivateTemp {
public:
    PrivateTemp() : old_(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") { ::setenv("TMPDIR", dir_.str().c_str(), 1); }
    ~PrivateTemp() { old_.empty() ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", old_.c_str(), 1); }
    int FoldersNamed(const std::string &prefix) const {
        int n = 0;
        for (const auto &entry : fs::directory_iterator(dir_.path()))
            n += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

private:
    orvessa::test::TempDir dir_;
    std::string old_;
};

// Column 1 of the lines in the view's order.
std::vector<std::string> NamesInOrder(SortView &view) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < view.SortedCount(); ++k)
        names.push_back(view.SortedLine(k)->at(1));
    return names;
}

} // namespace

TEST(CardSortKeys, CompareAsTheReportsOrderThem) {
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"9", "10", -1},
        {"10", "9", 1},
        {"00042", "42", 0},
        {"42A", "42B", 0}, // numbers: only the leading digits count
        {"Carl", "bob", -1},
        {"bob", "Carl", 1},
        {"Anna", "Anna", 0},
        {"", "A", -1},
        {"3M Services", "Alice", -1}, // a number against a name: bytes both ways round
        {"Alice", "3M Services", 1},
        {"99999999999998", "99999999999999", -1},
        {"99999999999999", "100000000000000", 1}, // the key is the first 14 digits
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareCardKeys(CardSortKey(c.a), CardSortKey(c.b)), c.expected) << c.a << " against " << c.b;
}

TEST(CardSortKeys, KeepTheFirstFourteenCharactersWhole) {
    EXPECT_EQ(CardSortKey("Maximilian Oberhauser"), "Maximilian Obe");
    EXPECT_EQ(CardSortKey("Short"), "Short");
    EXPECT_EQ(CardSortKey("Jürgen Müller-Lüdenscheidt"), "Jürgen Müller-");
    EXPECT_EQ(CardSortKey(""), "");
}

TEST(KeypadPin, IsTheCardNumberPlusTheKeypadIndex) {
    struct Case {
        const char *number;
        int index;
        const char *pin;
    } cases[] = {
        {"4711", 1000, "5711"},
        {"", 1000, ""},
        {"0042", 0, "42"},
        {"12AB", 5, "17"},
        {"AB", 5, "5"},
        {" 77", 1, "78"},
        {"10", -20, "-10"},
        {"123456789012345678901234567890", 1, "123456789012345678901234567891"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeypadPin(c.number, c.index), c.pin) << '"' << c.number << "\" + " << c.index;
}

// Numbers numerically, names by bytes, and lines whose keys agree in their first 14 characters
// in the order the store has them.
TEST(CardSort, OrdersByColumnAndKeepsStoreOrderForEqualKeys) {
    orvessa::test::TempSite site;
    const auto store = StoreOf({{"10", "bob"},
                                {"9", "Carl"},
                                {"100", "Alexandra Smithson"},
                                {"11", "Alexandra Smithers"},
                                {"2", "Alexandra Smit"}});
    SortView view;
    view.SortCardLines(*store, 0);
    std::vector<std::string> numbers;
    for (std::size_t k = 0; k < view.SortedCount(); ++k)
        numbers.push_back(view.SortedLine(k)->at(0));
    EXPECT_EQ(numbers, (std::vector<std::string>{"2", "9", "10", "11", "100"}));
    view.SortCardLines(*store, 1);
    EXPECT_EQ(NamesInOrder(view), (std::vector<std::string>{"Alexandra Smithson", "Alexandra Smithers",
                                                            "Alexandra Smit", "Carl", "bob"}));
    EXPECT_EQ(view.SortedLine(5), nullptr);
}

// Each section is ordered on its own and stays where it is.
TEST(CardSort, OrdersEachSectionOnItsOwn) {
    orvessa::test::TempSite site;
    const auto store = StoreOf({{"3", "Cleo"}, {"1", "Abe"}, {"9", "Zed"}, {"2", "Bea"}, {"8", "Ann"}, {"7", "Ada"}});
    SortView view;
    view.SortCardLines(*store, 1, {0, 3, 5});
    EXPECT_EQ(NamesInOrder(view), (std::vector<std::string>{"Abe", "Cleo", "Zed", "Ann", "Bea", "Ada"}));
}

// Far more lines than a 16-bit position can name are sorted, and read in sort order without
// loading a spill chunk for every line.
TEST(CardSort, SortsListsOfAnyLengthAndReadsThemWithoutAChunkPerLine) {
    orvessa::test::TempSite site;
    constexpr int kLines = 70000, kChunk = 1000;
    CReportStore store("crd", kChunk);
    for (int i = 0; i < kLines; ++i) {
        const int key = (i * 7919) % kLines; // every key once, scattered
        store.Add({std::to_string(key), "holder " + std::to_string(i)});
    }
    ASSERT_TRUE(store.Finish());
    SortView view;
    view.SortCardLines(store, 0);
    ASSERT_EQ(view.SortedCount(), static_cast<std::size_t>(kLines));
    ASSERT_NE(view.SortedCopy(), nullptr);
    const int loadsBefore = store.GetLoadCount();
    for (std::size_t k = 0; k < view.SortedCount(); ++k) {
        const CStringArray *line = view.SortedLine(k);
        ASSERT_NE(line, nullptr) << "position " << k;
        ASSERT_EQ(line->at(0), std::to_string(k)) << "position " << k;
    }
    EXPECT_EQ(store.GetLoadCount(), loadsBefore) << "the sorted lines come from their own copy";
    EXPECT_LE(loadsBefore, 2 * (kLines / kChunk)) << "the keys and the copy read each chunk once";
    EXPECT_EQ(loadsBefore, 0) << "both read the spill file in one scan each, loading no chunk";
    EXPECT_EQ(store.GetScanCount(), 2);
    EXPECT_LT(view.SortedCopy()->GetReadCount(), kLines / 10);
}

// The view's packed keys order lines exactly as the keys' texts compare: numbers, names, names
// that begin with digits, letters beyond ASCII, keys longer than their first 16 bytes; names
// alone (sorted another way than a mix of numbers and names) with many equal keys.
TEST(CardSort, OrdersAsTheKeysCompare) {
    orvessa::test::TempSite site;
    const std::vector<std::vector<std::string>> cases = {
        {"0", "7", "42", "0042", "9x", "Anna", "anna", "Åsa", "Ögon", "!", "", "Zed", "ÅÅÅÅÅÅÅÅÅÅÅÅ", "ÅÅÅÅÅÅÅÅÅÅÅÄ",
         "Maximilian Ob", "Maximilian Ab"},
        {"Anna", "anna", "Åsa", "Zed", "ÅÅÅÅÅÅÅÅÅÅÅÅ", "ÅÅÅÅÅÅÅÅÅÅÅÄ", "Maximilian Ob", "Maximilian Ab", "Maximilian"},
    };
    for (const auto &pieces : cases) {
        SCOPED_TRACE(pieces.front());
        std::mt19937 random(7);
        std::vector<CStringArray> lines;
        for (int i = 0; i < 3000; ++i) {
            std::string text = pieces[random() % pieces.size()];
            if (random() % 2)
                text += pieces[random() % pieces.size()];
            lines.push_back({std::to_string(i), text});
        }
        const auto store = StoreOf(lines, 100);
        SortView view;
        view.SortCardLines(*store, 1);
        EXPECT_EQ(view.SortIndex(), ExpectedOrder(lines, 1));
    }
}

// A new order is written over the work file of the last one, for the same store or another
// of other lengths, and reads back whole each time.
TEST(CardSort, SortingAgainWritesTheSameWorkFileOver) {
    orvessa::test::TempSite site;
    PrivateTemp temp;
    std::vector<CStringArray> longer, shorter;
    // Lines enough for a work file of several regions.
    for (int i = 0; i < 6000; ++i)
        longer.push_back({std::to_string((i * 7919) % 6000), "holder " + std::to_string((i * 31) % 977) + std::string(80, '.')});
    for (int i = 0; i < 700; ++i)
        shorter.push_back({std::to_string(i % 50), "h" + std::to_string((i * 13) % 101)});
    const auto first = StoreOf(longer, 100), second = StoreOf(shorter, 100);
    SortView view;
    struct Step {
        const char *name;
        CReportStore &store;
        const std::vector<CStringArray> &lines;
        std::size_t column;
    } steps[] = {{"by number", *first, longer, 0},
                 {"by name", *first, longer, 1},
                 {"another store, shorter", *second, shorter, 1},
                 {"the first again", *first, longer, 0}};
    for (const Step &step : steps) {
        view.SortCardLines(step.store, step.column);
        ASSERT_NE(view.SortedCopy(), nullptr) << step.name;
        EXPECT_EQ(temp.FoldersNamed("kindrel-sort-"), 1) << step.name << ": one work file, written over";
        const std::vector<std::size_t> order = ExpectedOrder(step.lines, step.column);
        ASSERT_EQ(view.SortedCount(), order.size()) << step.name;
        const int loads = step.store.GetLoadCount();
        ASSERT_EQ(*view.SortedLine(order.size() - 1), step.lines[order.back()]) << step.name << ": the last first";
        for (std::size_t k = 0; k < order.size(); ++k) {
            const CStringArray *line = view.SortedLine(k);
            ASSERT_NE(line, nullptr) << step.name << " position " << k;
            ASSERT_EQ(*line, step.lines[order[k]]) << step.name << " position " << k;
        }
        EXPECT_NE(view.SortedCopy(), nullptr) << step.name << ": every line came from the copy";
        EXPECT_EQ(step.store.GetLoadCount(), loads) << step.name << ": none through the store";
    }
    view.DropSort();
    EXPECT_EQ(temp.FoldersNamed("kindrel-sort-"), 0) << "the work file goes with the order";
}

// A spill file that cannot be read back leaves the lines in store order and the store failed.
TEST(CardSort, LinesOfAStoreThatCannotBeReadStayInStoreOrder) {
    orvessa::test::TempSite site;
    std::vector<CStringArray> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back({std::to_string(300 - i), "holder"});
    const auto store = StoreOf(lines, 25);
    fs::resize_file(store->GetSpillFolder() / "0.crd", fs::file_size(store->GetSpillFolder() / "0.crd") - 3);
    SortView view;
    view.SortCardLines(*store, 0);
    std::vector<std::size_t> storeOrder(lines.size());
    std::iota(storeOrder.begin(), storeOrder.end(), std::size_t{0});
    EXPECT_EQ(view.SortIndex(), storeOrder);
    EXPECT_EQ(view.SortedCopy(), nullptr);
    EXPECT_TRUE(store->Failed());
    EXPECT_EQ(view.SortedLine(0), nullptr) << "a failed store gives no lines";
}
