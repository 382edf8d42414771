/*
 * Checks how event preferences travel between the ini file and an EventPrefs object. Most tests
 * write a "Commander Prefs" section into a temporary site, load it and compare the getters; the
 * save tests also read the written keys back. The rest covers the conversions from text, where
 * unusable input has to end in a default and not in an error.
 */
#include "common/event_prefs.h"
#include "platform/ini/ini.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// The default "<missing>" tells an absent key from an empty one.
std::string prefsKey(const char *key) { return ini::profileString("Commander Prefs", key, "<missing>"); }

// One digit for each priority from 0 to 5, so "011000" means beeps for 1 and 2. Priority 5 is out
// of range and shows that nothing spills past 4.
std::string beepsOf(const EventPrefs &p) {
    std::string s;
    for (int i = 0; i <= 5; ++i)
        s += p.GetBeep(i) ? '1' : '0';
    return s;
}

std::string displaysOf(const EventPrefs &p) {
    std::string s;
    for (int i = 0; i <= 5; ++i)
        s += p.GetDisplay(i) ? '1' : '0';
    return s;
}

} // namespace

TEST(EventPrefs, MissingKeysTakeTheDefaults) {
    test::TempSite site;
    site.writeIni("");
    EventPrefs prefs;
    // Set against the default, so the check below proves that loading overwrites old values even
    // when the key is missing.
    prefs.SetMinimize(true);
    LoadEventPrefs(prefs);
    for (int id = PriorityUrgentString; id <= PriorityLowString; ++id)
        EXPECT_EQ(prefs.GetColor(id), 0u) << id;
    EXPECT_EQ(beepsOf(prefs), "011000") << "\"1, 2\"";
    EXPECT_EQ(displaysOf(prefs), "011110") << "\" 1 2 3 4\"";
    EXPECT_EQ(prefs.GetDoubleClick(), DcNoAction);
    EXPECT_FALSE(prefs.GetMinimize());
    EXPECT_FALSE(prefs.GetAutoCardGraphic());
    EXPECT_EQ(prefs.GetAutoAckSeconds(), 0);
}

TEST(EventPrefs, PriorityListsReadEveryNumberInRange) {
    struct Case {
        const char *text;
        const char *beeps;    // priorities 0-5
        const char *displays;
    };
    // Beeps take priorities 1 to 4, displays also 0, so " 0 4" gives different results for the
    // two. Digits that stand together are one number: "12" is out of range, not 1 and 2. A minus
    // sign belongs to its number, so "-1" does not count as 1.
    const Case cases[] = {
        {"1, 2", "011000", "011000"},   {" 0 4", "000010", "100010"}, {"4 3 2 1 0", "011110", "111110"},
        {"", "000000", "000000"},       {"5 9 -1", "000000", "000000"},
        {"12", "000000", "000000"},     {"2x3", "001100", "001100"},
        // Every number counts, commas or not: "1,2" asks for both priorities.
        {"1,2", "011000", "011000"},
    };
    test::TempSite site;
    for (const Case &c : cases) {
        site.writeIni(std::string("[Commander Prefs]\nEvBeep=") + c.text + "\nEvDisplay=" + c.text + "\n");
        EventPrefs prefs;
        LoadEventPrefs(prefs);
        EXPECT_EQ(beepsOf(prefs), c.beeps) << '"' << c.text << '"';
        EXPECT_EQ(displaysOf(prefs), c.displays) << '"' << c.text << '"';
    }
}

// Minutes are read as an integer; a delay too long for the seconds it is kept in waits as
// long as it can, and a negative one means never.
TEST(EventPrefs, AutoAcknowledgeMinutesOfAnySize) {
    // 35791394 minutes are 2147483640 seconds, the most whole minutes that fit in a 32-bit int;
    // 99999999 minutes would overflow it and are held at the same value.
    const std::pair<const char *, int> cases[] = {
        {"15", 900},          {"-3", 0},          {"x", 0},
        {"35791394", 2147483640}, {"99999999", 2147483640}, {"-99999999", 0},
    };
    test::TempSite site;
    for (const auto &[text, seconds] : cases) {
        site.writeIni(std::string("[Commander Prefs]\nEvAutoAck=") + text + "\n");
        EventPrefs prefs;
        LoadEventPrefs(prefs);
        EXPECT_EQ(prefs.GetAutoAckSeconds(), seconds) << text;
    }
}

TEST(EventPrefs, DoubleClickNamesAndCodes) {
    // Names must match in case: "ackclear" falls back to DcNoAction, as does an empty name.
    const std::pair<const char *, int> names[] = {{"NoAction", DcNoAction},       {"AckClear", DcAckClear},
                                                  {"Comment", DcComment},         {"Instructions", DcInstructions},
                                                  {"Graphic", DcGraphic},         {"CardGraphic", DcCardGraphic},
                                                  {"ackclear", DcNoAction},       {"", DcNoAction}};
    for (const auto &[name, code] : names)
        EXPECT_EQ(DoubleClickFromName(name), code) << name;
    EXPECT_STREQ(DoubleClickName(DcCardGraphic), "CardGraphic");
    EXPECT_STREQ(DoubleClickName(999), "NoAction");
}

TEST(EventPrefs, SaveWritesWhatLoadReads) {
    test::TempSite site;
    site.writeIni("[Commander Prefs]\nEvColor High=14745600\nEvBeep=1\nEvDisplay=0 3\nEvDoubleClick=Graphic\n"
                  "EvMinimize=Y\nEvAutoCardGraphic=1\nEvAutoAck=15\n");
    EventPrefs prefs;
    LoadEventPrefs(prefs);
    // 14745600 in the file is 0xE10000, and "EvColor High" belongs to id 392.
    EXPECT_EQ(prefs.GetColor(392), 0xE10000u);
    EXPECT_TRUE(prefs.GetMinimize());
    EXPECT_EQ(prefs.GetAutoAckSeconds(), 900);

    prefs.SetColor(391, 0x0000FF);
    prefs.SetColor(395, 7); // not a priority: ignored
    prefs.SetBeep(4, true);
    // Takes 0 out of the loaded "0 3"; with 4 added next, "3 4" is left to be saved.
    prefs.SetDisplay(0, false);
    prefs.SetDisplay(4, true);
    prefs.SetDoubleClick(DcComment);
    prefs.SetMinimize(false);
    prefs.SetAutoAckSeconds(120);
    SaveEventPrefs(prefs);

    EXPECT_EQ(prefsKey("EvColor Urgent"), "255");
    EXPECT_EQ(prefsKey("EvColor High"), "14745600");
    EXPECT_EQ(prefsKey("EvColor Low"), "0");
    EXPECT_EQ(prefsKey("EvBeep"), "1 4") << "written \" 1 4\"; the reader drops the leading blank";
    EXPECT_EQ(prefsKey("EvDisplay"), "3 4");
    EXPECT_EQ(prefsKey("EvDoubleClick"), "Comment");
    // Switches are saved as digits, although the "Y" in the file was accepted on loading.
    EXPECT_EQ(prefsKey("EvMinimize"), "0");
    EXPECT_EQ(prefsKey("EvAutoCardGraphic"), "1");
    EXPECT_EQ(prefsKey("EvAutoAck"), "2");
    EXPECT_NE(test::readFile(site.ini()).find("EvBeep= 1 4"), std::string::npos);

    // A fresh object, so what it holds after loading can come only from the saved file.
    EventPrefs again;
    LoadEventPrefs(again);
    EXPECT_EQ(beepsOf(again), beepsOf(prefs));
    EXPECT_EQ(displaysOf(again), displaysOf(prefs));
    EXPECT_EQ(again.GetColor(391), 0x0000FFu);
}

// The delay is kept in seconds and written as whole minutes; the setters take dialog texts.
TEST(EventPrefs, AutoAcknowledgeDelayAndTheSettersFromText) {
    test::TempSite site;
    site.writeIni("[Commander Prefs]\nEvAutoAck=2\n");
    EventPrefs prefs;
    LoadEventPrefs(prefs);
    EXPECT_EQ(GetAutoAckDelay(prefs), 120);
    SaveEventPrefs(prefs);
    EXPECT_EQ(prefsKey("EvAutoAck"), "2");
    // 150 / 60 is cut to 2, so the odd 30 seconds are lost on saving and a reload would give 120.
    prefs.SetAutoAckSeconds(150);
    SaveEventPrefs(prefs);
    EXPECT_EQ(prefsKey("EvAutoAck"), "2") << "150 seconds are two whole minutes";

    // The leading number counts and the rest is ignored: "7 min" gives 7 * 60 = 420. Text without
    // a number and negative minutes give 0.
    const std::pair<const char *, int> minutes[] = {{"3", 180}, {"", 0}, {"x", 0}, {"-4", 0}, {"7 min", 420}};
    for (const auto &[text, seconds] : minutes) {
        SetAutoAckMinutes(text, prefs);
        EXPECT_EQ(GetAutoAckDelay(prefs), seconds) << '"' << text << '"';
    }
    // The delay is still 420 from the last case, so 0 shows that a null text clears it and does
    // not leave it alone.
    SetAutoAckMinutes(nullptr, prefs);
    EXPECT_EQ(GetAutoAckDelay(prefs), 0);

    // Only the exact text "1" switches on. "Y", which the ini file may use for EvMinimize, counts
    // as off here, and so does "10".
    const std::pair<const char *, bool> switches[] = {{"1", true}, {"0", false}, {"Y", false}, {"10", false}, {"", false}};
    for (const auto &[text, on] : switches) {
        SetEvMinimizeFromText(text, prefs);
        SetEvAutoCardGraphicFromText(text, prefs);
        EXPECT_EQ(prefs.GetMinimize(), on) << '"' << text << '"';
        EXPECT_EQ(prefs.GetAutoCardGraphic(), on) << '"' << text << '"';
    }
}
