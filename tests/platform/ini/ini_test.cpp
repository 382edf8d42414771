#include "platform/ini/ini.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;
using test::readFile;
using test::writeFile;

namespace {

class IniTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path path = dir / "PRAXON32.INI";
    ini::IniFile file{path};
};

TEST_F(IniTest, ReadsStringsWithoutRegardToCase) {
    writeFile(path, "; site settings\n[Network]\nServerName = HOST1 \nTCPIP=Y\n[SQL]\nServer=\"db 1\"\n"
                    "[network]\nServerName=shadowed\n");
    struct Case { const char *section, *key, *want; };
    const Case cases[] = {
        {"Network", "ServerName", "HOST1"},   // blanks around the value dropped
        {"NETWORK", "servername", "HOST1"},   // names compare without case; first section wins
        {"SQL", "Server", "db 1"},            // one pair of quotes dropped
        {"Network", "Missing", "dflt"},       // missing key gives the default
        {"Nowhere", "ServerName", "dflt"},    // missing section gives the default
    };
    for (const auto &c : cases)
        EXPECT_EQ(file.getString(c.section, c.key, "dflt"), c.want) << c.section << "/" << c.key;
}

TEST_F(IniTest, IntegerReadsTakeTheLeadingNumber) {
    writeFile(path, "[S]\nplus=+1\nminus=-1\nbig=4294967296\nwrap=4294967295\nmixed=42A9\nhex=0x1F\n"
                    "blank=\nword=abc\nspaced=  17 apples\n");
    struct Case { const char *key; int want; };
    const Case cases[] = {
        {"plus", 1}, {"minus", -1}, {"big", 0}, {"wrap", -1}, {"mixed", 42}, {"hex", 31},
        {"blank", 7}, {"word", 0}, {"spaced", 17}, {"missing", 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(file.getInt("S", c.key, 7), c.want) << c.key;
}

TEST_F(IniTest, ValuesAreCutToTheBufferSize) {
    writeFile(path, "[S]\nk=abcdef\nu=a\xc3\xa9z\n");
    EXPECT_EQ(file.getString("S", "k", "", 4), "abc");
    EXPECT_EQ(file.getString("S", "k", "", 1), "");
    EXPECT_EQ(file.getString("S", "k", "", 0), "abcdef");
    EXPECT_EQ(file.getString("S", "u", "", 3), "a") << "never cut inside a UTF-8 character";
}

TEST_F(IniTest, GarbageLinesLongKeysAndNoFinalLineBreak) {
    const std::string longKey(2000, 'K');
    writeFile(path, "garbage without equals\n[broken\n=novalue\n[S]\n" + longKey + "=long\nlast=1");
    EXPECT_EQ(file.getString("S", longKey, ""), "long");
    EXPECT_EQ(file.getString("S", "last", ""), "1");
    ASSERT_TRUE(file.writeString("S", "added", std::string("2")));
    EXPECT_EQ(readFile(path), "garbage without equals\n[broken\n=novalue\n[S]\n" + longKey + "=long\nlast=1\nadded=2");
}

TEST_F(IniTest, WritesKeepEveryOtherLine) {
    const std::string original = "; comment\r\n[A]\r\nx=1\r\n; inner\r\ny=2\r\n\r\n[B]\r\nz=3\r\n";
    writeFile(path, original);
    ASSERT_TRUE(file.writeString("a", "X", std::string("10")));  // replaces in place, keeps the line ending
    ASSERT_TRUE(file.writeString("A", "new", std::string("n")));  // added after the section's last key
    ASSERT_TRUE(file.writeString("C", "k", std::string("v")));    // new section at the end
    EXPECT_EQ(readFile(path),
              "; comment\r\n[A]\r\nX=10\r\n; inner\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nk=v\r\n");
}

TEST_F(IniTest, NoValueDeletesKeyAndSection) {
    writeFile(path, "[A]\nx=1\ny=2\n[B]\nz=3\n");
    ASSERT_TRUE(file.deleteKey("A", "x"));
    ASSERT_TRUE(file.deleteKey("A", "absent"));
    EXPECT_EQ(readFile(path), "[A]\ny=2\n[B]\nz=3\n");
    ASSERT_TRUE(file.deleteSection("a"));
    EXPECT_EQ(readFile(path), "[B]\nz=3\n");
    EXPECT_EQ(file.sectionNames(), std::vector<std::string>{"B"});
    EXPECT_EQ(file.keyNames("B"), std::vector<std::string>{"z"});
}

TEST_F(IniTest, ReadOnlyFileRefusesWriteAndStaysIntact) {
    writeFile(path, "[A]\nx=1\n");
    chmod(path.c_str(), 0444);
    EXPECT_FALSE(file.writeString("A", "x", std::string("2")));
    EXPECT_EQ(readFile(path), "[A]\nx=1\n");
}

TEST_F(IniTest, LineBreaksInNamesOrValuesAreRefused) {
    EXPECT_FALSE(file.writeString("A", "x", std::string("1\n[Evil]\ny=2")));
    EXPECT_FALSE(file.writeString("A", "x=y", std::string("1")));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A name that would be written as a line reading back as a header, a comment or another key is
// refused, like a line break; names that read back as themselves are written.
TEST_F(IniTest, NamesThatWouldNotReadBackAreRefused) {
    writeFile(path, "[A]\nx=1\n");
    struct Case { const char *why, *section, *key; bool written; };
    const Case cases[] = {
        {"key starting with [", "A", "[Evil]", false},
        {"key starting with [ after blanks", "A", "  [Evil", false},
        {"key holding =", "A", "a=b", false},
        {"key ending with =", "A", "a=", false},
        {"key starting with ;", "A", ";note", false},
        {"key starting with ; after a tab", "A", "\t;note", false},
        {"key with a carriage return", "A", "a\rb", false},
        {"blank key", "A", "  ", false},
        {"section holding ]", "A]x", "k", false},
        {"section ending the header early", "B]\n[C", "k", false},
        {"section with a line break", "B\nk=v", "k", false},
        {"blank section", " ", "k", false},
        {"key holding [ later", "A", "a[1]", true},
        {"key holding ; later", "A", "a;b", true},
        {"section holding [", "B[1", "k", true},
        {"section holding ; and =", "B;=", "k", true},
    };
    for (const auto &c : cases) {
        const std::string before = readFile(path);
        EXPECT_EQ(file.writeString(c.section, c.key, std::string("v")), c.written) << c.why;
        if (c.written) {
            EXPECT_EQ(file.getString(c.section, c.key, "missing"), "v") << c.why << ": reads back";
        } else {
            EXPECT_EQ(readFile(path), before) << c.why << ": file unchanged";
        }
    }
    EXPECT_EQ(file.getString("A", "x", ""), "1");
    EXPECT_EQ(file.sectionNames(), (std::vector<std::string>{"A", "B[1", "B;="}));
}

TEST_F(IniTest, MissingFileReadsDefaultsAndIsCreatedOnWrite) {
    EXPECT_EQ(file.getInt("A", "x", 5), 5);
    ASSERT_TRUE(file.writeString("A", "x", std::string("1")));
    EXPECT_EQ(readFile(path), "[A]\nx=1\n");
}

TEST_F(IniTest, ConcurrentWritersLoseNothing) {
    writeFile(path, "[A]\n");
    constexpr int writers = 4, each = 25;
    for (int w = 0; w < writers; ++w) {
        if (fork() == 0) {
            ini::IniFile f(path);
            for (int i = 0; i < each; ++i)
                f.writeString("A", "w" + std::to_string(w) + "_" + std::to_string(i), std::string("1"));
            _exit(0);
        }
    }
    for (int w = 0; w < writers; ++w)
        wait(nullptr);
    EXPECT_EQ(file.keyNames("A").size(), static_cast<std::size_t>(writers * each));
}

TEST(IniFlags, FlagsBeginWithYOrOne) {
    for (const char *on : {"Y", "yes", "1", "10"})
        EXPECT_TRUE(ini::isFlagOn(on)) << on;
    for (const char *off : {"", "N", "0", " Y", "true"})
        EXPECT_FALSE(ini::isFlagOn(off)) << off;
}

TEST(IniMain, MainFileComesFromEnvironmentOrSite) {
    test::TempSite site;
    EXPECT_EQ(ini::mainIniPath(), site.ini());
    site.writeIni("[Network]\nTCPIP=yes\n");
    EXPECT_TRUE(ini::profileFlag("network", "tcpip"));
    unsetenv("ORVESSA_INI");
    EXPECT_EQ(ini::mainIniPath(), site.root() / "PRAXON32.INI");
}

} // namespace
