// SortLines orders line positions through a view's CompareLines and SwapLines.
#include "reports/print_view.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace orvessa;
using namespace orvessa::reports;

namespace {

// The sort reaches the numbers only through these two overrides and never sees a value, so the
// public v shows afterwards exactly what its swaps did.
class NumbersView : public CPrintView {
public:
    explicit NumbersView(std::vector<int> values) : CPrintView(nullptr, ui::DialogResource{1, "", {}}), v(std::move(values)) {}
    // Compares rather than subtracts, so no pair of ints can overflow.
    int CompareLines(int i, int j) override { return v[i] > v[j] ? 1 : v[i] < v[j] ? -1 : 0; }
    void SwapLines(int i, int j) override { std::swap(v[i], v[j]); }

    std::vector<int> v;
};

// The engine's sequence is fixed by the standard, so a seed gives the same values on each run; a
// range of 10 over 2000 values guarantees many equal ones.
std::vector<int> Random(int n, int range, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<int> out(n);
    for (int &x : out)
        x = static_cast<int>(random() % range);
    return out;
}

} // namespace

TEST(SortLines, OrdersEveryKindOfInput) {
    std::vector<int> ascending(500), descending(500), organ(501);
    for (int i = 0; i < 500; ++i) {
        ascending[i] = i;
        descending[i] = 500 - i;
    }
    // Rises to 250 at the middle, then falls back to 0 at position 500, so each value but the peak
    // occurs twice.
    for (int i = 0; i <= 500; ++i)
        organ[i] = i < 250 ? i : 500 - i;
    struct Case {
        const char *name;
        std::vector<int> values;
    };
    const Case cases[] = {
        {"one", {7}},
        {"two in order", {1, 2}},
        {"two reversed", {2, 1}},
        {"three", {3, 1, 2}},
        {"four", {4, 3, 2, 1}},
        {"all equal", std::vector<int>(100, 5)},
        {"ascending", ascending},
        {"descending", descending},
        {"organ pipe", organ},
        {"random with many equal", Random(2000, 10, 1)},
        {"random", Random(5000, 1000000, 2)},
        {"30000 lines", Random(30000, 30000, 3)},
    };
    for (const Case &c : cases) {
        NumbersView view(c.values);
        // The last position is included, hence the size less one; a single value gives the range 0
        // to 0.
        view.SortLines(0, static_cast<int>(c.values.size()) - 1);
        std::vector<int> expected = c.values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(view.v, expected) << c.name;
    }
}

TEST(SortLines, SortsOnlyTheRangeAsked) {
    NumbersView view({9, 8, 7, 6, 5, 4, 3, 2, 1});
    // Positions 2 to 6 hold 7 6 5 4 3; the values on both sides are out of order too, so a sort
    // straying past either end would show.
    view.SortLines(2, 6);
    EXPECT_EQ(view.v, (std::vector<int>{9, 8, 3, 4, 5, 6, 7, 2, 1}));
    view.SortLines(4, 3); // an empty range
    EXPECT_EQ(view.v, (std::vector<int>{9, 8, 3, 4, 5, 6, 7, 2, 1}));
}
