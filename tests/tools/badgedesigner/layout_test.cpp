// The badge layout file: what parses, what is refused (with its line and reason), and the file a
// new site gets.
#include "tests/support/temp_site.h"
#include "tools/badgedesigner/designer/layout.h"

#include <gtest/gtest.h>

using namespace badgedesigner;

namespace {

const std::string kTemplate0 = "[Template 0]\nName=Staff\nPhoto=10,60,200,300\n";

} // namespace

TEST(BadgeLayout, TheSampleIsWrittenAndReadBackAsItWas) {
    const BadgeLayout sample = BadgeLayout::sample();
    std::string why;
    const auto back = BadgeLayout::parse(sample.text(), &why);
    // parse answers an optional. Stopping here keeps the checks below from reading an empty one,
    // and prints the reason for the refusal.
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->templates().size(), 1u);
    const BadgeTemplate &t = back->templates()[0];
    EXPECT_EQ(t.name, "sample");
    EXPECT_EQ(t.photo, sample.templates()[0].photo);
    ASSERT_EQ(t.texts.size(), sample.templates()[0].texts.size());
    EXPECT_EQ(t.texts[1].field, BadgeField::CardNumber);
    EXPECT_EQ(t.texts[1].box, sample.templates()[0].texts[1].box);
}

TEST(BadgeLayout, TemplatesComeInNumberOrderAndAnUnknownOneIsTemplate0) {
    std::string why;
    // The input is deliberately uneven: template 12 stands before template 0, a comment line
    // leads, CRLF endings are mixed with the plain LF of kTemplate0, and "text" is in lower case
    // with blanks around the equals sign and commas. None of this may change the result.
    const auto layout = BadgeLayout::parse("; two templates\r\n[Template 12]\r\nName=Visitor\r\nPhoto=0,0,856,540\r\n"
                                           "text = field8 , 1 , 2 , 3 , 4\r\n\r\n" +
                                               kTemplate0,
                                           &why);
    ASSERT_TRUE(layout) << why;
    ASSERT_EQ(layout->templates().size(), 2u);
    // Written second but found at index 0, because templates are ordered by number and not by
    // place in the file.
    EXPECT_EQ(layout->templates()[0].number, 0);
    EXPECT_EQ(layout->templates()[1].number, 12);
    EXPECT_EQ(layout->templateFor(12).name, "Visitor");
    EXPECT_EQ(layout->templateFor(12).texts.at(0).field, BadgeField::Field8);
    EXPECT_EQ(layout->templateFor(12).texts.at(0).box, QRect(1, 2, 3, 4));
    // Neither 7 nor -1 is defined here, so both fall back to template 0, named "Staff". This is
    // why a layout without template 0 is refused.
    EXPECT_EQ(layout->templateFor(7).name, "Staff");
    EXPECT_EQ(layout->templateFor(-1).name, "Staff");
}

TEST(BadgeLayout, RefusesWhatIsNotAWholeValidLayout) {
    std::string seventeen = kTemplate0;
    for (int i = 0; i < 17; ++i)
        seventeen += "Text=Name,1,1,9,9\n";
    struct Case {
        const char *name;
        std::string text, why;
    };
    // Several cases sit just past a limit. A box at x 800 with width 57 ends at 857, one more than
    // the 856 the test above accepts; a name has 41 characters where 40 are allowed; "00001" is
    // refused for its five digits although its value is 1. A missing entry is reported where the
    // template ends: at the next section's line, or "at the end" when the text runs out.
    const Case cases[] = {
        {"empty file", "", "there is no template 0"},
        {"no template 0", "[Template 1]\nName=A\nPhoto=1,1,9,9\n", "there is no template 0"},
        {"template 64", "[Template 64]\n", "line 1: template \"64\" is not a number from 0 to 63"},
        {"template twice", kTemplate0 + kTemplate0, "line 4: template 0 comes twice"},
        {"section misspelt", "[Templat 0]\n", "line 1: \"[Templat 0]\" is not a template section"},
        {"setting first", "Name=A\n" + kTemplate0, "line 1: a setting before the first template"},
        {"no name", "[Template 0]\nPhoto=1,1,9,9\n", "at the end: template 0 lacks its Name"},
        {"no photo", "[Template 0]\nName=A\n[Template 1]\n", "line 3: template 0 lacks its Photo"},
        {"second photo", kTemplate0 + "Photo=1,1,9,9\n", "line 4: a second Photo"},
        {"name too long", "[Template 0]\nName=" + std::string(41, 'n') + "\n",
         "line 2: a Name of 1 to 40 characters is needed"},
        {"width 0", kTemplate0 + "Text=Name,300,100,0,60\n", "line 4: a width or height of 0"},
        {"off the card", kTemplate0 + "Text=Name,800,100,57,60\n", "line 4: a box that reaches off the card"},
        {"negative", kTemplate0 + "Text=Name,-1,100,5,60\n", "line 4: \"-1\" is not a measure"},
        {"five digits", kTemplate0 + "Text=Name,00001,100,5,60\n", "line 4: \"00001\" is not a measure"},
        {"missing measure", "[Template 0]\nPhoto=1,1,9\n", "line 2: Photo needs x, y, width and height"},
        {"unknown field", kTemplate0 + "Text=Field9,1,1,9,9\n", "line 4: \"Field9\" is not a badge field"},
        {"unknown setting", kTemplate0 + "Colour=red\n", "line 4: \"Colour\" is not a layout setting"},
        {"stray line", kTemplate0 + "hello\n", "line 4: \"hello\" is neither a section nor a setting"},
        {"17 texts", seventeen, "line 20: more than 16 texts in template 0"},
        {"binary", std::string("[Template 0]\nName=\xff\xfe\n"), "not a text file"},
        {"too large", std::string(kLargestLayoutFile + 1, ';'), "larger than 65536 bytes"},
    };
    for (const Case &c : cases) {
        // Fresh for each case, so a reason left by the case before cannot satisfy the comparison.
        std::string why;
        EXPECT_FALSE(BadgeLayout::parse(c.text, &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

TEST(BadgeLayout, AMissingFileIsMadeWithTheSampleAndAnExistingOneIsRead) {
    orvessa::test::TempSite site;
    // Neither "new" nor "folder" is made by the test, so openLayout has to make the folders as
    // well as the file.
    const auto file = site.root() / "new" / "folder" / "velcor.idc";
    bool created = false;
    std::string why;
    ASSERT_TRUE(openLayout(file.string(), &created, &why)) << why;
    EXPECT_TRUE(created);
    EXPECT_EQ(orvessa::test::readFile(file), BadgeLayout::sample().text());

    // Replaces the sample by a layout with another name, so "Staff" below proves that the file was
    // read and not made anew.
    orvessa::test::writeFile(file, kTemplate0);
    const auto read = openLayout(file.string(), &created, &why);
    ASSERT_TRUE(read) << why;
    // The first call left the flag true, so openLayout must set it to false itself when the file
    // exists.
    EXPECT_FALSE(created);
    EXPECT_EQ(read->templates()[0].name, "Staff");

    // A folder under the layout's name exists but cannot be read as a file. It must be reported
    // and not taken for a missing file.
    const auto folder = site.root() / "a-folder.idc";
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(openLayout(folder.string(), &created, &why));
    EXPECT_EQ(why, "cannot read " + folder.string());
}
