/*
 * Checks how operator passwords are hashed, compared and stored. Hashing one password twice gives
 * different texts, so a typed password can't be checked by comparing hashes; it goes through the
 * matching function with the stored text. The last test takes the same path through a real
 * operator table.
 */
#include "common/pxtables/operator_password.h"

#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "common/schema/cards.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orvessa;

TEST(OperatorPassword, StoredAsASaltedHashThatFitsTheField) {
    const std::string first = HashOperatorPassword("Secret1");
    const std::string second = HashOperatorPassword("Secret1");
    // An empty result would pass the search and width checks below, so it has to stop the test
    // here.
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
    // An empty password still gets a real hash, which only an empty entry matches. An empty field
    // is different: it matches nothing, as the next test shows.
    const std::string empty = HashOperatorPassword("");
    EXPECT_TRUE(OperatorPasswordMatches(empty.c_str(), ""));
    EXPECT_FALSE(OperatorPasswordMatches(empty.c_str(), "x"));
}

TEST(OperatorPassword, AFieldHoldingNoHashMatchesNothing) {
    // The stored text equals the typed one, yet is refused: plain text in the field is never
    // accepted as a password.
    EXPECT_FALSE(OperatorPasswordMatches("Secret1", "Secret1"));
    EXPECT_FALSE(OperatorPasswordMatches("", ""));
    EXPECT_FALSE(OperatorPasswordMatches(nullptr, ""));
}

// The hash goes into the operator table whole and is checked from a row read back.
TEST(OperatorPassword, KeptInTheOperatorTable) {
    test::TempSite site;
    const auto data = site.root() / "data";
    std::filesystem::create_directories(data);
    site.writeIni("[Commander]\nDataBaseDir=" + data.string() + "\n");
    pxManager manager("Commander");
    pxOperator operators;
    ASSERT_TRUE(operators.Create());

    pxOperatorRecord row;
    row.SetText("UserId", "ada");
    row.SetText("Name", "Ada Lovelace");
    row.SetNumber("Privilege Mask", 12);
    // The password must be set before Insert, since this call puts the hash into the row.
    ASSERT_TRUE(pxSetOperatorPassword(row, "Analytical Engine 1843"));
    ASSERT_TRUE(operators.Insert(row));

    // Only the user id is set, so the hash and the mask checked below can only come from the
    // table.
    pxOperatorRecord stored;
    stored.SetText("UserId", "ada");
    ASSERT_TRUE(operators.Find(stored));
    EXPECT_STREQ(stored.Text("Password"), row.Text("Password"));
    EXPECT_TRUE(pxOperatorPasswordMatches(stored, "Analytical Engine 1843"));
    EXPECT_FALSE(pxOperatorPasswordMatches(stored, "analytical engine 1843"));
    EXPECT_EQ(stored.Number("Privilege Mask"), 12.0);
}
