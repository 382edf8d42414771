/*
 * Registers two string tables that share id 900001 and checks that the earlier table keeps it,
 * that the later one still adds 900002, and that an unknown id loads as empty text.
 */
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

using namespace orvessa;

TEST(Resources, FirstRegistrationWinsAndMissingIsEmpty) {
    static const res::StringEntry program[] = {{900001, "program's own"}};
    static const res::StringEntry shared[] = {{900001, "shared"}, {900002, "only shared"}};
    res::registerStrings(program);
    res::registerStrings(shared);
    EXPECT_EQ(res::loadString(900001), "program's own");
    EXPECT_EQ(res::loadString(900002), "only shared");
    EXPECT_EQ(res::loadString(900003), "");
    EXPECT_FALSE(res::hasString(900003));
}
