#include "common/pxtables/operator_password.h"

#include "common/schema/cards.h"

#include <gtest/gtest.h>

using namespace orvessa;

TEST(OperatorPassword, StoredAsASaltedHashThatFitsTheField) {
    const std::string first = HashOperatorPassword("Secret1");
    const std::string second = HashOperatorPassword("Secret1");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.find("Secret1"), std::string::npos);
    EXPECT_NE(first, second) << "each hash has its own salt";
    const auto &field = schema::operatorFields[schema::field(schema::operatorTable, "Password")];
    EXPECT_LE(first.size(), static_cast<std::size_t>(field.width));
}

TEST(OperatorPassword, TypedPasswordIsCheckedAgainstTheHash) {
    const std::string stored = HashOperatorPassword("Secret1");
    EXPECT_TRUE(OperatorPasswordMatches(stored.c_str(), "Secret1"));
    EXPECT_FALSE(OperatorPasswordMatches(stored.c_str(), "secret1")) << "letter case counts";
    EXPECT_FALSE(OperatorPasswordMatches(stored.c_str(), "Secret1 "));
    EXPECT_FALSE(OperatorPasswordMatches(stored.c_str(), ""));
    const std::string empty = HashOperatorPassword("");
    EXPECT_TRUE(OperatorPasswordMatches(empty.c_str(), ""));
    EXPECT_FALSE(OperatorPasswordMatches(empty.c_str(), "x"));
}

TEST(OperatorPassword, AFieldHoldingNoHashMatchesNothing) {
    EXPECT_FALSE(OperatorPasswordMatches("Secret1", "Secret1"));
    EXPECT_FALSE(OperatorPasswordMatches("", ""));
    EXPECT_FALSE(OperatorPasswordMatches(nullptr, ""));
}
