// A unit of work across tables: all of it or none, on table files (each its own file, the
// unit's journal making them whole) and on the SQL server (one transaction).
#include "px_fixture.h"

#include "common/pxunit.h"
#include "platform/resources/resources.h"

#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pxtest;

namespace {

// "dock": a second table of the door's fields, a file of its own (and a table of its own on
// the SQL server).
inline constexpr int kDockId = 60500;
const orvessa::res::StringEntry kDockStrings[] = {
    {60500, "dock"}, {60501, "Name"}, {60502, "Zone"}, {60503, "Count"}, {60504, "Level"}, {60505, "Flags"},
    {62500, "dock"}, {62501, "Name"}, {62502, "Zone"}, {62503, "Count"}, {62504, "Level"}, {62505, "Flags"},
};
[[maybe_unused]] const bool kDockNamed = (orvessa::res::registerStrings(kDockStrings), true);

class pxDock : public pxClass {
public:
    pxDock() : pxClass(kDockId, 5, 2) {
        const char types[] = {'A', 'A', 'N', 'S', 'A'};
        const int sizes[] = {10, 4, 8, 4, 1};
        for (int i = 0; i < 5; ++i)
            SetField(i, kDockId + 1 + i, types[i], sizes[i]);
    }
};

template <class Base>
class UnitFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        ASSERT_TRUE(gates.Create());
        ASSERT_TRUE(docks.Create());
        this->fill(gates, {{"Ctr", "A", 1, 0, "F"}, {"Dock", "B", 5, 1, "F"}, {"Gate", "C", 9, 2, "F"}});
        for (pxDoorRecord row : {pxDoorRecord("North", "A", 1, 0, "F"), pxDoorRecord("South", "A", 2, 0, "F")})
            ASSERT_TRUE(docks.Insert(row));
    }
    // Every kind of write, on two tables (two files).
    static void changeEverything(pxDoor &one, pxDock &two) {
        pxDoorRecord added("Yard", "D", 2, 3, "F");
        EXPECT_TRUE(one.Insert(added));
        pxDoorRecord counted("Ctr", "A");
        EXPECT_TRUE(one.Modify(counted, [](pxRecord &r) {
            static_cast<pxDoorRecord &>(r).Count += 10;
            return true;
        }));
        pxDoorRecord read("Dock", "B");
        ASSERT_TRUE(one.Find(read));
        read.Level = 7;
        EXPECT_TRUE(one.Update(read));
        pxDoorRecord gone("Gate", "C");
        EXPECT_TRUE(one.Delete(gone));
        pxDoorRecord oldKey("North", "A"), newKey("Nord", "A", 4);
        EXPECT_TRUE(two.Replace(oldKey, newKey));
        EXPECT_TRUE(two.ChangeFieldValue(1, "A", "Z"));
        ASSERT_TRUE(two.BeginChanges());
        pxDoorRecord inRun("West", "Q", 3);
        EXPECT_TRUE(two.Insert(inRun));
        pxDoorRecord refused("West", "Q");
        EXPECT_FALSE(two.Insert(refused)) << "a refused insert notes nothing to undo";
        EXPECT_TRUE(two.EndChanges());
    }
    template <class Table> static std::string rows(Table &table) {
        std::string seen;
        pxDoorRecord row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            seen += row.Key() + "=" + std::to_string(static_cast<int>(row.Count)) + "/" + std::to_string(row.Level) +
                    " ";
        table.SelectEnd();
        return seen;
    }
    std::string both() { return rows(gates) + "| " + rows(docks); }

    pxDoor gates;
    pxDock docks;
};

constexpr const char *kBefore = "Ctr/A=1/0 Dock/B=5/1 Gate/C=9/2 | North/A=1/0 South/A=2/0 ";
constexpr const char *kAfter = "Ctr/A=11/0 Dock/B=5/7 Yard/D=2/3 | Nord/Z=4/0 South/Z=2/0 West/Q=3/0 ";

class UnitTest : public UnitFixture<TableLayerTest> {};
PX_ON_BOTH_ENGINES(UnitTest);
class FileUnitTest : public UnitFixture<EngineTableTest> {
protected:

    // A program of its own writes everything within a unit, then is killed: before the unit's
    // commit, or after it with its finishing work not done.
    void killedInAUnit(bool committed) {
        orvessa::dbengine::shutdown(); // no idle handle may cross the fork
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pxUnit unit("test");
            if (!unit.Begun())
                _exit(2);
            pxDoor one;
            pxDock two;
            changeEverything(one, two);
            if (committed && !unit.Commit("test-finish", "Yard"))
                _exit(3);
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    }
    static std::size_t journals() {
        std::error_code error;
        return static_cast<std::size_t>(std::distance(
            std::filesystem::directory_iterator(pxUnit::JournalFolder(), error), std::filesystem::directory_iterator{}));
    }
};

} // namespace

TEST_P(UnitTest, AFinishedUnitKeepsEverything) {
    {
        pxUnit unit("test");
        ASSERT_TRUE(unit.Begun());
        changeEverything(gates, docks);
        ASSERT_TRUE(unit.Commit("test-finish", ""));
        EXPECT_TRUE(unit.Finish());
    }
    EXPECT_EQ(both(), kAfter);
}

TEST_P(UnitTest, ACancelledUnitKeepsNothing) {
    {
        pxUnit unit("test");
        ASSERT_TRUE(unit.Begun());
        changeEverything(gates, docks);
        unit.Cancel();
    }
    EXPECT_EQ(both(), kBefore);
}

TEST_P(UnitTest, AUnitNotCommittedIsUndoneWhenItGoes) {
    {
        pxUnit unit("test");
        ASSERT_TRUE(unit.Begun());
        changeEverything(gates, docks);
        pxUnit second("another");
        EXPECT_FALSE(second.Begun()) << "one unit at a time";
    }
    EXPECT_EQ(both(), kBefore);
}

// On table files a change of values within a unit meets the rows it meets outside one
// (numbers by value, texts without trailing blanks, a key field renamed), and its cancel puts
// them back.
TEST_F(FileUnitTest, AChangeOfValuesInAUnitChangesTheRowsItChangesOutsideOne) {
    struct Case {
        const char *name;
        int field;
        const char *from, *to;
        pxConditions conditions;
    };
    const Case cases[] = {
        {"key field", 1, "A", "Z", {}},
        {"trailing blanks", 1, "A  ", "Y", {}},
        {"number as 1.0", 2, "1.0", "7", {}},
        {"short as 00", 3, "00", "4", {}},
        {"with a condition", 2, "2", "8", {{0, "South"}}},
        {"no row", 1, "Q", "R", {}},
    };
    const std::string before = rows(docks);
    const auto restore = [this] {
        pxDoorRecord row;
        std::vector<std::string> keys;
        for (bool found = docks.SelectWhere(row); found; found = docks.SelectNext(row))
            keys.push_back(row.Key());
        docks.SelectEnd();
        for (const std::string &key : keys) {
            pxDoorRecord gone(key.substr(0, key.find('/')).c_str(), key.substr(key.find('/') + 1).c_str());
            ASSERT_TRUE(docks.Delete(gone)) << key;
        }
        for (pxDoorRecord row : {pxDoorRecord("North", "A", 1, 0, "F"), pxDoorRecord("South", "A", 2, 0, "F")})
            ASSERT_TRUE(docks.Insert(row));
    };
    for (const Case &c : cases) {
        std::string inUnit;
        {
            pxUnit unit("test");
            ASSERT_TRUE(unit.Begun()) << c.name;
            EXPECT_TRUE(docks.ChangeFieldValueWhere(c.field, c.from, c.to, c.conditions)) << c.name;
            inUnit = rows(docks);
            unit.Cancel();
        }
        EXPECT_EQ(rows(docks), before) << c.name << ": the cancel puts the rows back";
        EXPECT_TRUE(docks.ChangeFieldValueWhere(c.field, c.from, c.to, c.conditions)) << c.name;
        EXPECT_EQ(inUnit, rows(docks)) << c.name;
        restore();
    }
}

TEST_F(FileUnitTest, AUnitOfAKilledProgramIsUndoneByTheNext) {
    killedInAUnit(false);
    EXPECT_EQ(journals(), 1u);
    EXPECT_NE(both(), kBefore) << "each table has committed its part";
    EXPECT_EQ(pxUnit::RecoverUnits(), 0);
    EXPECT_EQ(both(), kBefore);
    EXPECT_EQ(journals(), 0u);
}

TEST_F(FileUnitTest, ACommittedUnitOfAKilledProgramIsFinishedByTheNext) {
    std::string finishedWith;
    pxUnit::RegisterFinisher("test-finish", [&](const std::string &text) {
        finishedWith = text;
        return true;
    });
    killedInAUnit(true);
    EXPECT_EQ(pxUnit::RecoverUnits(), 0);
    EXPECT_EQ(finishedWith, "Yard");
    EXPECT_EQ(both(), kAfter) << "committed: nothing is undone";
    EXPECT_EQ(journals(), 0u);
}

TEST_F(FileUnitTest, AFinishingWorkThatFailsStaysForTheNextTry) {
    int tries = 0;
    pxUnit::RegisterFinisher("test-finish", [&](const std::string &) { return ++tries > 1; });
    killedInAUnit(true);
    EXPECT_EQ(pxUnit::RecoverUnits(), 1);
    EXPECT_EQ(journals(), 1u);
    EXPECT_EQ(pxUnit::RecoverUnits(), 0);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(journals(), 0u);
}

// Another program's unit that is still running is not taken up.
TEST_F(FileUnitTest, AUnitStillRunningIsLeftAlone) {
    pxUnit unit("test");
    ASSERT_TRUE(unit.Begun());
    changeEverything(gates, docks);
    EXPECT_EQ(pxUnit::RecoverUnits(), 0);
    EXPECT_EQ(both(), kAfter);
    EXPECT_EQ(journals(), 1u);
}

// A journal cut off in the middle of a line (a kill during its write): the lines before it
// are undone, the cut one belongs to a write that was never committed.
TEST_F(FileUnitTest, AJournalCutShortIsUndoneUpToItsLastWholeLine) {
    killedInAUnit(false);
    std::filesystem::path journal;
    for (const auto &item : std::filesystem::directory_iterator(pxUnit::JournalFolder()))
        journal = item.path();
    ASSERT_FALSE(journal.empty());
    {
        const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "U\tI\t/nowhere\t00ff", 17), 17);
        ::close(fd);
    }
    EXPECT_EQ(pxUnit::RecoverUnits(), 0);
    EXPECT_EQ(both(), kBefore);
}
