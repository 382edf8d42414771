#include "common/strlist.h"
#include "platform/dbengine/wildcard.h"
#include "px_fixture.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace pxtest;

namespace {

std::string texts(StringList &list) {
    std::string all;
    for (list.Restart(); list.HasCurrent();)
        all += std::string(list.Next().Text()) + " ";
    return all;
}

// The readings 1-5 with their notes: a number key beside a text.
void FillReadings(pxClass &readings) {
    readings.SetField(0, kReadingId + 1, 'N', 8);
    readings.SetField(1, kReadingId + 2, 'A', 10);
    ASSERT_TRUE(readings.Create());
    for (auto [value, note] : {std::pair{1.0, "Alarm"}, {2.0, "Alert"}, {3.0, "Ack"}, {4.0, "Alarm"}, {5.0, "bell"}}) {
        pxReadingRecord reading(value, note);
        ASSERT_TRUE(readings.Insert(reading));
    }
}

} // namespace

// A fixture with the table "door" made.
template <class Base>
class WithDoorTable : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (!this->IsSkipped()) {
            ASSERT_TRUE(door.Create());
        }
    }
    pxDoor door; // made after the base has registered the strings and made the manager
};
using QueryLayerTest = WithDoorTable<TableLayerTest>;
using EngineQueryTest = WithDoorTable<EngineTableTest>;
PX_ON_BOTH_ENGINES(QueryLayerTest);

TEST_P(QueryLayerTest, FindWhereAndSelectWithoutConditions) {
    fill(door, {{"Gate", "B", 1, 0, "I"}, {"Dock", "A", 2, 0, "A"}, {"Hall", "A", 2, 0, ""}});
    pxDoorRecord row;
    EXPECT_FALSE(door.FindWhere(row, {})); // no conditions: no row, table untouched
    ASSERT_TRUE(door.FindWhere(row, {{1, "A"}, {2, "2"}}));
    EXPECT_EQ(row.Key(), "Dock/A"); // the first in key order
    EXPECT_FALSE(door.FindWhere(row, {{0, "Dock"}, {0, "Gate"}}));
    EXPECT_FALSE(door.FindWhere(row, {{0, "x\" | Check"}}));
    ASSERT_TRUE(door.FindWhere(row, {{4, ""}})); // blank Flags
    EXPECT_EQ(row.Key(), "Hall/A");
    EXPECT_EQ(keys(door), "Dock/A Gate/B Hall/A ");
    EXPECT_FALSE(door.IsOpen());
}

// Twelve matching rows: the first from SelectWhere, then blocks of 5, 5 and 1 read ahead.
// A row deleted after its block was read still comes from the block; a row deleted before
// its block is read does not.
TEST_F(EngineQueryTest, TwelveMatchingRowsComeFromBlocksOfFive) {
    for (int i = 1; i <= 14; ++i) {
        pxDoorRecord row(("Row" + std::to_string(100 + i)).c_str(), i % 7 == 0 ? "X" : "A");
        ASSERT_TRUE(door.Insert(row));
    }
    pxDoor other;
    auto remove = [&](int n) {
        pxDoorRecord gone(("Row" + std::to_string(100 + n)).c_str(), "A");
        ASSERT_TRUE(other.Delete(gone)) << n;
    };
    // Rows 7 and 14 do not match: the matches are 1-6 and 8-13.
    pxDoorRecord row;
    std::vector<std::string> seen;
    ASSERT_TRUE(door.SelectWhere(row, {{1, "A"}}));
    seen.push_back(row.Name);
    ASSERT_TRUE(door.SelectNext(row, {{1, "A"}})); // block 2-6 read
    seen.push_back(row.Name);
    remove(5);                                     // already in the block
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(door.SelectNext(row, {{1, "A"}}));
        seen.push_back(row.Name);
    }
    ASSERT_TRUE(door.SelectNext(row, {{1, "A"}})); // block 8-12 read
    seen.push_back(row.Name);
    remove(12);                                    // in the block
    remove(13);                                    // in the next block, not yet read
    while (door.SelectNext(row, {{1, "A"}}))
        seen.push_back(row.Name);
    door.SelectEnd();
    std::string all;
    for (const auto &name : seen)
        all += std::to_string(std::stoi(name.substr(3)) - 100) + " ";
    EXPECT_EQ(all, "1 2 3 4 5 6 8 9 10 11 12 ");
    EXPECT_FALSE(door.IsOpen());
}

TEST_P(QueryLayerTest, SelectEndStopsAnIterationEarly) {
    fill(door, {{"A1", "A"}, {"A2", "A"}, {"A3", "A"}});
    pxDoorRecord row;
    ASSERT_TRUE(door.SelectWhere(row, {{1, "A"}}));
    EXPECT_TRUE(door.SelectEnd());
    EXPECT_FALSE(door.IsOpen());
    EXPECT_TRUE(door.SelectEnd()); // again: nothing left to end
    ASSERT_TRUE(door.FindWhere(row, {{0, "A3"}}));
    // An iteration that finds nothing leaves the table closed.
    EXPECT_FALSE(door.SelectWhere(row, {{1, "Z"}}));
    EXPECT_FALSE(door.IsOpen());
    // A kept-open table stays open through an iteration and its end (a table on the SQL
    // server has no file to hold open).
    ASSERT_TRUE(door.OpenAndLock());
    ASSERT_TRUE(door.SelectWhere(row, {{1, "A"}}));
    ASSERT_TRUE(door.SelectNext(row, {{1, "A"}}));
    door.SelectEnd();
    EXPECT_EQ(door.IsOpen(), !sql());
    pxDoorRecord extra("A4", "A");
    EXPECT_TRUE(door.Insert(extra)); // its own cursor is back and writable
    door.UnlockAndClose();
    EXPECT_EQ(keys(door), "A1/A A2/A A3/A A4/A ");
}

TEST_P(QueryLayerTest, FieldValueLists) {
    fill(door, {{"Gate", "B", 12.75}, {"Dock", "A", 3}, {"Hall", ""}, {"Attic", "", 1}});
    StringList names;
    EXPECT_TRUE(door.GetFieldValues(names, 0));
    EXPECT_EQ(texts(names), "Attic Dock Gate Hall ");
    StringList counts;
    door.GetFieldValues(counts, 2);
    EXPECT_EQ(texts(counts), "1 3 12.75 0 ");

    StringList zoneA;
    EXPECT_TRUE(door.FieldListWhere(zoneA, 0, 1, "A"));
    EXPECT_EQ(texts(zoneA), "Dock ");
    // Mended: an empty condition text selects blank values and still reads the asked field.
    StringList blankZone;
    EXPECT_TRUE(door.GetFieldValuesWhere(blankZone, 0, {{1, ""}}));
    EXPECT_EQ(texts(blankZone), "Attic Hall ");
    StringList none;
    EXPECT_FALSE(door.GetFieldValuesWhere(none, 0, {{1, "Q"}}));
    EXPECT_FALSE(door.GetFieldValuesWhere(none, 0, {{2, "three"}})); // no number: no row
    // Without conditions: nothing on the table engine, every row on the SQL server.
    EXPECT_EQ(door.GetFieldValuesWhere(none, 0, {}), sql());
    EXPECT_EQ(texts(none), sql() ? "Attic Dock Gate Hall " : "");
    // A list that held entries answers true on the table engine; the SQL server answers
    // whether a value was added.
    EXPECT_EQ(door.GetFieldValuesWhere(zoneA, 0, {{1, "Q"}}), !sql());

    pxTestCard empty;
    ASSERT_TRUE(empty.Create());
    StringList nothing;
    EXPECT_FALSE(empty.GetFieldValues(nothing, 0));
    EXPECT_TRUE(nothing.IsEmpty());
}

// Several fields of each matching row in one pass, in key order, as each field alone reads.
TEST_P(QueryLayerTest, FieldRowsComeInKeyOrderWithTheirFieldsTogether) {
    fill(door, {{"Gate", "B", 1, 0, "I"}, {"Dock", "A", 3, 0, "A"}, {"Hall", "A", 12.75, 0, ""}, {"Attic", "A", 0, 0, ""}});
    std::string seen;
    EXPECT_TRUE(door.GetFieldRowsWhere({2, 0}, {{1, "A"}}, [&](const std::vector<std::string> &row) {
        ASSERT_EQ(row.size(), 2u);
        seen += row[1] + "=" + row[0] + " ";
    }));
    EXPECT_EQ(seen, "Attic=0 Dock=3 Hall=12.75 ");
    seen.clear();
    EXPECT_FALSE(door.GetFieldRowsWhere({0}, {{1, "Q"}}, [&](const std::vector<std::string> &) { seen += "?"; }));
    EXPECT_FALSE(door.GetFieldRowsWhere({0, 9}, {{1, "A"}}, [&](const std::vector<std::string> &) { seen += "?"; }))
        << "a field the table lacks";
    EXPECT_EQ(seen, "");
    EXPECT_FALSE(door.IsOpen());
}

// No condition at all is refused alike on both engines, and said so: every caller names the
// rows it wants, and an empty list is a caller's slip, not a wish for the whole table.
TEST_P(QueryLayerTest, FieldRowsWithoutConditionsAreRefusedAndSaidSo) {
    fill(door, {{"Gate", "B", 1, 0, "I"}, {"Dock", "A", 3, 0, "A"}});
    std::string seen;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(door.GetFieldRowsWhere({0}, {}, [&](const std::vector<std::string> &) { seen += "?"; }));
    pxFieldTexts texts;
    EXPECT_FALSE(door.ReadFieldTextsWhere({0, 1}, {}, texts));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen, "");
    EXPECT_EQ(texts.Rows(), 0u);
    for (const char *operation : {"GetFieldRowsWhere", "ReadFieldTextsWhere"})
        EXPECT_NE(said.find(std::string("pxclass: ") + operation + " on door refused: no condition was given"),
                  std::string::npos)
            << said;
    EXPECT_FALSE(door.IsOpen());
}

// Read into one buffer, the same rows and texts in the same order as handed on row by row: key
// fields, number fields, blank texts, one row, no row, a field the table lacks, no conditions;
// the buffer emptied of an earlier read.
TEST_P(QueryLayerTest, FieldTextsInOneBufferAreTheFieldRowsRowByRow) {
    fill(door, {{"Gate", "B", 1, 0, "I"}, {"Dock", "A", 3, 0, "A"}, {"Hall", "A", 12.75, 0, ""},
                {"Attic", "A", 0, 0, ""}, {"Yard", "C", 7, 0, "I"}});
    const struct {
        const char *name;
        std::vector<int> fields;
        pxConditions where;
    } cases[] = {
        {"two fields, one of them the key", {2, 0}, {{1, "A"}}},
        {"every field", {0, 1, 2, 3, 4}, {{2, "0", true}}},
        {"blank texts", {4, 0}, {{4, ""}}},
        {"one field of one row", {4}, {{1, "C"}}},
        {"no row", {0}, {{1, "Q"}}},
        {"a field the table lacks", {0, 9}, {{1, "A"}}},
        {"no conditions", {0}, {}},
    };
    pxFieldTexts texts;
    texts.chars = "left from before";
    texts.ends = {3, 16};
    for (const auto &c : cases) {
        std::vector<std::vector<std::string>> rows;
        const bool handed = door.GetFieldRowsWhere(c.fields, c.where,
                                                   [&rows](const std::vector<std::string> &row) { rows.push_back(row); });
        EXPECT_EQ(door.ReadFieldTextsWhere(c.fields, c.where, texts), handed) << c.name;
        EXPECT_EQ(texts.fields, c.fields.size()) << c.name;
        std::vector<std::vector<std::string>> read(texts.Rows());
        for (std::size_t r = 0; r < texts.Rows(); ++r)
            for (std::size_t f = 0; f < texts.fields; ++f)
                read[r].emplace_back(texts.Text(r, f));
        EXPECT_EQ(read, rows) << c.name;
        EXPECT_EQ(texts.ends.size(), rows.size() * c.fields.size()) << c.name;
        EXPECT_FALSE(door.IsOpen()) << c.name;
    }
}

// Mended: the first row flagged "A" or "D", as the SQL path answers, not simply the first row.
TEST_P(QueryLayerTest, FindFirstFlaggedSkipsRowsThatAreDone) {
    fill(door, {{"C1", "A", 0, 0, "I"}, {"C2", "A", 0, 0, "I"}, {"C3", "A", 0, 0, "D"}, {"C4", "A", 0, 0, "A"}});
    pxDoorRecord row;
    ASSERT_TRUE(door.FindFirstFlagged(row));
    EXPECT_EQ(row.Key(), "C3/A");
    pxDoorRecord done("C3", "A", 0, 0, "I");
    ASSERT_TRUE(door.Update(done));
    ASSERT_TRUE(door.FindFirstFlagged(row));
    EXPECT_EQ(row.Key(), "C4/A");
    done = pxDoorRecord("C4", "A", 0, 0, "I");
    ASSERT_TRUE(door.Update(done));
    EXPECT_FALSE(door.FindFirstFlagged(row));
}

TEST_P(QueryLayerTest, ChangeFieldValueRewritesOneFieldEverywhere) {
    fill(door, {{"Dock", "A"}, {"Gate", "A"}, {"Hall", "B"}, {"Q\"x'", "A"}});
    EXPECT_TRUE(door.ChangeFieldValue(1, "A", "C\"'"));
    EXPECT_EQ(keys(door), "Dock/C\"' Gate/C\"' Hall/B Q\"x'/C\"' ");
    EXPECT_TRUE(door.ChangeFieldValue(0, "Q\"x'", "Quay"));
    EXPECT_EQ(keys(door), "Dock/C\"' Gate/C\"' Hall/B Quay/C\"' ");
    // Two rows cannot become one: the engine refuses and nothing changes.
    EXPECT_FALSE(door.ChangeFieldValue(0, "Gate", "Dock"));
    EXPECT_EQ(keys(door), "Dock/C\"' Gate/C\"' Hall/B Quay/C\"' ");
}

// One process inserts 1,000 rows through the table layer (open and close per row) while this
// one iterates with a condition: no error, rows whole and in order, none lost.
TEST_P(QueryLayerTest, InsertsFromAnotherProcessWhileIterating) {
    constexpr int kRows = 1000;
    orvessa::dbengine::shutdown();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ownSqlLinksInChild();
        int failures = 0;
        pxDoor writer;
        for (int i = 0; i < kRows; ++i) {
            const int n = (i * 7919) % kRows;
            pxDoorRecord row(("K" + std::to_string(10000 + n)).c_str(), n % 2 ? "B" : "A", n, n % 300, "F");
            failures += !writer.Insert(row);
        }
        _exit(failures == 0 ? 0 : 1);
    }
    int status = 0, seen = 0, walks = 0;
    for (bool childDone = false; !childDone; ++walks) {
        childDone = waitpid(child, &status, WNOHANG) == child;
        std::string previous;
        seen = 0;
        pxDoorRecord row;
        for (bool found = door.SelectWhere(row, {{4, "F"}}); found; found = door.SelectNext(row, {{4, "F"}})) {
            const int n = std::stoi(std::string(row.Name).substr(1)) - 10000;
            ASSERT_GT(std::string(row.Name), previous);
            ASSERT_EQ(row.Count, n);
            ASSERT_EQ(row.Level, n % 300);
            ASSERT_STREQ(row.Zone, n % 2 ? "B" : "A");
            previous = row.Name;
            ++seen;
        }
        door.SelectEnd();
        const auto last = door.LastResult(); // the end of the rows, or an empty table
        EXPECT_TRUE(last == 0x2202 || last == 0) << "walk " << walks << " ended on " << last;
        if (sql()) {
            ASSERT_FALSE(pxSqlConnections().busy[0]) << "walk " << walks;
        }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(seen, kRows);
    EXPECT_EQ(door.RecordCount(), kRows);
}

// Texts compare without trailing blanks on both engines: a condition value with blanks
// after it, a stored value with blanks after it (the table engine keeps them), and a value
// changed everywhere.
TEST_P(QueryLayerTest, TrailingBlanksDoNotCountInConditions) {
    pxTestCard cards;
    ASSERT_TRUE(cards.Create());
    for (auto [number, holder] : {std::pair{"1", "Ann "}, {"2", "Ann"}, {"3", "Anne"}, {"4", "Ann  x"}, {"5", ""}}) {
        pxTestCardRecord row(number, holder);
        ASSERT_TRUE(cards.Insert(row));
    }
    const struct {
        const char *value, *numbers;
    } cases[] = {{"Ann", "1 2 "}, {"Ann ", "1 2 "}, {"Ann   ", "1 2 "}, {"Ann  x", "4 "}, {" ", "5 "}, {"", "5 "}};
    for (const auto &c : cases) {
        StringList found;
        cards.GetFieldValuesWhere(found, 0, {{1, c.value}});
        EXPECT_EQ(texts(found), c.numbers) << "\"" << c.value << "\"";
    }
    EXPECT_TRUE(cards.ChangeFieldValue(1, "Ann  ", "Bo"));
    StringList bo;
    cards.GetFieldValuesWhere(bo, 0, {{1, "Bo"}});
    EXPECT_EQ(texts(bo), "1 2 ");
}

// The bulk read gives the rows SelectWhere and SelectNext give, in the same order, on both
// engines: every row, equal and differing conditions (a blank one too), and a stop.
TEST_P(QueryLayerTest, ReadRowsWhereGivesTheRowsOfTheIteration) {
    fill(door, {{"Gate", "B", 1, 3, "I"}, {"Dock", "A", 2, -4, "A"}, {"Hall", "A", 2.5, 0, ""},
                {"Hall", "C", 7, 1, "A"}, {"Yard", "A", 1e15, 2, " "}});
    const struct {
        const char *name;
        pxConditions conditions;
        const char *rows;
    } cases[] = {
        {"every row", {}, "Dock/A:2:-4:A Gate/B:1:3:I Hall/A:2.5:0: Hall/C:7:1:A Yard/A:1e+15:2: "},
        {"equal", {{1, "A"}}, "Dock/A:2:-4:A Hall/A:2.5:0: Yard/A:1e+15:2: "},
        {"differs", {{4, "A", true}}, "Gate/B:1:3:I Hall/A:2.5:0: Yard/A:1e+15:2: "},
        {"not blank", {{4, "", true}}, "Dock/A:2:-4:A Gate/B:1:3:I Hall/C:7:1:A "},
        {"blank", {{4, ""}}, "Hall/A:2.5:0: Yard/A:1e+15:2: "},
        {"differs and equal", {{1, "A"}, {0, "Hall", true}}, "Dock/A:2:-4:A Yard/A:1e+15:2: "},
        {"number differs", {{2, "2", true}, {4, "A"}}, "Hall/C:7:1:A "},
        {"number differs from a word", {{2, "many", true}, {1, "C"}}, "Hall/C:7:1:A "},
        {"contradictory", {{0, "Gate"}, {0, "Dock"}}, ""},
    };
    auto text = [](const pxDoorRecord &row) {
        std::ostringstream out;
        // A blank of one space: the table engine keeps it, the SQL server does not.
        out << row.Key() << ":" << row.Count << ":" << row.Level << ":" << (row.Flags[0] == ' ' ? "" : row.Flags) << " ";
        return out.str();
    };
    for (const auto &c : cases) {
        std::string bulk, iterated;
        pxDoorRecord row;
        EXPECT_TRUE(door.ReadRowsWhere(row, c.conditions, [&] {
            bulk += text(row);
            return true;
        })) << c.name;
        EXPECT_EQ(bulk, c.rows) << c.name;
        if (!c.conditions.empty() && std::string(c.name) != "contradictory") {
            for (bool found = door.SelectWhere(row, c.conditions); found; found = door.SelectNext(row, c.conditions))
                iterated += text(row);
            door.SelectEnd();
            EXPECT_EQ(iterated, c.rows) << c.name << " (SelectWhere)";
        }
        EXPECT_FALSE(door.IsOpen()) << c.name;
    }
    // A stop ends the walk there; the row holds the row it stopped on.
    int taken = 0;
    pxDoorRecord row;
    EXPECT_TRUE(door.ReadRowsWhere(row, {}, [&] { return ++taken < 2; }));
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(row.Key(), "Gate/B");
    EXPECT_FALSE(door.ReadRowsWhere(row, {{9, "x"}}, [] { return true; })); // no such field
    // A row read by the walk is held to what was read, as one from SelectWhere.
    pxDoorRecord read;
    ASSERT_TRUE(door.ReadRowsWhere(read, {{0, "Dock"}}, [] { return true; }));
    pxDoorRecord changed("Dock", "A", 9);
    pxDoor other;
    ASSERT_TRUE(other.Update(changed));
    read.Count = 3;
    EXPECT_FALSE(door.Update(read));
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kRecordChanged);
    // Conditions that differ go into a query, never into a change of values.
    EXPECT_FALSE(door.ChangeFieldValueWhere(4, "A", "B", {{1, "A", true}}));
    EXPECT_EQ(keys(door), "Dock/A Gate/B Hall/A Hall/C Yard/A ");
}

// A long walk, as a list's fill, gives every row once and in order across its blocks, alone or
// through a condition or a key range; through a condition it comes on the caller's own thread,
// no thread started for it (a list pumping its messages between rows would wait for each one's
// start and hand-over); a stop in a later block ends it there.
TEST_P(QueryLayerTest, ALongBulkReadThroughAConditionComesOnTheCallersOwnThread) {
    constexpr int kRows = 3000;
    ASSERT_TRUE(door.BeginChanges());
    for (int i = 0; i < kRows; ++i) {
        pxDoorRecord row(("K" + std::to_string(10000 + i)).c_str(), i % 3 ? "A" : "B", i, i % 300);
        ASSERT_TRUE(door.Insert(row));
    }
    ASSERT_TRUE(door.EndChanges());
    pxClass readings(kReadingId, 2, 1);
    readings.SetField(0, kReadingId + 1, 'N', 8);
    readings.SetField(1, kReadingId + 2, 'A', 10);
    ASSERT_TRUE(readings.Create());
    ASSERT_TRUE(readings.BeginChanges());
    for (int i = 0; i < kRows; ++i) {
        pxReadingRecord row(i, i % 3 ? "A" : "B");
        ASSERT_TRUE(readings.Insert(row));
    }
    ASSERT_TRUE(readings.EndChanges());
    const auto threads = [] {
        const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
        return std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks));
    };
    const auto before = threads();
    const struct {
        const char *name;
        pxConditions conditions;
        double low, high; // a key range of the readings when low <= high
        int first, step, rows;
    } cases[] = {
        {"every row", {}, 1, 0, 0, 1, kRows},
        {"a condition", {{1, "A"}}, 1, 0, 1, 0, kRows * 2 / 3},
        {"a key range", {}, 100, 2899, 100, 1, 2800},
        {"a key range and a condition", {{1, "B"}}, 100, 2899, 102, 3, 933},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int seen = 0, expected = c.first;
        auto most = before;
        // The condition "A" takes two rows of every three: its step alternates 1 and 2.
        auto next = [&] { expected += c.step ? c.step : expected % 3 == 1 ? 1 : 2; };
        if (c.low <= c.high) {
            pxReadingRecord row(0, "");
            EXPECT_TRUE(readings.ReadRowsInKeyRange(row, c.low, c.high, c.conditions, [&] {
                EXPECT_EQ(row.Value, expected);
                next();
                if (++seen % 100 == 0)
                    most = std::max(most, threads());
                return true;
            }));
        } else {
            pxDoorRecord row;
            EXPECT_TRUE(door.ReadRowsWhere(row, c.conditions, [&] {
                EXPECT_EQ(row.Key(), "K" + std::to_string(10000 + expected) + (expected % 3 ? "/A" : "/B"));
                EXPECT_EQ(row.Count, expected);
                EXPECT_EQ(row.Level, expected % 300);
                next();
                if (++seen % 100 == 0)
                    most = std::max(most, threads());
                return true;
            }));
        }
        EXPECT_EQ(seen, c.rows);
        if (!c.conditions.empty()) {
            EXPECT_EQ(most, before);
        }
    }
    int taken = 0;
    pxDoorRecord row;
    EXPECT_TRUE(door.ReadRowsWhere(row, {{1, "A"}}, [&] { return ++taken < 1500; }));
    EXPECT_EQ(taken, 1500);
    EXPECT_EQ(row.Key(), "K12249/A"); // the 1500th row of zone A
    EXPECT_FALSE(door.IsOpen());
}

// A key range over a number key finds the rows from its low to its high end, both included,
// alone or with conditions, on both engines; the table's own walk is not narrowed after it.
TEST_P(QueryLayerTest, ReadRowsInKeyRangeTakesTheRangeOfTheKey) {
    pxClass readings(kReadingId, 2, 1);
    readings.SetField(0, kReadingId + 1, 'N', 8);
    readings.SetField(1, kReadingId + 2, 'A', 10);
    ASSERT_TRUE(readings.Create());
    for (double value : {-5.0, 1.0, 2.5, 3.0, 10.0, 11.0, 40.0}) {
        pxReadingRecord row(value, value > 5 ? "high" : "low");
        ASSERT_TRUE(readings.Insert(row));
    }
    const struct {
        double low, high;
        pxConditions conditions;
        const char *values;
    } cases[] = {
        {1, 10, {}, "1 2.5 3 10 "},      {2.5, 2.5, {}, "2.5 "},          {-100, 0, {}, "-5 "},
        {11, 1, {}, ""},                 {0, 100, {{1, "high"}}, "10 11 40 "}, {0, 100, {{1, "high", true}}, "1 2.5 3 "},
        {41, 1e300, {}, ""},
    };
    for (const auto &c : cases) {
        std::ostringstream seen;
        pxReadingRecord row(0, "");
        EXPECT_TRUE(readings.ReadRowsInKeyRange(row, c.low, c.high, c.conditions, [&] {
            seen << row.Value << " ";
            return true;
        })) << c.low << "-" << c.high;
        EXPECT_EQ(seen.str(), c.values) << c.low << "-" << c.high;
    }
    EXPECT_EQ(readings.RecordCount(), 7);
    // A text key has no number range.
    pxDoorRecord row;
    EXPECT_FALSE(door.ReadRowsInKeyRange(row, 1, 2, {}, [] { return true; }));
}

// A pattern condition holds where the wildcard matcher of the card searches says the text as
// read matches: characters that are special to SQL's LIKE and GLOB are themselves, "?" takes
// a whole character, case counts; with a key range, in the other condition calls, and never in
// a change of values.
TEST_P(QueryLayerTest, PatternConditionsMatchAsTheWildcardMatcherDoes) {
    pxTestCard cards;
    ASSERT_TRUE(cards.Create());
    const char *holders[] = {"Ann",  "Anne", "ann",   "A%b",      "A_b",          "Axb",  "A[b]", "Ab",  "a\\b",
                             "50%",  "x_y",  "\xc3\x89ole", "Pole", "O'Hare", "say \"hi\"", "Ann ", "",    "A*b?"};
    for (std::size_t i = 0; i < std::size(holders); ++i) {
        pxTestCardRecord row(std::to_string(10 + i), holders[i]);
        ASSERT_TRUE(cards.Insert(row)) << holders[i];
    }
    // The SQL server keeps no trailing blank: "Ann " reads as "Ann" there.
    const struct {
        const char *pattern, *numbers, *onSql = nullptr;
    } cases[] = {
        {"A*", "10 11 13 14 15 16 17 25 27 "},
        {"A%b", "13 "},
        {"A_b", "14 "},
        {"A?b", "13 14 15 "},
        {"A[b]*", "16 "},
        {"[", ""},
        {"*\\*", "18 "},
        {"a\\b", "18 "},
        {"50%", "19 "},
        {"%", ""},
        {"_", ""},
        {"?", ""},
        {"x_y", "20 "},
        {"?ole", "21 22 "},
        {"*'*", "23 "},
        {"*\"*", "24 "},
        {"ann*", "12 "},
        {"A**e", "11 "},
        {"A*b?", "16 27 "},
        {"*n", "10 12 ", "10 12 25 "},
        {"", "26 "},
        {"*", "10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 "},
    };
    for (const auto &c : cases) {
        std::string found, expected;
        pxTestCardRecord row;
        EXPECT_TRUE(cards.ReadRowsWhere(row, {pxCondition::Matching(1, c.pattern)}, [&] {
            found += std::string(row.Number) + " ";
            return true;
        })) << c.pattern;
        EXPECT_EQ(found, sql() && c.onSql ? c.onSql : c.numbers) << "\"" << c.pattern << "\"";
        // The matcher's verdict on each row as the table reads it.
        for (bool any = cards.SelectWhere(row); any; any = cards.SelectNext(row))
            if (orvessa::dbengine::wildcardMatch(c.pattern, row.Holder))
                expected += std::string(row.Number) + " ";
        cards.SelectEnd();
        EXPECT_EQ(found, expected) << "\"" << c.pattern << "\" against the matcher";
    }

    // Beside other conditions and a key range, and in the other condition calls.
    pxClass readings(kReadingId, 2, 1);
    ASSERT_NO_FATAL_FAILURE(FillReadings(readings));
    std::string inRange;
    pxReadingRecord reading(0, "");
    EXPECT_TRUE(readings.ReadRowsInKeyRange(reading, 2, 5, {pxCondition::Matching(1, "Al*")}, [&] {
        inRange += std::to_string(static_cast<int>(reading.Value)) + " ";
        return true;
    }));
    EXPECT_EQ(inRange, "2 4 ");
    StringList values;
    EXPECT_TRUE(readings.GetFieldValuesWhere(values, 0, {pxCondition::Matching(1, "Al?r*"), {0, "4", true}}));
    EXPECT_EQ(texts(values), "1 2 ");
    ASSERT_TRUE(readings.FindWhere(reading, {pxCondition::Matching(1, "?ck")}));
    EXPECT_EQ(reading.Value, 3);
    EXPECT_FALSE(readings.FindWhere(reading, {pxCondition::Matching(0, "1*")})) << "a number field matches no pattern";
    EXPECT_FALSE(readings.ChangeFieldValueWhere(1, "Alarm", "Siren", {pxCondition::Matching(1, "A*")}));
    EXPECT_FALSE(readings.ChangeFieldValueWhere(0, "1", "9", {pxCondition::Matching(1, "A*")}));
    EXPECT_EQ(readings.RecordCount(), 5);
}

// A set-of-values condition holds where one of its equalities would: trailing blanks do not
// count, case does, quotes are themselves, an empty set holds nowhere; beside other conditions,
// in a key range, on a number field (its numbers only), never in a change of values.
TEST_P(QueryLayerTest, OneOfHoldsWhereOneOfItsEqualitiesHolds) {
    pxTestCard cards;
    ASSERT_TRUE(cards.Create());
    const char *holders[] = {"Ann", "Ann ", "ann", "O'Hare", "say \"hi\"", "", "  ", "A B", "a\\b", "x', 'y"};
    for (std::size_t i = 0; i < std::size(holders); ++i) {
        pxTestCardRecord row(std::to_string(10 + i), holders[i]);
        ASSERT_TRUE(cards.Insert(row)) << holders[i];
    }
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back("holder " + std::to_string(i));
    many.push_back("A B");
    many.push_back("O'Hare");
    const struct {
        const char *name;
        std::vector<std::string> values;
        const char *numbers;
    } cases[] = {
        {"one text", {"ann"}, "12 "},
        {"trailing blanks", {"Ann   "}, "10 11 "},
        {"quotes", {"O'Hare", "say \"hi\""}, "13 14 "},
        {"a quoted list as a value", {"x', 'y"}, "19 "},
        {"blank", {""}, "15 16 "},
        {"blanks only", {"   "}, "15 16 "},
        {"inner blank", {"A  B", "A B"}, "17 "},
        {"backslash", {"a\\b"}, "18 "},
        {"none there", {"Bob", "AnnX"}, ""},
        {"empty set", {}, ""},
        {"the same value twice", {"ann", "ann"}, "12 "},
        {"many values", many, "13 17 "},
    };
    for (const auto &c : cases) {
        std::string found, expected;
        pxTestCardRecord row;
        EXPECT_TRUE(cards.ReadRowsWhere(row, {pxCondition::OneOf(1, c.values)}, [&] {
            found += std::string(row.Number) + " ";
            return true;
        })) << c.name;
        EXPECT_EQ(found, c.numbers) << c.name;
        // The rows of the equalities, one value at a time.
        std::set<std::string> numbers;
        for (const std::string &value : c.values)
            cards.ReadRowsWhere(row, {{1, value}}, [&] {
                numbers.insert(row.Number);
                return true;
            });
        for (const std::string &number : numbers)
            expected += number + " ";
        EXPECT_EQ(found, expected) << c.name << " against its equalities";
    }

    pxClass readings(kReadingId, 2, 1);
    ASSERT_NO_FATAL_FAILURE(FillReadings(readings));
    std::string inRange;
    pxReadingRecord reading(0, "");
    EXPECT_TRUE(readings.ReadRowsInKeyRange(reading, 2, 5, {pxCondition::OneOf(1, {"Alarm", "bell", "Ack"})}, [&] {
        inRange += std::to_string(static_cast<int>(reading.Value)) + " ";
        return true;
    }));
    EXPECT_EQ(inRange, "3 4 5 ");
    StringList values;
    EXPECT_TRUE(readings.GetFieldValuesWhere(values, 0, {pxCondition::OneOf(0, {"2", "4", "x", "5.5"}), {1, "Alarm", true}}));
    EXPECT_EQ(texts(values), "2 ");
    ASSERT_TRUE(readings.FindWhere(reading, {pxCondition::OneOf(1, {"Ack"}), pxCondition::Matching(1, "A*")}));
    EXPECT_EQ(reading.Value, 3);
    EXPECT_FALSE(readings.FindWhere(reading, {pxCondition::OneOf(0, {"x", "1*"})})) << "no number among the values";
    EXPECT_FALSE(readings.FindWhere(reading, {pxCondition::OneOf(1, {})})) << "an empty set";
    EXPECT_FALSE(readings.ChangeFieldValueWhere(1, "Alarm", "Siren", {pxCondition::OneOf(0, {"1", "4"})}));
    EXPECT_FALSE(readings.ChangeFieldValueWhere(0, "1", "9", {pxCondition::OneOf(1, {"Alarm"})}));
    EXPECT_EQ(readings.RecordCount(), 5);
    ASSERT_TRUE(readings.FindWhere(reading, {{0, "1"}}));
    EXPECT_STREQ(reading.Note, "Alarm");
}

// Several conditions on one field all hold, on table files as on the SQL server.
TEST_P(QueryLayerTest, EveryConditionOnOneFieldHolds) {
    pxTestCard cards;
    ASSERT_TRUE(cards.Create());
    const char *holders[] = {"Ann", "Anna", "Bob", "Abe", ""};
    for (std::size_t i = 0; i < std::size(holders); ++i) {
        pxTestCardRecord row(std::to_string(10 + i), holders[i]);
        ASSERT_TRUE(cards.Insert(row)) << holders[i];
    }
    const struct {
        const char *name;
        pxConditions where;
        const char *numbers;
    } cases[] = {
        {"two differences", {{1, "Ann", true}, {1, "Bob", true}}, "11 13 14 "},
        {"a pattern and a difference", {pxCondition::Matching(1, "A*"), {1, "Anna", true}}, "10 13 "},
        {"two patterns", {pxCondition::Matching(1, "A*"), pxCondition::Matching(1, "*n*")}, "10 11 "},
        {"one of, less one", {pxCondition::OneOf(1, {"Ann", "Bob", "Abe"}), {1, "Bob", true}}, "10 13 "},
        {"not blank and a difference", {{1, "", true}, {1, "Abe", true}}, "10 11 12 "},
        {"and another field", {{1, "Ann", true}, {1, "Bob", true}, {0, "14", true}}, "11 13 "},
    };
    for (const auto &c : cases) {
        std::string found;
        pxTestCardRecord row;
        cards.ReadRowsWhere(row, c.where, [&] {
            found += std::string(row.Number) + " ";
            return true;
        });
        EXPECT_EQ(found, c.numbers) << c.name;
        StringList values;
        cards.GetFieldValuesWhere(values, 0, c.where);
        EXPECT_EQ(texts(values), c.numbers) << c.name << ": the field values";
    }
}
