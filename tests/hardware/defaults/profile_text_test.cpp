// Free text in the INI file: line breaks and backslashes escaped on the way in, back on the
// way out; a backslash that starts no escape reads as itself; every text comes back as
// written, blanks and quotes at its ends included.
#include "hardware/defaults/profile_text.h"
#include "platform/ini/ini.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace orvessa;

namespace {

std::string iniText() {
    std::ifstream in(ini::mainIniPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ProfileText, StoredFormsReadAsTheirText) {
    struct Case {
        const char *stored;
        const char *text;
    };
    const Case cases[] = {
        {R"(Gate 1\nrear\\side)", "Gate 1\nrear\\side"},
        {R"(C:\Sites\east)", "C:\\Sites\\east"},
        {R"(ends in \)", "ends in \\"},
        {R"(\\n)", "\\n"},
        {R"(\\\n)", "\\\n"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnescapeProfileText(c.stored), c.text) << c.stored;
    EXPECT_EQ(EscapeProfileText("Gate 1\nrear\\side"), R"(Gate 1\nrear\\side)");
    EXPECT_EQ(EscapeProfileText("two\r\nlines\rand"), R"(two\nlines\nand)") << "each line break one \\n";
}

TEST(ProfileText, EveryTextComesBackAsWritten) {
    test::TempSite site;
    site.writeIni("");
    const std::string texts[] = {
        "Gate 1\nrear\\side", "plain", "", " leading and trailing ", "\"quoted\"", "\"", "a\\nb",
        "\n\nblank lines\n", "ends with a backslash\\", "Zürich Ost", std::string(300, 'x'),
    };
    int n = 0;
    for (const std::string &text : texts) {
        const std::string key = "Text " + std::to_string(++n);
        ASSERT_TRUE(WriteProfileText("Network - Direct Connect", key, text)) << key;
        EXPECT_EQ(ReadProfileText("Network - Direct Connect", key, "missing"), text) << key;
    }
    EXPECT_EQ(iniText().find("blank lines\n"), std::string::npos) << "no raw line break in the file";
    EXPECT_EQ(ReadProfileText("Network - Direct Connect", "Absent", "Description"), "Description");
    EXPECT_EQ(ReadProfileText("Network - Direct Connect", "Text 11", "", 255), std::string(254, 'x'))
        << "cut to the buffer";
    ASSERT_TRUE(WriteProfileText("Network - Direct Connect", "Cut", "ab\xC3\xA9"));
    EXPECT_EQ(ReadProfileText("Network - Direct Connect", "Cut", "", 4), "ab") << "never inside a character";
}
