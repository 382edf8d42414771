// Command strings the layer cannot read: each answers the layer's own error and nothing reaches
// the driver (the board sees no call).
#include "tests/programs/MCIZOV32/mcizov_fixture.h"

namespace orvessa::test {
namespace {

// Sends malformed command strings and compares the error code, using the board's call trace as
// proof that parsing stopped them. SetUp opens the device as v, so a row that names v gets past
// the device lookup and fails for the fault in its other words. The later tests mark the edge of
// what is still accepted: letter case, quoting, the largest number and the caller's room for an
// answer.
class BadInputTest : public McizovTest {
protected:
    void SetUp() override {
        McizovTest::SetUp();
        ASSERT_EQ(send("open overlay alias v"), "1");
    }
};

TEST_F(BadInputTest, EachAnswersItsErrorWithNothingSentToTheDriver) {
    struct Case {
        std::string command;
        int error;
    };
    // 4294967296 is 2 to the power 32, one more than 32 bits hold, so it counts as not a number;
    // 4294967295 is accepted in the next test. A "notify" where hue needs its value is read as
    // that value and fails as a number, while after three numbers of a rectangle the error is
    // still the short rectangle.
    const Case cases[] = {
        {"jump v", mci::kErrorUnrecognizedCommand},
        {"set v bogus 1", mci::kErrorUnknownKeyword},
        {"status v bogus", mci::kErrorUnknownKeyword},
        {"set v hue", mci::kErrorMissingValue},
        {"set v hue x", mci::kErrorNotANumber},
        {"set v hue 1.5", mci::kErrorNotANumber},
        {"set v hue 0x10", mci::kErrorNotANumber},
        {"set v hue 4294967296", mci::kErrorNotANumber},
        {"set v hue notify", mci::kErrorNotANumber},
        {"set v hue 1 hue 2", mci::kErrorRepeatedKeyword},
        {"put v destination at 10 20 100", mci::kErrorShortRectangle},
        {"put v destination at 10 20 100 notify", mci::kErrorShortRectangle},
        {"window v state", mci::kErrorMissingValue},
        {"window v state sideways", mci::kErrorNotANumber},
        {"save v \"unclosed.bmp", mci::kErrorUnclosedQuote},
        {"save v a.bmp b.bmp", mci::kErrorUnknownKeyword},
        {"set v hue " + std::string(4100, '1'), mci::kErrorCommandTooLong},
        {"save v " + std::string(4090, 'x'), mci::kErrorCommandTooLong},
        {"status w hue", mci::kErrorUnknownDevice},
        {"status", mci::kErrorMissingDevice},
        {"", mci::kErrorMissingCommand},
        {"   ", mci::kErrorMissingCommand},
        {"open", mci::kErrorMissingDevice},
        {"open overlay alias", mci::kErrorMissingValue},
    };
    for (const Case &c : cases) {
        // Emptied for every row, so that calls left by the open in SetUp are not counted against
        // the command.
        board::clearCallTrace();
        // Two rows are over 4000 characters long, so the message shows the first 60.
        EXPECT_EQ(error(c.command), c.error) << c.command.substr(0, 60);
        EXPECT_TRUE(board::callTrace().empty()) << c.command.substr(0, 60);
    }
}

TEST_F(BadInputTest, KeywordsAreFoundWithoutRegardToCaseAndQuotedWordsAreOnlyValues) {
    EXPECT_EQ(send("STATUS V Window Handle"), send("status v window handle"));
    EXPECT_EQ(error("set v \"hue\" 4"), mci::kErrorUnknownKeyword);
    // Within quotes a doubled quote stands for one quote character, and the blanks belong to the
    // value.
    send("window v text \"two \"\"quoted\"\" words\"");
    EXPECT_EQ(send("info v text"), "two \"quoted\" words");
    EXPECT_EQ(send("set v hue 4294967295"), "") << "32 bits: the same as -1";
    // Read as -1, the value is divided by 4 on its way to the board, and -1 / 4 is 0 in whole
    // numbers.
    EXPECT_EQ(ZOV_GetVideoAdjustments(0), 0);
}

TEST_F(BadInputTest, AnAnswerLongerThanTheCallersRoomIsRefused) {
    std::string answer = "old";
    // "0 0 272 204" has 11 characters, so a room of 10 is too small; the answer is emptied and
    // does not keep "old" or a cut text.
    EXPECT_EQ(mci::sendString("where v destination", &answer, 10), mci::kErrorAnswerTooLong);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(mci::sendString("where v destination", &answer, 13), 0);
    EXPECT_EQ(answer, "0 0 272 204");
}

} // namespace
} // namespace orvessa::test
