/*
 * Checks both directions of the path format that puts '@' between network, apm and point: joining
 * the parts, and reading one field back into a caller's buffer. The two are not exact inverses,
 * because joining drops empty parts: "N", "" and "P" give "N@P", where P is now the second field.
 */
#include "common/objectpath.h"

#include <gtest/gtest.h>
#include <string>

TEST(ObjectPath, JoinLeavesOutEmptyParts) {
    struct Case { const char *network, *apm, *point, *want; };
    const Case cases[] = {
        {"North", "Lobby", "Front Door", "North@Lobby@Front Door"},
        {"North", "Lobby", "", "North@Lobby"},
        {"North", nullptr, nullptr, "North"},
        {"N", "", "P", "N@P"},
        {"", "A", "", "@A"},
        {"", "", "", ""},
        {nullptr, nullptr, "P", "@P"},
    };
    for (const auto &c : cases) {
        // Starts with text in it, so a join that appended instead of replacing would fail.
        nstring result("left over");
        JoinAtFields(result, c.network, c.apm, c.point);
        EXPECT_STREQ(result.Text(), c.want) << c.want;
        // A std::string cannot be built from a null pointer, so null becomes empty here.
        const auto text = [](const char *part) { return std::string(part ? part : ""); };
        EXPECT_EQ(JoinAtFields(text(c.network), text(c.apm), text(c.point)), c.want) << c.want << " as std::string";
    }
}

TEST(ObjectPath, ParseFields) {
    struct Case { const char *path; int field; bool ok; const char *want; };
    const Case cases[] = {
        {"N@A@P", 1, true, "N"},   {"N@A@P", 2, true, "A"},  {"N@A@P", 3, true, "P"},
        {"N", 1, true, "N"},       {"N", 2, false, ""},      {"N@A", 3, false, ""},
        {"@A", 1, false, ""},      {"@A", 2, false, ""},     {"N@@P", 3, false, ""},
        {"N@A@", 3, false, ""},    {"", 1, false, ""},       {"N@A@P@X", 3, true, "P"},
        {"North@Lobby@Front Door", 3, true, "Front Door"},
    };
    bool (*parse[])(char *, std::size_t, const char *) = {ParseAtField1, ParseAtField2, ParseAtField3};
    for (const auto &c : cases) {
        // A failed parse must leave the buffer as it was. An empty field counts as a failure and
        // also blocks the fields after it, as "N@@P" shows for field 3.
        char out[kAtFieldSize] = "unchanged";
        EXPECT_EQ(parse[c.field - 1](out, sizeof out, c.path), c.ok) << c.path << " field " << c.field;
        EXPECT_STREQ(out, c.ok ? c.want : "unchanged") << c.path << " field " << c.field;
    }
}

TEST(ObjectPath, LongFieldIsCutToTheBuffer) {
    const std::string name(40, 'x');
    char out[kAtFieldSize];
    // Being cut is still success: of 40 characters, 30 are kept, followed by the closing zero.
    ASSERT_TRUE(ParseAtField2(out, ("N@" + name + "@P").c_str()));
    EXPECT_EQ(std::string(out), std::string(30, 'x'));
    // One byte has room for the zero alone, so the result is empty text.
    char tiny[1] = {'z'};
    EXPECT_TRUE(ParseAtField1(tiny, "North"));
    EXPECT_EQ(tiny[0], '\0');
    EXPECT_FALSE(ParseAtField1(nullptr, 10, "North"));
    EXPECT_FALSE(ParseAtField1(out, sizeof out, nullptr));
}
