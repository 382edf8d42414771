// The access-group editor's working data: the display lines and equality of access entries
// and schedules, the floor-schedule item, the owning lists, and the single-card tables of
// access groups on both engines.
#include "card/access/access_group_data.h"
#include "tests/dbshell/zones/access_fixture.h"

#include <filesystem>

using namespace shelltest;

namespace {

// The three texts hold the name, the hash number and the type, in that order. The schedule tests
// below read them back as Door, Hash Number and Type of a stored row.
AccessData entry(const char *name, const char *hash, const char *type) {
    AccessData item;
    item.SetFirstText(name);
    item.SetSecondText(hash);
    item.SetThirdText(type);
    return item;
}

// The hash comes before the schedule here, and the two are both plain strings, so swapped
// arguments would compile and give a row that compares differently.
pxAccessScheduleRecord accschedRow(const char *group, const char *door, const char *hash, const char *schedule,
                                   const char *type) {
    pxAccessScheduleRecord row;
    row.SetText("Access Group", group);
    row.SetText("Door", door);
    row.SetText("Hash Number", hash);
    row.SetText("Time Schedule", schedule);
    row.SetText("Type", type);
    return row;
}

// Name, hash and schedule are fixed, so items made from these rows are equal to one another. The
// three arguments are texts because the item has to read its numbers from them.
pxFloorScheduleRecord flrschedRow(const char *id, const char *used, const char *state) {
    pxFloorScheduleRecord row;
    row.SetText("APName", "FG");
    row.SetText("Hash Number", "201");
    row.SetText("Schedule", "S");
    row.SetText("ID", id);
    row.SetText("Times Used", used);
    row.SetText("ModState", state);
    return row;
}

} // namespace

TEST(AccessGroupDataTest, DisplayLinesNameTheTypeInWords) {
    // An entry's line is its name, a tab and the type in words: "Access" at D1 gives "D1\tDoor". A
    // schedule puts its time schedule between the two, giving "D1\t<Always>\tDoor".
    const struct {
        const char *type, *entryLine, *scheduleLine;
    } cases[] = {
        {"Access", "D1\tDoor", "D1\t<Always>\tDoor"},
        {"Floor", "D1\tFloor Group", "D1\t<Always>\tFloor Group"},
        {"Gate", "D1\tGate", "D1\t<Always>\tGate"},
        {"", "D1\t", "D1\t<Always>\t"},
    };
    for (const auto &c : cases) {
        AccessData item = entry("D1", "101", c.type);
        EXPECT_STREQ(item.GetDisplay(), "") << c.type << ": built only when asked for";
        // DisplayText() builds the line and keeps it, and GetDisplay() just hands back what was
        // kept. Asking in the other order would give the line as it stood before.
        EXPECT_STREQ(item.DisplayText(), c.entryLine) << c.type;
        EXPECT_STREQ(item.GetDisplay(), c.entryLine) << c.type;
        AccessScheduleData schedule(item, "<Always>");
        EXPECT_STREQ(schedule.DisplayText(), c.scheduleLine) << c.type;
    }
    // The display follows the texts as they are when asked.
    AccessScheduleData schedule(accschedRow("G", "Lobby", "101", "Day", "Access"));
    EXPECT_STREQ(schedule.DisplayText(), "Lobby\tDay\tDoor");
    // The line was already built with "Day" above, so this shows that a later DisplayText() builds
    // it afresh instead of returning the old one.
    schedule.SetScheduleName("Night");
    EXPECT_STREQ(schedule.DisplayText(), "Lobby\tNight\tDoor");
}

TEST(AccessGroupDataTest, SchedulesAreEqualByHashAndTimeScheduleAlone) {
    // Four rows around one original: renamed differs in group, door name and type, otherDoor in
    // the hash, and otherTime in the case of one letter of the schedule. Only the first change
    // leaves two schedules equal.
    AccessScheduleData front(accschedRow("Staff", "Front", "101", "Day", "Access"));
    const AccessScheduleData renamed(accschedRow("Visitors", "Front door", "101", "Day", "Floor"));
    const AccessScheduleData otherDoor(accschedRow("Staff", "Front", "102", "Day", "Access"));
    const AccessScheduleData otherTime(accschedRow("Staff", "Front", "101", "day", "Access"));
    EXPECT_TRUE(front == renamed) << "names, types and groups are not compared";
    EXPECT_FALSE(front == otherDoor);
    EXPECT_FALSE(front == otherTime) << "the time schedule compares case and all";

    AccSchedList list;
    // The unequal schedule goes in first, so Find() has to pass over it. It then returns the
    // stored item, which is why the name is "Front" and not the "Front door" of the probe.
    list.Add(std::make_unique<AccessScheduleData>(otherDoor));
    list.Add(std::make_unique<AccessScheduleData>(front));
    EXPECT_TRUE(list.HasMember(renamed));
    EXPECT_STREQ(list.Find(renamed)->Access().GetFirstText(), "Front");
    EXPECT_FALSE(list.HasMember(otherTime));
}

TEST(AccessGroupDataTest, SchedulesAreBuiltFromEntriesRowsAndCopies) {
    AccessData lift = entry("Lift", "201", "Floor");
    // Builds the entry's display line before the schedule is made, so that there is a fourth text
    // for the constructor to take over.
    lift.DisplayText();
    const AccessScheduleData added(lift, "Day");
    EXPECT_STREQ(added.Access().GetFirstText(), "Lift");
    EXPECT_STREQ(added.Access().GetSecondText(), "201");
    EXPECT_STREQ(added.Access().GetThirdText(), "Floor");
    EXPECT_STREQ(added.Access().GetDisplay(), "Lift\tFloor Group") << "all four texts of the entry";
    EXPECT_STREQ(added.GetScheduleName(), "Day");
    EXPECT_STREQ(added.GetGroupName(), "") << "no group yet";

    AccessScheduleData stored;
    EXPECT_TRUE(stored.AssignRecord(accschedRow("Staff", "Front", "101", "Night", "Access")));
    EXPECT_STREQ(stored.GetGroupName(), "Staff");
    EXPECT_STREQ(stored.Access().GetFirstText(), "Front");
    EXPECT_STREQ(stored.Access().GetSecondText(), "101");
    EXPECT_STREQ(stored.Access().GetThirdText(), "Access");
    EXPECT_STREQ(stored.GetScheduleName(), "Night");

    // Builds the line first, so that the copy's missing line shows it was left behind and not
    // merely unbuilt in the source.
    stored.DisplayText();
    AccessScheduleData copy(stored);
    EXPECT_STREQ(copy.GetGroupName(), "Staff");
    EXPECT_STREQ(copy.Access().GetSecondText(), "101");
    EXPECT_STREQ(copy.GetScheduleName(), "Night");
    EXPECT_STREQ(copy.Access().GetDisplay(), "") << "display lines are rebuilt when next asked for";
    EXPECT_STREQ(copy.DisplayText(), "Front\tNight\tDoor");
    AccessScheduleData assigned;
    // The source's entry does hold a built line, "Lift\tFloor Group", yet Assign() does not carry
    // it. Building a schedule from an entry keeps the line, while copying or assigning a whole
    // schedule drops it.
    EXPECT_TRUE(assigned.Assign(added));
    EXPECT_STREQ(assigned.Access().GetDisplay(), "");
    EXPECT_TRUE(assigned == added);
}

TEST(AccessGroupDataTest, OwningListsKeepOrderFindTheFirstEqualAndDeleteWhatTheyHold) {
    // Static because a local struct's member functions cannot use the automatic variables of the
    // function around it.
    static int alive = 0;
    struct Counted : AccessScheduleData {
        Counted(const char *door, const char *hash, const char *schedule)
            : AccessScheduleData(entry(door, hash, "Access"), schedule) {
            ++alive;
        }
        // Copies must be counted too. The destructor counts down for a copy as well, so an
        // uncounted one would leave the total too low.
        Counted(const Counted &other) : AccessScheduleData(other) { ++alive; }
        // The list holds pointers to the base class, so the count falls only if deleting through
        // the base reaches this destructor.
        ~Counted() override { --alive; }
    };
    IContainerWithIterator<AccessScheduleData> list;
    list.Add(std::make_unique<Counted>("A", "101", "Day"));
    list.Add(std::make_unique<Counted>("B", "102", "Day"));
    list.Add(std::make_unique<Counted>("A again", "101", "Day"));
    list.Add(std::make_unique<Counted>("C", "103", "Night"));
    // A null item is turned down and takes no place in the list, so the count below stays at four.
    EXPECT_EQ(list.Add(nullptr), nullptr);
    EXPECT_EQ(list.GetItemsInContainer(), 4u);

    std::string order;
    // Next() returns the current item and steps on, which is why the loop has no step of its own.
    // Restart() puts the iterator at the first item.
    for (list.Restart(); list.HasCurrent();)
        order += std::string(list.Next()->Access().GetFirstText()) + ",";
    EXPECT_EQ(order, "A,B,A again,C,");
    EXPECT_EQ(list.Next(), nullptr) << "past the end";

    // The probe is counted as well: four items in the list and this one make five. It equals both
    // "A" and "A again", having the same hash and schedule.
    const Counted probe("?", "101", "Day");
    EXPECT_STREQ(list.Find(probe)->Access().GetFirstText(), "A") << "the first equal one";
    // Detach() takes the item out of the list and passes its ownership to the caller. Five are
    // still alive: B, A again, C, the detached A and the probe.
    std::unique_ptr<AccessScheduleData> detached = list.Detach(probe);
    ASSERT_TRUE(detached);
    EXPECT_STREQ(detached->Access().GetFirstText(), "A");
    EXPECT_EQ(alive, 5) << "a detached item is handed over, not deleted";
    detached.reset();
    EXPECT_STREQ(list.Find(probe)->Access().GetFirstText(), "A again");
    // Resetting the detached item left four alive, and destroying "A again" leaves B, C and the
    // probe. The second call finds no equal item and returns false.
    EXPECT_TRUE(list.Destroy(probe));
    EXPECT_FALSE(list.Destroy(probe));
    EXPECT_EQ(alive, 3);
    EXPECT_STREQ(list.Current()->Access().GetFirstText(), "B") << "a change restarts the iterator";
    // Deletes B and C, so the probe is the one left in the count.
    list.Flush();
    EXPECT_EQ(alive, 1);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(AccessGroupDataTest, FloorScheduleItemsCountTheirUses) {
    const FloorScheduleData fresh;
    EXPECT_EQ(fresh.GetState(), kFloorNew);
    EXPECT_EQ(fresh.GetID(), -1);
    EXPECT_EQ(fresh.GetTimesUsed(), 0);

    // Numbers are read from the leading digits: "12x" gives 12 and "7 " gives 7, while "ab" and
    // "x1" have none and give 0. A state of "x" likewise reads as 0.
    const struct {
        const char *id, *used, *state;
        int wantId, wantUsed, wantState;
    } rows[] = {
        {"5", "2", "3", 5, 2, 3},  {"5", "2", "", 5, 2, 2},   {"5", "2", "x", 5, 2, 0},
        {"", "", "4", 0, 0, 4},    {"ab", "x1", "6", 0, 0, 6}, {"12x", "7 ", "5", 12, 7, 5},
    };
    for (const auto &r : rows) {
        const FloorScheduleData item(flrschedRow(r.id, r.used, r.state));
        const std::string name = std::string("ID '") + r.id + "' used '" + r.used + "' state '" + r.state + "'";
        EXPECT_EQ(item.GetID(), r.wantId) << name;
        EXPECT_EQ(item.GetTimesUsed(), r.wantUsed) << name;
        EXPECT_EQ(item.GetState(), r.wantState) << name;
        EXPECT_STREQ(item.Access().GetFirstText(), "FG") << name;
        // The row has no type set by flrschedRow, so "Floor" comes from the item itself.
        EXPECT_STREQ(item.Access().GetThirdText(), "Floor") << name;
    }

    FloorScheduleData item(flrschedRow("0", "0", ""));
    // Releasing at zero leaves the count alone but still sets the state to unused.
    item.ReleaseUse();
    EXPECT_EQ(item.GetTimesUsed(), 0) << "never below none";
    EXPECT_EQ(item.GetState(), kFloorUnused);
    item.AddUse();
    EXPECT_EQ(item.GetTimesUsed(), 1);
    EXPECT_EQ(item.GetState(), kFloorChanged);
    // Takes the count to two, so the first release leaves one use and the state stays changed. The
    // second release reaches zero and makes the item unused.
    item.AddUse();
    item.ReleaseUse();
    EXPECT_EQ(item.GetState(), kFloorChanged) << "one use left";
    item.ReleaseUse();
    EXPECT_EQ(item.GetState(), kFloorUnused);

    // Equal by hash and time schedule; a copy carries the panel.
    const AccessScheduleData schedule(entry("Other name", "201", "Floor"), "S");
    FloorScheduleData fromSchedule(schedule);
    EXPECT_TRUE(fromSchedule == item);
    EXPECT_EQ(fromSchedule.GetState(), kFloorNew);
    // The panel fields are plain members set after construction, so the copy below shows that the
    // copy constructor takes them over.
    fromSchedule.apmName = "P";
    fromSchedule.networkName = "N";
    fromSchedule.model = 5;
    fromSchedule.floorScheduleCapacity = 32;
    const FloorScheduleData copy(fromSchedule);
    EXPECT_TRUE(copy.SamePanel(fromSchedule));
    EXPECT_EQ(copy.model, 5);
    EXPECT_EQ(copy.floorScheduleCapacity, 32);
    EXPECT_FALSE(copy.SamePanel(item)) << "item's panel is unknown";
    EXPECT_FALSE(FloorScheduleData(AccessScheduleData(entry("FG", "201", "Floor"), "s")) == item);
}

namespace {

class SingleCardTables : public AccessTablesTest {
protected:
    // Looks in the site's data folder, where the table-file engine keeps its files.
    bool fileExists(const std::string &name) const { return std::filesystem::exists(site.root() / "data" / name); }
};

} // namespace

TEST_P(SingleCardTables, EachGroupHasItsNumberedTable) {
    // The name is AGC and the number without its sign, padded to five digits: -7 gives AGC00007.
    // Longer numbers are not cut, so 123456 keeps its six digits. Two numbers that differ in sign
    // alone share one table.
    const struct {
        int number;
        const char *name;
    } cases[] = {{42, "AGC00042"}, {-7, "AGC00007"}, {0, "AGC00000"}, {99999, "AGC99999"}, {123456, "AGC123456"}};
    for (const auto &c : cases) {
        pxAGCard table(c.number);
        EXPECT_EQ(table.TableName(), c.name) << c.number;
        EXPECT_EQ(table.RecordCount(), 0) << c.number << ": created empty";
        // The SQL engine leaves no .db file to look for, so the file is checked on table files
        // alone.
        if (GetParam() == Engine::tables) {
            EXPECT_TRUE(fileExists(std::string(c.name) + ".db")) << c.number;
        }
    }
}

TEST_P(SingleCardTables, AGroupItemCreatesItsTableInTheDatabaseFolder) {
    {
        // The inner block ends this item before the table is opened again below, so the row
        // counted there comes from the table and not from a live object.
        AccessGroupData group("Staff", -12);
        EXPECT_STREQ(group.GetName(), "Staff");
        EXPECT_EQ(group.GetNumber(), -12) << "the sign is kept";
        EXPECT_EQ(group.Cards().TableName(), "AGC00012");
        EXPECT_EQ(group.Cards().RecordCount(), 0);
        pxAGCardRecord card;
        card.SetText("Card", "4711");
        ASSERT_TRUE(group.Cards().Insert(card));
    }
    // Number 12 leads to the same AGC00012 as -12, and making the item again does not clear a
    // table that already exists.
    EXPECT_EQ(AccessGroupData("Staff", 12).Cards().RecordCount(), 1) << "the table stays, and its rows";

    if (GetParam() != Engine::tables)
        return;
    EXPECT_TRUE(fileExists("AGC00012.db"));
    const auto elsewhere = site.root() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The constructor creates its table in the data folder even when given another one. Placing it
    // elsewhere takes the CreateInFolder() call below.
    pxAGCard given(13, elsewhere.c_str());
    EXPECT_TRUE(fileExists("AGC00013.db")) << "whatever folder the table was given";
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "AGC00013.db"));
    given.CreateInFolder(elsewhere.c_str());
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "AGC00013.db"));
    given.CreateInFolder("");
    EXPECT_EQ(given.FullPath(), (site.root() / "data" / "AGC00013.db").string());
}

INSTANTIATE_TEST_SUITE_P(Engines, SingleCardTables, ::testing::Values(Engine::tables, Engine::sql), engineName);
