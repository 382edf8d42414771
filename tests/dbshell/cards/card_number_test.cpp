// "Is this card number taken", on the card number index of table files and of the SQL server.
#include "dbshell/cards/card_number.h"
#include "tests/dbshell/shell/shell_fixture.h"

using namespace orvessa;
using namespace shelltest;

namespace {

// Runs each test once per engine and starts it with freshly created tables for the cards and their
// number index.
class CardNumberTest : public ShellTest, public ::testing::WithParamInterface<Engine> {
protected:
    Engine engine() const override { return GetParam(); }
    void SetUp() override {
        ShellTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it is asked for here
        // before any table is touched.
        if (IsSkipped())
            return;
        ASSERT_TRUE(pxCardByNumber().Create());
        ASSERT_TRUE(pxCard().Create());
    }
    // IntNumber is derived from the number and can be shared by several, while Number keeps the
    // digits as given, leading zeros included.
    static void addIndexRow(const std::string &number) {
        pxCardByNumberRecord row;
        row.SetNumber("IntNumber", CardIntNumber(number));
        row.SetText("Number", number);
        row.SetText("Name", "Holder " + number);
        ASSERT_TRUE(pxCardByNumber().Insert(row)) << number;
    }
};

} // namespace

TEST_P(CardNumberTest, OneNumberWhateverItsLeadingZeros) {
    const std::string long1 = "12345678901234567";  // 17 digits: both round to one double
    const std::string long2 = "12345678901234568";
    // Makes sure the two really collide: long2 can then be told from the stored long1 by its text
    // alone.
    ASSERT_EQ(CardIntNumber(long1), CardIntNumber(long2));
    for (const std::string &n : {std::string("7"), std::string("0100"), long1, std::string("123456789012345678901234567890")})
        addIndexRow(n);

    struct Case {
        std::string asked;
        bool taken;
        const char *heldAs;
    };
    // heldAs is the stored spelling, not the one asked: "100" finds "0100". It stays empty when
    // nothing is found.
    const Case cases[] = {
        {"7", true, "7"},
        {"07", true, "7"},
        {"007", true, "7"},
        {"8", false, ""},
        {"100", true, "0100"},
        {"10", false, ""},
        {long1, true, "12345678901234567"},
        {"0" + long1, true, "12345678901234567"},
        {long2, false, ""},
        {"123456789012345678901234567890", true, "123456789012345678901234567890"},
        {"123456789012345678901234567891", false, ""},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        std::string heldAs;
        EXPECT_EQ(CardNumberTaken(c.asked, &heldAs), c.taken) << '"' << c.asked << '"';
        EXPECT_EQ(heldAs, c.heldAs) << '"' << c.asked << '"';
    }
    // All zeros keep one zero, so the number 0 differs from no number.
    EXPECT_EQ(CanonicalCardNumber("000"), "0");
    EXPECT_EQ(CanonicalCardNumber(""), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, CardNumberTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
