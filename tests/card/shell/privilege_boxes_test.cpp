// The privilege boxes' rules as a table: each box clicked unchecked and checked, runs of clicks
// on an empty editor and the mask they leave, and the grant that keeps what an operator lacks.
#include "card/shell/privilege_boxes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace orvessa::card;

namespace {

// Checks the box rules on plain masks, without a window. Ids 200 to 216 stand for bits 0 to 16, so
// box 207 is 0x80 and all seventeen make 0x1FFFF. Expected masks are built by or-ing PrivilegeBit
// over a list of ids, and runs of clicks feed each resulting mask into the next click. WithinGrant
// is tested apart from the clicks, on stored, wanted and grantor masks.
std::uint32_t boxes(std::initializer_list<int> ids) {
    std::uint32_t mask = 0;
    for (int id : ids)
        mask |= PrivilegeBit(id);
    return mask;
}

// Order matters: 216 then 204 leaves 65295, while 204 then 216 leaves all 131071.
std::uint32_t clicks(const std::vector<int> &ids, std::uint32_t start = 0) {
    for (int id : ids)
        start = ClickPrivilegeBox(id, start);
    return start;
}

} // namespace

TEST(PrivilegeBoxes, EachBoxCheckedAndUnchecked) {
    struct Case {
        int box;
        std::uint32_t uncheckedGives; // from nothing checked
        std::uint32_t checkedClears;  // from everything checked
    };
    // Checking a box also checks those it depends on; clearing it also clears those that depend on
    // it, and 216. In the group of four, 205 and 206 need 204, and 207 needs both. Box 216 sets
    // everything but clears only itself.
    const Case cases[] = {
        {200, boxes({200}), boxes({200, 201, 216})}, {201, boxes({200, 201}), boxes({201, 216})},
        {202, boxes({202}), boxes({202, 203, 216})}, {203, boxes({202, 203}), boxes({203, 216})},
        {204, boxes({204}), boxes({204, 205, 206, 207, 216})},
        {205, boxes({204, 205}), boxes({205, 207, 216})},
        {206, boxes({204, 206}), boxes({206, 207, 216})},
        {207, boxes({204, 205, 206, 207}), boxes({207, 216})},
        {208, boxes({208}), boxes({208, 209, 216})}, {209, boxes({208, 209}), boxes({209, 216})},
        {210, boxes({210}), boxes({210, 211, 216})}, {211, boxes({210, 211}), boxes({211, 216})},
        {212, boxes({212}), boxes({212, 213, 216})}, {213, boxes({212, 213}), boxes({213, 216})},
        {214, boxes({214}), boxes({214, 215, 216})}, {215, boxes({214, 215}), boxes({215, 216})},
        {216, AllPrivileges, boxes({216})},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ClickPrivilegeBox(c.box, 0), c.uncheckedGives) << "box " << c.box << " unchecked";
        // For box 200 the full mask loses 0x1, 0x2 and 0x10000, which leaves 0xFFFC.
        EXPECT_EQ(ClickPrivilegeBox(c.box, AllPrivileges), AllPrivileges & ~c.checkedClears)
            << "box " << c.box << " checked";
    }
    // 199 and 217 lie just outside the range; a start of 5 would show a bit wrongly set or
    // cleared.
    EXPECT_EQ(ClickPrivilegeBox(199, 5), 5u) << "not a privilege box";
    EXPECT_EQ(ClickPrivilegeBox(217, 5), 5u) << "not a privilege box";
}

TEST(PrivilegeBoxes, ClicksOnAnEmptyEditorAndTheMaskTheyLeave) {
    struct Case {
        const char *name;
        std::vector<int> clicks;
        std::uint32_t mask;
    };
    // Events Clear sets 0x300, and clicking Acknowledge then clears both bits. The second Reports
    // Print clears 0x2000 alone and leaves the 0x1000 that the first click brought along.
    const Case cases[] = {
        {"Master", {216}, 131071},
        {"Misc Fields Edit", {207}, 240},
        {"Points Command", {203}, 12},
        {"Master, then Cards View", {216, 204}, 131071 - 16 - 32 - 64 - 128 - 65536},
        {"Networks Display twice", {214, 214}, 0},
        {"Events Clear, then Events Acknowledge", {209, 208}, 0},
        {"Reports Print, then Reports Print", {213, 213}, boxes({212})},
        {"Master, then Master", {216, 216}, AllPrivileges & ~boxes({216})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clicks(c.clicks), c.mask) << c.name;
}

TEST(PrivilegeBoxes, AnOperatorChangesOnlyTheBitsOfTheirOwnMask) {
    const std::uint32_t limited = 2 | 16 | 32 | 65536;
    struct Case {
        const char *name;
        std::uint32_t stored, wanted, grantor, result;
    };
    // Bits the grantor holds come from wanted, the others from stored, and nothing above bit 16
    // gets through. With stored 0x30, wanted 0x10 and limited 0x10032, bit 0x20 is the grantor's
    // to clear, so 0x10 remains.
    const Case cases[] = {
        {"Master asked by a limited operator on a new account", 0, AllPrivileges, limited, limited},
        {"everything granted by Master", 0, AllPrivileges, AllPrivileges, AllPrivileges},
        {"a bit the grantor lacks stays set", 0x100, 0, limited, 0x100},
        {"a bit the grantor lacks stays clear", 0, 0x100, limited, 0},
        {"a held bit cleared", 32 | 16, 16, limited, 16},
        {"nobody holds a bit above the seventeen", 0, 0xFFFFFFFF, 0xFFFFFFFF, AllPrivileges},
        {"no rights change nothing", 0x41, 0x1FF00, 0, 0x41},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WithinGrant(c.stored, c.wanted, c.grantor), c.result) << c.name;
}
