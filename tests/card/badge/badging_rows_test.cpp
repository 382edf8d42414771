// The badging link's badge rows: keys from card numbers, the rows a store writes, moves and
// leaves, deletes with and without the picture, and PhotoFile texts that are no file names.
#include "tests/card/badge/badge_fixture.h"

#include "platform/ini/ini.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Follows the path on disk and is true for a folder as well as a file; the PhotoFile test asks it
// about the picture folder itself.
bool present(const std::filesystem::path &path) { return std::filesystem::exists(path); }

} // namespace

// The key comes from the text of the number alone, with no table or link involved, so the test
// needs no fixture.
TEST(BadgeKeys, TheDataKeyIsTheNumbersLeadingDigits) {
    struct Case {
        const char *number;
        double key;
    };
    // Reading stops at the first character that is no digit. In " 12" that is the leading space,
    // so the key is 0; "0x1A" stops at the x and gives 0, "1e3" stops at the e and gives 1.
    // Neither hexadecimal nor exponent notation may slip in.
    for (const Case &c : {Case{"12ab", 12}, Case{"ab", 0}, Case{"", 0}, Case{"007", 7}, Case{"1234", 1234},
                          Case{" 12", 0}, Case{"0x1A", 0}, Case{"1e3", 1}})
        EXPECT_EQ(TBadging::DataKey(c.number), c.key) << '"' << c.number << '"';
    // A null number answers the same key as an empty one.
    EXPECT_EQ(TBadging::DataKey(nullptr), 0);
}

// FindBadge searches by the data key, not by the text: "12ab" lands on row 12, and "ab", having no
// leading digits, lands on row 0. Numbers that share a key therefore share a badge row.
TEST_F(BadgingTest, FindBadgeReadsTheRowOfTheNumbersKey) {
    putBadgeRow(12, "Twelve");
    putBadgeRow(0, "Nothing");
    const auto link = makeLink(false);
    pxBadgeRecord row;
    ASSERT_TRUE(link->FindBadge("12ab", row));
    EXPECT_STREQ(row.Text("Name"), "Twelve");
    ASSERT_TRUE(link->FindBadge("ab", row));
    EXPECT_STREQ(row.Text("Name"), "Nothing");
    EXPECT_FALSE(link->FindBadge("13", row));
}

TEST_F(BadgingTest, RenumberingMovesTheRowWithItsPictureAndLeavesTheFile) {
    putBadgeRow(1000, "Jane Doe", "JANE0001.PCX", "Y");
    test::writeFile(site.pictures / "JANE0001.PCX", "picture");
    const auto link = makeLink(false);
    // The text after the second card becomes the row's Template. The first flag is true for a new
    // card; the last one is the written flag so far, which the result carries on.
    EXPECT_TRUE(link->UpdateBadge(card("1000", "Jane Doe"), "0", card("1001", "Jane Roe"), "4", false, false));
    pxBadgeRecord row;
    EXPECT_FALSE(badgeRow(1000, row)) << "the old row is gone";
    ASSERT_TRUE(badgeRow(1001, row));
    // PhotoFile and Changed are not among the arguments, so they can reach row 1001 only from the
    // old row 1000. Name, CardNumber and Template come from the new card.
    EXPECT_STREQ(row.Text("PhotoFile"), "JANE0001.PCX");
    EXPECT_STREQ(row.Text("Changed"), "Y");
    EXPECT_STREQ(row.Text("Name"), "Jane Roe");
    EXPECT_STREQ(row.Text("CardNumber"), "1001");
    EXPECT_EQ(row.Number("Template"), 4);
    // The moved row still names this file, so deleting it along with the old row would leave card
    // 1001 without its picture.
    EXPECT_TRUE(present(site.pictures / "JANE0001.PCX")) << "the picture stays";
}

TEST_F(BadgingTest, ARenumberOntoANumberWithARowLosesNeitherRow) {
    putBadgeRow(1000, "Jane Doe", "JANE0001.PCX");
    // The target key is occupied beforehand, so the move cannot write its new row.
    putBadgeRow(1001, "Stale Row", "STALE001.PCX");
    const auto link = makeLink(false);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(link->UpdateBadge(card("1000", "Jane Doe"), "0", card("1001", "Jane Doe"), "0", false, false));
    // Fetching the text also ends the capture, so it is done before the checks, whose failure
    // output would otherwise go astray.
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("badge row 1001: cannot be written"), std::string::npos) << log;
    pxBadgeRecord row;
    // Row 1000 may go only after row 1001 is written. Deleting it first would lose Jane Doe's
    // badge and picture name when the write is refused, as here.
    ASSERT_TRUE(badgeRow(1000, row)) << "the move is all or nothing";
    EXPECT_STREQ(row.Text("PhotoFile"), "JANE0001.PCX");
    ASSERT_TRUE(badgeRow(1001, row));
    EXPECT_STREQ(row.Text("Name"), "Stale Row");
}

TEST_F(BadgingTest, ANewCardWhoseNumberHasARowLeavesItUnchanged) {
    putBadgeRow(500, "Earlier Holder", "EARLY001.PCX", "Y");
    const auto link = makeLink(false);
    // The first card is empty because a new card has no earlier number. Row 500 exists already, so
    // nothing is written and the false passed in comes back as false.
    EXPECT_FALSE(link->UpdateBadge(card("", ""), "0", card("500", "New Holder"), "2", true, false))
        << "the written flag is not set";
    pxBadgeRecord row;
    ASSERT_TRUE(badgeRow(500, row));
    EXPECT_STREQ(row.Text("Name"), "Earlier Holder");
    // Template is still 0 and not the 2 passed in, so the refusal leaves the row's other fields
    // alone too.
    EXPECT_EQ(row.Number("Template"), 0);
    // The same call again with the written flag already true. Row 500 is still in the way, so the
    // true answer stems from the flag handed in and not from a write.
    EXPECT_TRUE(link->UpdateBadge(card("", ""), "0", card("500", "New Holder"), "2", true, true))
        << "a flag already set stays set";
}

TEST_F(BadgingTest, ANewCardGetsARowWithItsTextsAndMiscFieldsElevenToEighteen) {
    pxMiscRecord misc;
    misc.SetText("Number", "55");
    // Field_1 to Field_18 are reached by offset from the first, which relies on their being
    // consecutive columns. Each gets a text of its own, f1 to f18, so a shifted copy would show.
    for (int i = 1; i <= 18; ++i)
        pxSetText(misc, pxMiscRecord::Index("Field_1") + i - 1, "f" + std::to_string(i));
    ASSERT_TRUE(pxMisc().Insert(misc));
    // The empty old number has the data key 0, the key of this row. A new card must not take that
    // row for its former one and carry off the picture name and the Changed mark.
    putBadgeRow(0, "Card Zero", "ZERO0001.PCX", "Y");
    const auto link = makeLink(false);
    EXPECT_TRUE(link->UpdateBadge(card("", ""), "0", card("55", "Misc Holder"), "12", true, false));
    pxBadgeRecord row;
    ASSERT_TRUE(badgeRow(55, row));
    EXPECT_STREQ(row.Text("Name"), "Misc Holder");
    EXPECT_STREQ(row.Text("CardNumber"), "55");
    EXPECT_EQ(row.Number("Template"), 12);
    // Badge fields 1 to 8 take misc fields 11 to 18: i = 0 compares Field1 with f11, i = 7
    // compares Field8 with f18.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::string(pxText(row, pxBadgeRecord::Index("Field1") + i)), "f" + std::to_string(11 + i))
            << "Field" << i + 1;
    EXPECT_STREQ(row.Text("PhotoFile"), "") << "not card 0's picture";
    EXPECT_STREQ(row.Text("Changed"), "");
}

TEST_F(BadgingTest, AStoreOfTheSameNumberWritesTheCardsFieldsAndKeepsTheDesignersAsTheTableHoldsThem) {
    putBadgeRow(40, "Old Name", "NEW00001.PCX", "Y");
    const auto link = makeLink(false);
    EXPECT_TRUE(link->UpdateBadge(card("40", "Old Name"), "0", card("40", "New Name"), "7", false, false));
    pxBadgeRecord row;
    ASSERT_TRUE(badgeRow(40, row));
    EXPECT_STREQ(row.Text("Name"), "New Name");
    EXPECT_EQ(row.Number("Template"), 7);
    // PhotoFile and Changed keep what the table holds, since UpdateBadge is given no values for
    // them. Writing a blank record over the row would drop the picture.
    EXPECT_STREQ(row.Text("PhotoFile"), "NEW00001.PCX");
    EXPECT_STREQ(row.Text("Changed"), "Y");

    // Both cards have number 41 and the new-card flag is false, yet there is no row to update, so
    // one is inserted.
    EXPECT_TRUE(link->UpdateBadge(card("41", "No Row"), "0", card("41", "No Row"), "1", false, false));
    ASSERT_TRUE(badgeRow(41, row)) << "a stored card without a row gets one";
    EXPECT_STREQ(row.Text("Name"), "No Row");
}

TEST_F(BadgingTest, DeletingWithThePictureRemovesRowAndFileAndAnEmptyPhotoFileRemovesNoFile) {
    putBadgeRow(7, "With Picture", "SEVEN001.PCX");
    putBadgeRow(8, "Without Picture");
    test::writeFile(site.pictures / "SEVEN001.PCX", "picture");
    // A file no row names. It has to outlive the delete of row 8, whose empty PhotoFile joined to
    // the folder would give the folder's own path.
    test::writeFile(site.pictures / "OTHER001.PCX", "picture");
    const auto link = makeLink(false);
    EXPECT_TRUE(link->DeleteBadge("7", true));
    EXPECT_TRUE(link->DeleteBadge("8", true));
    EXPECT_TRUE(link->DeleteBadge("9", true)) << "no row is no failure";
    pxBadgeRecord row;
    EXPECT_FALSE(badgeRow(7, row));
    EXPECT_FALSE(badgeRow(8, row));
    EXPECT_FALSE(present(site.pictures / "SEVEN001.PCX"));
    EXPECT_TRUE(present(site.pictures / "OTHER001.PCX"));

    putBadgeRow(10, "Keeps Picture", "TEN00001.PCX");
    test::writeFile(site.pictures / "TEN00001.PCX", "picture");
    EXPECT_TRUE(link->DeleteBadge("10", false));
    EXPECT_FALSE(badgeRow(10, row));
    EXPECT_TRUE(present(site.pictures / "TEN00001.PCX")) << "without the flag the file stays";

    // The row names a picture that was never put on disk; the row must go even so.
    putBadgeRow(11, "Gone Already", "GONE0001.PCX");
    EXPECT_TRUE(link->DeleteBadge("11", true)) << "a missing picture is no error";
    EXPECT_FALSE(badgeRow(11, row));
}

TEST_F(BadgingTest, APhotoFileThatIsNoBareFileNameIsNeitherLoadedNorDeleted) {
    std::filesystem::create_directories(site.pictures / "a");
    // Real files are laid where the odd texts would lead if they were simply joined to the picture
    // folder, so a wrong delete would be seen at the end.
    test::writeFile(site.pictures.parent_path() / "x.pcx", "outside");
    test::writeFile(site.pictures / "a" / "b.pcx", "below");
    test::writeFile(site.pictures / "c:x.pcx", "drive");
    const auto link = makeLink(false);
    double key = 20;
    // The texts cover a step upwards, a subfolder, a drive prefix, the parent folder itself and a
    // backslash. They take the keys 20 to 24 in turn.
    for (const char *photo : {"../x.pcx", "a/b.pcx", "c:x.pcx", "..", "a\\b.pcx"}) {
        putBadgeRow(key, "Odd Name", photo);
        pxBadgeRecord row;
        ASSERT_TRUE(badgeRow(key, row));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(link->PicturePath(row), "") << photo;
        EXPECT_TRUE(link->DeleteBadge(std::to_string(static_cast<int>(key)).c_str(), true)) << photo;
        const std::string log = ::testing::internal::GetCapturedStderr();
        // The message must give both the row's key and the rejected text, so that the row can be
        // found from the log.
        EXPECT_NE(log.find("badge row " + std::to_string(static_cast<int>(key)) + ": PhotoFile \"" + photo + "\""),
                  std::string::npos)
            << photo << ": " << log;
        EXPECT_FALSE(badgeRow(key, row)) << photo << ": the row goes all the same";
        key += 1;
    }
    EXPECT_TRUE(present(site.pictures.parent_path() / "x.pcx"));
    EXPECT_TRUE(present(site.pictures / "a" / "b.pcx"));
    EXPECT_TRUE(present(site.pictures / "c:x.pcx"));
    EXPECT_TRUE(present(site.pictures));

    // The counterpart: a bare file name does give a path, the picture folder joined with the name.
    putBadgeRow(30, "Plain Name", "PLAIN001.PCX");
    pxBadgeRecord row;
    ASSERT_TRUE(badgeRow(30, row));
    EXPECT_EQ(link->PicturePath(row), (site.pictures / "PLAIN001.PCX").string());
}

TEST_F(BadgingTest, WithoutBadgingInstalledTheRowOperationsAnswerFalseAndWriteNothing) {
    putBadgeRow(3, "Kept", "KEPT0001.PCX");
    // Set before the link is made, so the test holds whether the link reads the key at once or at
    // each call.
    ini::writeProfileString("Badge", "Exists", "N");
    const auto link = makeLink(false);
    pxBadgeRecord row;
    EXPECT_FALSE(link->FindBadge("3", row));
    EXPECT_FALSE(link->DeleteBadge("3", true));
    // The written flag goes in as true and the answer is still false, unlike the new card above,
    // where a flag already set is kept.
    EXPECT_FALSE(link->UpdateBadge(card("3", "Kept"), "0", card("4", "Moved"), "0", false, true));
    EXPECT_TRUE(badgeRow(3, row));
    EXPECT_FALSE(badgeRow(4, row));
}
