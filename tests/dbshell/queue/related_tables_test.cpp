// Object paths split and joined, doors found by name or hash number, and the questions about
// networks and COM ports, on table files and on the SQL server.
#include "common/strlist.h"
#include "dbshell/shell/long_name.h"
#include "dbshell/queue/related_tables.h"
#include "tests/dbshell/shell/shell_fixture.h"

using namespace shelltest;

// The result is the position of the last part that is not empty: "N@A@" gives 2, "N@" gives 1,
// "@A" gives 2 although the network is missing. Anything after the second separator belongs to the
// point, so "N@A@P@X" has the point "P@X". LongName() returns the text as it was given, trailing
// separators included.
TEST(TLongNameTest, SplitsAtTheFirstTwoSeparators) {
    struct Case {
        const char *path;
        int parts;
        const char *network, *apm, *point;
    };
    const Case cases[] = {
        {"N@A@P@X", 3, "N", "A", "P@X"}, {"N@A@P", 3, "N", "A", "P"}, {"N@A", 2, "N", "A", ""},
        {"N", 1, "N", "", ""},           {"", 0, "", "", ""},         {"N@A@", 2, "N", "A", ""},
        {"N@", 1, "N", "", ""},          {"@A", 2, "", "A", ""},      {"N@@P", 3, "N", "", "P"},
    };
    TLongName name;
    for (const Case &c : cases) {
        EXPECT_EQ(name.SetLongName(c.path), c.parts) << c.path;
        EXPECT_EQ(name.Network(), c.network) << c.path;
        EXPECT_EQ(name.Apm(), c.apm) << c.path;
        EXPECT_EQ(name.Point(), c.point) << c.path;
        EXPECT_EQ(name.LongName(), c.path) << c.path;
    }
    // A null path counts as an empty one.
    EXPECT_EQ(TLongName(nullptr).LongName(), "");
}

TEST(TLongNameTest, JoinsLeavingOutEmptyParts) {
    struct Case {
        const char *network, *apm, *point, *want;
    };
    // Joining stops at the first empty part after the network, so N, "", P gives just "N". An
    // empty network does not stop it: "", A, P gives "@A@P", which splits back into the same
    // parts. Null counts as empty.
    const Case cases[] = {
        {"N", "A", "P", "N@A@P"}, {"N", "", "P", "N"},   {"N", "A", "", "N@A"},
        {"", "A", "P", "@A@P"},   {"N", nullptr, nullptr, "N"}, {"", "", "", ""},
    };
    TLongName name;
    for (const Case &c : cases) {
        name.SetParts(c.network, c.apm, c.point);
        nstring out;
        EXPECT_STREQ(name.GetLongName(out), c.want) << c.want;
        EXPECT_STREQ(out.Text(), c.want);
        EXPECT_EQ(name.LongName(), c.want);
    }
    name.SetParts("N", "", "P");
    EXPECT_EQ(name.Point(), "") << "the dropped point part is gone from the parts too";

    // A separator may be several characters long. While it is "::", an "@" is an ordinary
    // character, which leaves "A@B" as one part.
    name.SetSeparator("::");
    name.SetParts("N", "A", "P");
    EXPECT_EQ(name.LongName(), "N::A::P");
    EXPECT_EQ(name.SetLongName("N::A@B::P"), 3);
    EXPECT_EQ(name.Apm(), "A@B");
    // The earlier "::" stays in force after this call, which is why "N::A" still splits in two.
    name.SetSeparator("");
    EXPECT_EQ(name.SetLongName("N::A"), 2) << "an empty separator is not taken";
}

namespace {

class RelatedTablesTest : public ShellTablesTest {
protected:
    // The rows are chosen as near misses. "Alarm" has a number but is an Input, not a door;
    // "Empty" is a door without a number, so a search for an empty number has something to match
    // wrongly; South is out of use but shares COM1 with North.
    void SetUp() override {
        ShellTablesTest::SetUp();
        if (IsSkipped())
            return;
        addNetwork("North", "Y", "COM1");
        addNetwork("South", "N", "COM1");
        addNetwork("East", "Y", "COM2");
        addPoint("Front", "North", "Lobby", "Access", "12345");
        addPoint("Alarm", "North", "Lobby", "Input", "22222");
        addPoint("Side", "South", "Dock", "Access", "33333");
        addPoint("Empty", "North", "Lobby", "Access", "");
    }
};

} // namespace

TEST_P(RelatedTablesTest, FindsDoorPathsByNameAndByHashNumber) {
    struct Case {
        const char *key;
        int mode;
        const char *want;
    };
    // Mode 3 looks for the door's name and mode 14 for its hash number; a key of the other sort
    // finds nothing, and neither does mode 5. Only Access points count, and names are compared
    // with their case, so "front" is a miss.
    const Case cases[] = {
        {"Front", 3, "North@Lobby@Front"}, {"12345", 14, "North@Lobby@Front"}, {"33333", 14, "South@Dock@Side"},
        {"Alarm", 3, ""},                  {"22222", 14, ""},                  {"Front", 14, ""},
        {"12345", 3, ""},                  {"Front", 5, ""},                   {"", 14, ""},
        {"front", 3, ""},
    };
    TLongName name;
    for (const Case &c : cases) {
        // Both results start with known contents to tell a miss from a hit: a miss empties the
        // output string but leaves the object's own path alone.
        name.SetLongName("Kept@As@Is");
        nstring out("stale");
        EXPECT_STREQ(name.FindDoorPath(out, c.key, c.mode), c.want) << c.key << " mode " << c.mode;
        EXPECT_STREQ(out.Text(), c.want);
        EXPECT_EQ(name.LongName(), *c.want ? c.want : "Kept@As@Is") << c.key << ": a hit holds the door's path";
    }
}

TEST_P(RelatedTablesTest, NetworkInUseByObjectKind) {
    struct Case {
        const char *name;
        int kind;
        bool want;
    };
    // Kind 1 takes the name as the network, and kinds 6, 8, 9 and 10 take the first part of the
    // path. Kinds 13 to 16 take a hash number and go through the door to its network: 12345 is
    // Front on North, so true; 33333 is Side on South, so false. Numbers without a door, empty
    // networks and the kinds 0, 5 and 11 give false.
    const Case cases[] = {
        {"North", 1, true},          {"South", 1, false},          {"Nowhere", 1, false},
        {"North@Lobby", 6, true},    {"South@Dock", 6, false},     {"North", 6, true},
        {"North@Lobby@Front", 9, true}, {"East@X@Y", 10, true},    {"South@Dock@Side", 8, false},
        {"12345", 13, true},         {"33333", 16, false},         {"99999", 14, false},
        {"22222", 15, false},        {"North@Lobby", 5, false},    {"North", 11, false},
        {"North", 0, false},         {"", 1, false},               {"@Lobby", 6, false},
    };
    RelatedTables related;
    for (const Case &c : cases)
        EXPECT_EQ(related.IsNetworkInUse(c.name, c.kind), c.want) << c.name << " kind " << c.kind;
}

TEST_P(RelatedTablesTest, NetworksInUse) {
    RelatedTables related;
    EXPECT_TRUE(related.IsAnyNetworkInUse());
    StringList list;
    // The list is replaced, not added to, so this entry must be gone afterwards.
    list.Add("Stale");
    related.ListNetworksInUse(list);
    std::vector<std::string> names;
    for (const nstring &n : list)
        names.emplace_back(n.Text());
    // The order of the names is not part of the promise, and the two engines may differ in it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"East", "North"}));

    setInUse("North", "N");
    setInUse("East", "y");
    EXPECT_FALSE(related.IsAnyNetworkInUse()) << "only \"Y\" counts";
    related.ListNetworksInUse(list);
    EXPECT_TRUE(list.IsEmpty());

    // This count ignores whether a network is in use: North and South are both out of use by now
    // and still make two on COM1.
    EXPECT_EQ(related.CountNetworksOnPort("COM1"), 2);
    EXPECT_EQ(related.CountNetworksOnPort("COM2"), 1);
    EXPECT_EQ(related.CountNetworksOnPort("COM3"), 0);
}

// The answer is yes when a port of the asked type exists (1 modem, 2 serial) or when there are
// fewer ports than the limit. With one serial port, a modem fits under the default limit of four
// but not under a limit of one.
TEST_P(RelatedTablesTest, ComPortAvailableWithinTheLimit) {
    RelatedTables related;
    EXPECT_TRUE(related.ComPortAvailable(2)) << "no ports yet";
    addComPort("COM1", "Serial");
    EXPECT_TRUE(related.ComPortAvailable(2)) << "a serial port exists";
    EXPECT_TRUE(related.ComPortAvailable(1)) << "one serial port beside up to four";

    // The same object answers differently after this, so the limit is read from the ini file at
    // each question.
    writeIni("[IOServer]\nMax COM Ports=1\n");
    EXPECT_FALSE(related.ComPortAvailable(1)) << "the one place is taken";
    EXPECT_TRUE(related.ComPortAvailable(2));

    addComPort("COM2", "Serial");
    addComPort("COM3", "Serial");
    writeIni("[IOServer]\nMax COM Ports=2\n");
    // The number of ports can exceed the limit, so the test has to be "fewer than", not "different
    // from".
    EXPECT_FALSE(related.ComPortAvailable(1)) << "three ports over a limit lowered to two";
    addComPort("COM4", "Modem");
    EXPECT_TRUE(related.ComPortAvailable(1)) << "a modem port exists";
}

// Each TEST_P above runs once on table files and once on the SQL server with the same
// expectations, so a change to one engine's queries must keep the answers equal.
INSTANTIATE_TEST_SUITE_P(Engines, RelatedTablesTest, ::testing::Values(Engine::tables, Engine::sql), engineName);

class MaxComPortsTest : public ShellTest {};

TEST_F(MaxComPortsTest, BelowOneOrMissingMeansFour) {
    struct Case {
        const char *ini;
        int want;
    };
    // Leading digits count and the rest is ignored: "12ab" is 12, while "x" has none, gives 0 and
    // so falls back to 4. There is only a lower bound; 6 is taken as it stands.
    const Case cases[] = {
        {"", 4}, {"Max COM Ports=0\n", 4}, {"Max COM Ports=-3\n", 4}, {"Max COM Ports=\n", 4},
        {"Max COM Ports=x\n", 4}, {"Max COM Ports=1\n", 1}, {"Max COM Ports=6\n", 6}, {"Max COM Ports=12ab\n", 12},
    };
    for (const Case &c : cases) {
        writeIni(std::string("[IOServer]\n") + c.ini);
        EXPECT_EQ(GetMaxComPorts(), c.want) << c.ini;
    }
}
