// The holiday list's buttons as a function of the two lists and the operator's right: a list of
// ten takes no more, a holiday already in the other list cannot cross, and without the right
// only the two Edit buttons (which then view) stay on.
#include "card/schedules/holiday_buttons.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvessa;

namespace {

// The ten buttons as "new1 edit1 del1 new2 edit2 del2 move> mirror> <move <mirror", 1 for on.
std::string states(const HolidayButtons &b) {
    std::string out;
    for (bool on : {b.new1, b.edit1, b.delete1, b.new2, b.edit2, b.delete2, b.moveTo2, b.mirrorTo2, b.moveTo1,
                    b.mirrorTo1})
        out += on ? '1' : '0';
    return out;
}

} // namespace

TEST(HolidayButtons, FollowTheCountsTheSelectionsAndTheRight) {
    struct Case {
        const char *what;
        HolidayListState state;
        const char *expected; // new1 edit1 del1 new2 edit2 del2 move> mirror> <move <mirror
    };
    const Case cases[] = {
        {"both empty", {0, 0, false, false, true}, "1001000000"},
        {"one in each, not shared", {1, 1, false, false, true}, "1111111111"},
        {"ten in list 1: no new #1, nothing into it; -> follows list 2", {10, 3, false, false, true}, "0111111100"},
        {"ten in list 1, list 2 empty: -> still on", {10, 0, false, false, true}, "0111001100"},
        {"ten in list 2", {3, 10, false, false, true}, "1110110011"},
        {"eleven in list 1 (another station's rows)", {11, 3, false, false, true}, "0111111100"},
        {"list 1's selection already in list 2", {2, 2, true, false, true}, "1111110011"},
        {"list 2's selection already in list 1", {2, 2, false, true, true}, "1111111100"},
        {"a mirrored holiday selected in both", {2, 2, true, true, true}, "1111110000"},
        {"list 1 empty: nothing crosses to 2", {0, 4, false, false, true}, "1001110011"},
        {"without the right: Edit (view) only", {3, 4, false, false, false}, "0100100000"},
        {"without the right, both empty", {0, 0, false, false, false}, "0000000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(states(HolidayButtonStates(c.state)), c.expected) << c.what;
}
