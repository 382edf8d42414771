/*
 * Checks how TBadgingSettings carries the [Badge] section between the ini file and memory. A test
 * writes a complete ini file, constructs the object, which reads its values at that point, and
 * looks at the getters. After Save the keys are read back directly from the ini, so the object
 * cannot vouch for itself. The text getters fill an nstring and return false when they leave it
 * empty.
 */
#include "custlib/badging_settings.h"
#include "platform/ini/ini.h"
#include "tests/custlib/kit_fixture.h"

using namespace orvessa;

namespace {
// The "<missing>" default tells an absent key from one that is present with an empty value.
std::string badgeKey(const std::string &key) { return ini::profileString("Badge", key, "<missing>"); }
std::string templateOf(const TBadgingSettings &s, int slot) {
    nstring text;
    s.GetTemplate(text, slot);
    return text.Text();
}
} // namespace

class BadgingSettings : public test::KitTest {};

TEST_F(BadgingSettings, MissingKeysTakeTheDefaults) {
    site.writeIni("");
    TBadgingSettings s;
    EXPECT_FALSE(s.GetExists());
    EXPECT_FALSE(TBadgingSettings::ReadExists());
    EXPECT_FALSE(s.GetEnabled());
    EXPECT_FALSE(s.GetPictureOnly());
    EXPECT_EQ(s.GetVideo(), 0);
    nstring text;
    EXPECT_TRUE(s.GetDesignerPath(text));
    EXPECT_STREQ(text.Text(), "c:\\qarvo\\cm.exe");
    EXPECT_TRUE(s.GetBadgePath(text));
    EXPECT_STREQ(text.Text(), "c:\\qarvo\\velcor.idc");
    // The two paths fall back to built-in defaults and so count as present, while a template has
    // no default and reports false.
    EXPECT_FALSE(s.GetTemplate(text, 0));
    EXPECT_STREQ(text.Text(), "");
}

TEST_F(BadgingSettings, FlagsReadByTheirFirstLetterAndWriteYOrN) {
    // Only the first character decides: y, Y or 1 means on. "true" starts with t and therefore
    // reads as off, as does an empty value.
    const std::pair<const char *, bool> cases[] = {{"y", true},  {"Yes", true}, {"1", true},  {"Y", true},
                                                   {"0", false}, {"N", false},  {"", false}, {"true", false}};
    for (const auto &[text, on] : cases) {
        site.writeIni(std::string("[Badge]\nExists=") + text + "\nEnabled=" + text + "\nPicture Only=" + text + "\n");
        TBadgingSettings s;
        EXPECT_EQ(s.GetExists(), on) << text;
        EXPECT_EQ(TBadgingSettings::ReadExists(), on) << text << " (read alone)";
        EXPECT_EQ(s.GetEnabled(), on) << text;
        EXPECT_EQ(s.GetPictureOnly(), on) << text;
        // Saving normalises the spelling, so "Yes" and "1" come back as Y, and "true" as N.
        s.Save();
        EXPECT_EQ(badgeKey("Exists"), on ? "Y" : "N") << text;
        EXPECT_EQ(badgeKey("Picture Only"), on ? "Y" : "N") << text;
    }
}

TEST_F(BadgingSettings, VideoNumberKeptAsItIs) {
    site.writeIni("[Badge]\nVideo=7\n");
    TBadgingSettings s;
    EXPECT_EQ(s.GetVideo(), 7);
    s.Save();
    EXPECT_EQ(badgeKey("Video"), "7");
}

TEST_F(BadgingSettings, TemplateSlotsZeroToSixtyThree) {
    site.writeIni("[Badge]\nTemplate63=Last\nTemplate7=Seventh\nTemplate64=Beyond\n");
    TBadgingSettings s;
    EXPECT_EQ(templateOf(s, 63), "Last");
    EXPECT_EQ(templateOf(s, 7), "Seventh");
    // Starts with old text so that a rejected slot can be seen to clear the string, not merely
    // leave it alone.
    nstring text("stale");
    EXPECT_FALSE(s.GetTemplate(text, 64));
    EXPECT_STREQ(text.Text(), "");
    EXPECT_FALSE(s.GetTemplate(text, -1));
    EXPECT_FALSE(s.SetTemplate("x", 64));
    EXPECT_FALSE(s.SetTemplate("x", -1));
    EXPECT_TRUE(s.SetTemplate("Twelfth", 12));
    for (int slot : {-1, 0, 63, 64})
        EXPECT_EQ(TBadgingSettings::IsValidTemplateIndex(slot), slot >= 0 && slot < 64) << slot;

    s.Save();
    EXPECT_EQ(badgeKey("Template12"), "Twelfth") << "slot numbers without leading zeros";
    EXPECT_EQ(badgeKey("Template0"), "<missing>") << "an empty slot is not written";
    EXPECT_EQ(badgeKey("Template64"), "Beyond") << "a key beyond the slots is left alone";
}

TEST_F(BadgingSettings, AClearedTemplateStaysCleared) {
    site.writeIni("; badge templates\n[Badge]\nTemplate3=Visitor\nTemplate4=Staff\n");
    TBadgingSettings s;
    // The key is already in the file, so skipping the empty slot on Save would not be enough:
    // "Visitor" would return with the next object. The key has to be removed.
    s.SetTemplate("", 3);
    s.Save();
    EXPECT_EQ(badgeKey("Template3"), "<missing>");
    EXPECT_EQ(badgeKey("Template4"), "Staff");
    EXPECT_EQ(templateOf(TBadgingSettings(), 3), "");
    EXPECT_NE(test::readFile(site.ini()).find("; badge templates"), std::string::npos);
}

TEST_F(BadgingSettings, TextsHoldAtMost127Characters) {
    const std::string longText(200, 'a');
    site.writeIni("[Badge]\nCresmark=" + longText + "\nTemplate1=" + longText + "\n");
    TBadgingSettings s;
    nstring text;
    s.GetDesignerPath(text);
    EXPECT_EQ(std::string(text.Text()).size(), 127u);
    EXPECT_EQ(templateOf(s, 1).size(), 127u);
    s.SetBadgePath(longText.c_str());
    s.GetBadgePath(text);
    EXPECT_EQ(std::string(text.Text()).size(), 127u);
    // 126 letters plus the two bytes of "é" make 128. A plain cut at 127 would keep half of the
    // character, so it is dropped whole and 126 bytes remain.
    s.SetTemplate((std::string(126, 'b') + "\xC3\xA9").c_str(), 2); // "é" would straddle the limit
    EXPECT_EQ(templateOf(s, 2), std::string(126, 'b'));
}

TEST_F(BadgingSettings, PictureFolderBesideTheBadgeFile) {
    // Only a dot in the last path component starts an extension, so "bad.ges" stays intact and
    // "main" just gains the ending. With several dots the last one counts: main.v2.idc becomes
    // main.v2.~~~. The result ends in a backslash even for a path written with forward slashes.
    const std::pair<const char *, const char *> cases[] = {
        {"c:\\qarvo\\velcor.idc", "c:\\qarvo\\velcor.~~~\\"},
        {"d:\\badges\\main.idc", "d:\\badges\\main.~~~\\"},
        {"d:\\bad.ges\\main", "d:\\bad.ges\\main.~~~\\"},
        {"main.idc", "main.~~~\\"},
        {"/srv/badges/main.v2.idc", "/srv/badges/main.v2.~~~\\"},
    };
    site.writeIni("");
    TBadgingSettings s;
    nstring folder;
    for (const auto &[path, expected] : cases) {
        s.SetBadgePath(path);
        EXPECT_TRUE(s.GetPictureDir(folder)) << path;
        EXPECT_STREQ(folder.Text(), expected) << path;
    }
    s.SetBadgePath("");
    EXPECT_FALSE(s.GetPictureDir(folder));
    EXPECT_STREQ(folder.Text(), "");
    EXPECT_FALSE(s.GetBadgePath(folder));
}
