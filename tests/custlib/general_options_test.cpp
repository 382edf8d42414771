/*
 * Stores option values through TGeneralOptions and reads them back, either through the same object
 * or straight from the registry. A value lives below the operators' key, then the operator's name,
 * then the program's name, so switching operator switches the set of values seen. The direct
 * registry reads prove the exact key, which a round trip through the object alone could not.
 */
#include "custlib/general_options.h"
#include "platform/registry/registry.h"
#include "tests/custlib/kit_fixture.h"

using namespace orvessa;
using registry::Hive;

namespace {
registry::KeyPath operatorsKey() { return {"SOFTWARE", "Velcor Access Control", "Orvessa", "Operator"}; }
registry::KeyPath key(std::initializer_list<std::string> below) {
    auto k = operatorsKey();
    k.insert(k.end(), below);
    return k;
}
} // namespace

class GeneralOptions : public test::KitTest {};

TEST_F(GeneralOptions, ValuesGoUnderTheOperatorAndProgramKey) {
    TGeneralOptions options("Commander");
    EXPECT_EQ(options.OperatorName(), "Default");
    ASSERT_TRUE(options.SetDWord("X", 20));
    EXPECT_EQ(registry::readValue(Hive::LocalMachine, key({"Default", "Commander"}), "X")->number, 20u);

    options.SetOperator("ADMIN");
    EXPECT_EQ(options.GetDWord("X"), -1) << "nothing stored for this operator yet";
    options.SetDWord("X", 300);
    EXPECT_EQ(options.GetDWord("X"), 300);
    // A null operator goes back to "Default". The 20 stored at the start is still there, so the
    // 300 went to ADMIN's key alone.
    options.SetOperator(nullptr);
    EXPECT_EQ(options.OperatorName(), "Default");
    EXPECT_EQ(options.GetDWord("X"), 20);
}

TEST_F(GeneralOptions, ReadsAnswerMinusOneForMissingAllBitsOrLongValues) {
    TGeneralOptions options("Commander");
    // All 32 bits set reads as -1 in a signed result, so GetDWord cannot tell this stored value
    // from a missing one.
    options.SetDWord("All", 0xFFFFFFFFu);
    options.SetString("Long", "abcd"); // five bytes with its zero
    options.SetString("Short", "ab");
    EXPECT_EQ(options.GetDWord("All"), -1);
    EXPECT_EQ(options.GetDWord("Long"), -1);
    EXPECT_EQ(options.GetDWord("Missing"), -1);
    // "ab" takes three bytes with its zero and fits the four-byte buffer.
    std::array<unsigned char, 4> bytes{};
    ASSERT_TRUE(options.GetValue("Short", bytes));
    EXPECT_EQ(bytes, (std::array<unsigned char, 4>{'a', 'b', 0, 0}));
}

TEST_F(GeneralOptions, SetStringLeavesOutAnEmptyProgramName) {
    TGeneralOptions options("");
    options.SetOperator("ADMIN");
    ASSERT_TRUE(options.SetString("Last", "Door 1"));
    EXPECT_EQ(registry::readValue(Hive::LocalMachine, key({"ADMIN"}), "Last")->text, "Door 1");
    EXPECT_FALSE(options.SetDWord("X", 1)) << "a DWORD key with an empty name is refused";
}

TEST_F(GeneralOptions, AnOperatorIdCannotNameAnotherOperatorsKey) {
    TGeneralOptions options("Commander");
    // Joined as plain path text, this name would lead to Default's Commander key, and the next one
    // to a Commander key below that. Both places must stay empty.
    options.SetOperator("..\\Default");
    options.SetDWord("X", 99);
    options.SetOperator("Default\\Commander");
    options.SetDWord("X", 98);
    options.SetOperator(nullptr);
    EXPECT_EQ(options.GetDWord("X"), -1);
    EXPECT_FALSE(registry::readValue(Hive::LocalMachine, key({"Default", "Commander", "Commander"}), "X"));
}

TEST_F(GeneralOptions, GlobalOptionsWordSitsUnderTheOperatorsKey) {
    TGeneralOptions options("Commander");
    std::uint32_t word = 0;
    EXPECT_FALSE(options.ReadGlobalOptions(word));
    ASSERT_TRUE(options.WriteGlobalOptions(5));
    ASSERT_TRUE(options.ReadGlobalOptions(word));
    EXPECT_EQ(word, 5u);
    // The word sits directly in the operators' key, with no operator or program name below it.
    EXPECT_EQ(registry::readValue(Hive::LocalMachine, operatorsKey(), "Options")->number, 5u);
}
