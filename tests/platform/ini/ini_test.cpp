#include "platform/ini/ini.h"
#include "tests/support/temp_site.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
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

// Found by fuzz_ini: a name written with blanks round it was read without them, so the write
// did not read back and a second write added a second section.
TEST_F(IniTest, NamesAreAskedForWithoutTheBlanksRoundThem) {
    writeFile(path, "[IPC]\nPipe Port=4100\n");
    EXPECT_EQ(file.getString(" IPC ", " Pipe Port\t", "dflt"), "4100");
    ASSERT_TRUE(file.writeString(" on ", " Commander Prefs", std::string("1")));
    EXPECT_EQ(file.getString(" on ", " Commander Prefs", "dflt"), "1");
    EXPECT_EQ(file.getString("on", "Commander Prefs", "dflt"), "1");
    ASSERT_TRUE(file.writeString(" on ", "Commander Prefs ", std::string("2")));
    EXPECT_EQ(file.sectionNames(), (std::vector<std::string>{"IPC", "on"}));
    EXPECT_EQ(file.keyNames("on"), std::vector<std::string>{"Commander Prefs"});
    EXPECT_EQ(file.getString("on", "Commander Prefs", "dflt"), "2");
}

// Found by fuzz_ini: a key written twice in its section came back when the first was deleted.
TEST_F(IniTest, ADeletedKeyIsGoneWhateverItsRepeats) {
    writeFile(path, "[A]\nx=1\n; note\nX=2\ny=3\nx = 4\n[B]\nx=5\n");
    EXPECT_EQ(file.getString("A", "x", "dflt"), "1");
    ASSERT_TRUE(file.deleteKey("a", "X"));
    EXPECT_EQ(file.getString("A", "x", "dflt"), "dflt");
    EXPECT_EQ(readFile(path), "[A]\n; note\ny=3\n[B]\nx=5\n") << "every other line stays";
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

// The bytes this process has read from files so far (the kernel's count).
long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    return -1;
}

// "[A]\nx=<value>\n" and comment lines up to exactly size bytes.
std::string iniOfSize(std::size_t size, const std::string &value = "1") {
    std::string text = "[A]\nx=" + value + "\n";
    while (text.size() < size) {
        const std::size_t line = std::min<std::size_t>(size - text.size(), 80);
        text += ";" + std::string(line > 1 ? line - 2 : 0, 'c') + (line > 1 ? "\n" : "");
    }
    text.resize(size, ';');
    return text;
}

// A file over the limit is neither read nor written, and said once, not at every lookup (and
// again once it was read whole meanwhile).
TEST_F(IniTest, AFileOverTheSizeLimitIsRefusedAndSaidOnce) {
    const struct {
        const char *name;
        std::size_t size;
        bool refused;
    } cases[] = {
        {"one byte over", ini::kMaxFileSize + 1, true},
        {"at the limit", ini::kMaxFileSize, false},
        {"ten times over", ini::kMaxFileSize * 10, true},
    };
    for (const auto &c : cases) {
        const std::string text = iniOfSize(c.size);
        writeFile(path, text);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(file.getString("A", "x", "dflt"), c.refused ? "dflt" : "1") << c.name;
            EXPECT_EQ(file.getInt("A", "x", 7), c.refused ? 7 : 1) << c.name;
            EXPECT_EQ(file.hasKey("A", "x"), !c.refused) << c.name;
        }
        EXPECT_EQ(file.writeString("A", "y", std::string("2")), !c.refused) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string message = path.string() + " is larger than 4096 KiB: its settings are not read";
        std::size_t times = 0;
        for (auto at = said.find(message); at != std::string::npos; at = said.find(message, at + 1))
            ++times;
        EXPECT_EQ(times, c.refused ? 1u : 0u) << c.name << ": " << said.substr(0, 500);
        if (c.refused) {
            EXPECT_EQ(std::filesystem::file_size(path), c.size) << c.name << ": a refused file is not written";
        }
    }
}

// A file with no end (a device) is read no further than the limit, and only once.
TEST(IniDevices, AnEndlessFileIsReadNoFurtherThanTheLimit) {
    ini::IniFile zeros("/dev/zero");
    testing::internal::CaptureStderr();
    const long long before = bytesRead();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(zeros.getString("A", "x", "dflt"), "dflt");
    const long long read = bytesRead() - before;
    EXPECT_FALSE(zeros.writeString("A", "x", std::string("1")));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_LE(read, static_cast<long long>(ini::kMaxFileSize) + 65536) << "bytes read for 50 lookups";
    EXPECT_NE(said.find("/dev/zero is larger than 4096 KiB"), std::string::npos) << said;
}

// A file not changed since it was read is not read again at every lookup; one changed less
// than a moment before it was read is, so a change that kept its size and times is not missed.
TEST_F(IniTest, AnUnchangedFileIsNotReadAgain) {
    writeFile(path, iniOfSize(1 << 20));
    std::this_thread::sleep_for(ini::kUntrustedAfterChange + std::chrono::milliseconds(200));
    EXPECT_EQ(file.getString("A", "x", ""), "1");
    const long long before = bytesRead();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(file.getString("A", "x", ""), "1");
        EXPECT_EQ(ini::IniFile(path).getInt("A", "x", 0), 1); // another object on the same file
    }
    EXPECT_LT(bytesRead() - before, 1 << 20) << "bytes read for 200 lookups of a file of 1 MiB";
}

// Every write is seen at the next lookup, whoever makes it and however it keeps the file's
// size, place and times: on files read long after their last change (by their size and
// times) and right after it (two writes of equal size within one second).
TEST_F(IniTest, EveryWriteIsSeenAtTheNextLookup) {
    auto writeInPlace = [](const std::filesystem::path &at, const std::string &text) {
        std::fstream f(at, std::ios::in | std::ios::out | std::ios::binary); // no truncation: same size, same inode
        f << text;
    };
    auto mtimeOf = [](const std::filesystem::path &at) {
        struct stat st {};
        stat(at.c_str(), &st);
        return st.st_mtim;
    };
    const struct {
        const char *name;
        std::function<void(const std::filesystem::path &, const std::string &value)> write;
    } writers[] = {
        {"this program's write", [](const auto &at, const auto &value) { ini::IniFile(at).writeString("A", "x", value); }},
        {"another program's write",
         [](const auto &at, const auto &value) {
             if (const pid_t child = fork(); child == 0) {
                 ini::IniFile(at).writeString("A", "x", value);
                 _exit(0);
             } else {
                 waitpid(child, nullptr, 0);
             }
         }},
        {"a rewrite in place", [&](const auto &at, const auto &value) { writeInPlace(at, "[A]\nx=" + value + "\n"); }},
        {"a rewrite in place that keeps the time",
         [&](const auto &at, const auto &value) {
             const timespec times[2] = {{0, UTIME_OMIT}, mtimeOf(at)};
             writeInPlace(at, "[A]\nx=" + value + "\n");
             utimensat(AT_FDCWD, at.c_str(), times, 0);
         }},
        {"a file renamed over it with the same time",
         [&](const auto &at, const auto &value) {
             const auto other = at.string() + ".new";
             writeFile(other, "[A]\nx=" + value + "\n");
             const timespec times[2] = {{0, UTIME_OMIT}, mtimeOf(at)};
             utimensat(AT_FDCWD, other.c_str(), times, 0);
             std::filesystem::rename(other, at);
         }},
    };
    std::vector<std::filesystem::path> files;
    for (const auto &w : writers) {
        files.push_back(dir / (std::string(w.name) + ".ini"));
        writeFile(files.back(), "[A]\nx=0\n");
    }
    std::this_thread::sleep_for(ini::kUntrustedAfterChange + std::chrono::milliseconds(200));
    for (std::size_t i = 0; i < files.size(); ++i) {
        ini::IniFile f(files[i]);
        EXPECT_EQ(f.getString("A", "x", ""), "0") << writers[i].name;
        for (const char *value : {"1", "2", "3"}) {
            writers[i].write(files[i], value);
            EXPECT_EQ(f.getString("A", "x", ""), value) << writers[i].name;
        }
    }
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
