/*
 * Builds a panel's rows in the site's tables, lets a case run the code under test on them, and
 * reads the outcome back as sorted text lines or command verbs. AccessTest adds its tables, a
 * command sender and a download queue on top of ShellTest, and registers the last two as the
 * program's own. Static helpers insert rows straight through the table objects, without using the
 * queue. What the queue sends ends in the base fixture's mailslot, where queuedCommands reads it.
 * SetUp must have run before a helper is called, since the helpers need the tables it creates.
 */
#pragma once
// A card program's surroundings for the access-interval engine, the zone bookkeeping and the
// time-schedule check: the shell fixture's site with the schedule, access and panel tables
// created, the program's command sender and download queue in place, and helpers that write
// rows as the editors would and read them back as short texts.
#include "dbshell/zones/access_items.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "tests/dbshell/shell/shell_fixture.h"
#include "tables/card_lists.h"

#include <algorithm>
#include <sstream>

namespace shelltest {

// The panel of most cases: APM "P" on network "N", its first door "D1" (hash "101"), its
// second door "D2" ("102"), floor groups "F1" ("201") and "F2" ("202").
inline constexpr const char *kNet = "N";
// addFloorGroup, zoneRows and apmModified are tied to this name and to kNet, so a panel added
// under another name is not seen by them.
inline constexpr const char *kApm = "P";

// "I1-9" is I01 to I09 (two digits, so table order is number order); otherwise names
// separated by commas ("X,Y"); "" none.
inline std::vector<std::string> intervalsOf(const std::string &intervals) {
    std::vector<std::string> names;
    const auto dash = intervals.find('-');
    // Only a text that starts with "I" and holds a dash is a range; a lone "I5" falls through to
    // the comma split and stays "I5".
    if (intervals.size() > 1 && intervals[0] == 'I' && dash != std::string::npos) {
        // For "I8-11" the dash is at 2, so first is 8 and last is 11, giving I08, I09, I10, I11.
        // Text that is not a number on either side makes std::stoi throw.
        const int first = std::stoi(intervals.substr(1, dash - 1)), last = std::stoi(intervals.substr(dash + 1));
        for (int i = first; i <= last; ++i)
            names.push_back((i < 10 ? "I0" : "I") + std::to_string(i));
        return names;
    }
    // Empty pieces are dropped, so "" yields no names and "X,,Y" yields X and Y.
    std::stringstream in(intervals);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty())
            names.push_back(name);
    return names;
}

// An ASSERT_TRUE that fails inside one of the void helpers returns from that helper only; the
// failure is recorded, but the calling test goes on to its next statement.
class AccessTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone. Without this check a run
        // with no SQL server would go on to create tables with no pxManager made.
        if (IsSkipped())
            return;
        // The unary plus turns each captureless lambda into a plain function pointer. Every lambda
        // has a type of its own, so the braced list could not be deduced without it. The point
        // table is missing here because ShellTest::SetUp has already created it.
        for (auto create : {+[] { return pxAPM().Create(); }, +[] { return pxAPM4420k().Create(); },
                            +[] { return pxAPMZone().Create(); }, +[] { return pxAccessInterval().Create(); },
                            +[] { return pxAccessSchedule().Create(); }, +[] { return pxPointGroupType().Create(); },
                            +[] { return pxTimeInterval().Create(); }, +[] { return pxTimeSchedule().Create(); },
                            +[] { return pxAccessGroup().Create(); }, +[] { return pxAGCG().Create(); }})
            ASSERT_TRUE(create());
        // The sender comes first because the queue is built on a reference to it. The program gets
        // raw pointers; the fixture keeps ownership.
        sender = std::make_unique<ConfigDispatch>();
        queue = std::make_unique<TDispatchQueue>(*sender);
        SetProgramCommandSender(sender.get());
        SetProgramDispatchQueue(queue.get());
    }
    void TearDown() override {
        // The program's pointers are cleared before the objects they name are destroyed, and the
        // queue goes before the sender it refers to. The base comes last, as it releases the
        // pxManager. After a skipped SetUp both pointers are null and the resets do nothing.
        SetProgramDispatchQueue(nullptr);
        SetProgramCommandSender(nullptr);
        queue.reset();
        sender.reset();
        ShellTest::TearDown();
    }

    // Empties every table the cases write, the mailslot and the download queue, so a table of
    // cases runs in one site.
    void emptyTables() {
        emptyTable<pxAPM, pxAPMRecord>();
        emptyTable<pxAPM4420k, pxAPM4420kRecord>();
        emptyTable<pxAPMZone, pxAPMZoneRecord>();
        emptyTable<pxPoint, pxPointRecord>();
        emptyTable<pxPointGroupType, pxPointGroupTypeRecord>();
        emptyTable<pxAccessInterval, pxAccessIntervalRecord>();
        emptyTable<pxAccessSchedule, pxAccessScheduleRecord>();
        emptyTable<pxTimeInterval, pxTimeIntervalRecord>();
        emptyTable<pxTimeSchedule, pxTimeScheduleRecord>();
        emptyTable<pxAccessGroup, pxAccessGroupRecord>();
        emptyTable<pxAGCG, pxAGCGRecord>();
        // A fresh queue drops whatever the old one still held. The assignment destroys the old
        // object, so the program's pointer must be set again at once or it would dangle.
        queue = std::make_unique<TDispatchQueue>(*sender);
        SetProgramDispatchQueue(queue.get());
        // Called for its side effect: reading drains the slot, so commands of one case do not show
        // up in the next.
        received();
    }
    template <class Table, class Row>
    static void emptyTable() {
        // Rows are collected first and deleted only after SelectEnd, so the walk never runs over a
        // table that is changing beneath it.
        Table table;
        std::vector<Row> rows;
        Row row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            rows.push_back(row);
        table.SelectEnd();
        for (Row &each : rows)
            ASSERT_TRUE(table.Delete(each)) << table.TableName();
    }

    // "verb path" of what the download queue sends now.
    std::vector<std::string> queuedCommands() {
        // Reading consumes the messages, so a second call shows only what was sent since. Commands
        // already waiting in the slot before the call are in the result too.
        queue->Send(1, true);
        return receivedVerbs();
    }

    static void addApm(const std::string &model, const std::string &dual = "N", const std::string &name = kApm,
                       const std::string &network = kNet) {
        pxAPMRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("Type", model);
        row.SetText("Dual Door", dual);
        // Starts as "N" so that a later apmModified() shows whether the code under test changed
        // the mark.
        row.SetText("Modified", "N");
        ASSERT_TRUE(pxAPM().Insert(row)) << name;
    }
    // Adds only the pxAPM4420k row; the panel's pxAPM row has to come from addApm with the same
    // name.
    static void addElevator(const std::string &floors, const std::string &name = kApm) {
        pxAPM4420kRecord row;
        row.SetText("Name", name);
        row.SetText("Network", kNet);
        row.SetText("Floors", floors);
        ASSERT_TRUE(pxAPM4420k().Insert(row));
    }
    // A door, input or output point with its own time schedule, in step with the panel.
    static void addPointAt(const std::string &name, const std::string &type, int address, const std::string &hash,
                           const std::string &schedule = "", const std::string &apm = kApm,
                           const std::string &network = kNet) {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("APM", apm);
        row.SetText("Address", std::to_string(address));
        row.SetText("Type", type);
        row.SetText("Hash Number", hash);
        row.SetText("Time Schedule", schedule);
        row.SetText("Modified", "N");
        ASSERT_TRUE(pxPoint().Insert(row)) << name;
    }
    static void addDoors() {
        addPointAt("D1", "Access", 20, "101");
        addPointAt("D2", "Access", 21, "102");
    }
    static void addFloorGroup(const std::string &name, const std::string &hash) {
        pxPointGroupTypeRecord row;
        row.SetText("Name", name);
        row.SetText("Type", "Floor");
        row.SetText("Hash Number", hash);
        row.SetText("Network", kNet);
        row.SetText("APM", kApm);
        ASSERT_TRUE(pxPointGroupType().Insert(row)) << name;
    }
    // A time schedule named by its intervals (see intervalsOf), made once.
    static void addTimeSchedule(const std::string &intervals, const std::string &name = "") {
        const std::string schedule = name.empty() ? intervals : name;
        pxTimeScheduleRecord header;
        header.SetText("Name", schedule);
        // A schedule already present is left as it is, even when the call names other intervals.
        // Cases can thus ask for the same schedule repeatedly without inserting duplicates.
        if (pxTimeSchedule().Find(header))
            return;
        ASSERT_TRUE(pxTimeSchedule().Insert(header)) << schedule;
        // With no name given, "I1-3" makes a schedule called "I1-3" with rows I01, I02 and I03.
        // All intervals get the same hours, so they differ by name alone.
        for (const std::string &interval : intervalsOf(intervals)) {
            pxTimeIntervalRecord row;
            row.SetText("Name", interval);
            row.SetText("Time Schedule Name", schedule);
            row.SetText("Start Time", "08:00");
            row.SetText("Stop Time", "17:00");
            ASSERT_TRUE(pxTimeInterval().Insert(row)) << interval;
        }
    }
    static void addAccessSchedule(const std::string &group, const std::string &point, const std::string &hash,
                                  const std::string &schedule, const std::string &type = "Access") {
        pxAccessScheduleRecord row;
        row.SetText("Access Group", group);
        row.SetText("Door", point);
        row.SetText("Hash Number", hash);
        row.SetText("Time Schedule", schedule);
        row.SetText("Type", type);
        ASSERT_TRUE(pxAccessSchedule().Insert(row)) << group << " " << point;
    }
    // Sets up a starting state directly. For example point "D1", interval "I01", zone "1" and 2
    // uses read back from storedIntervals() as "D1 I01 1 2"; the hash is stored but not shown
    // there.
    static void addStoredInterval(const std::string &point, const std::string &hash, const std::string &interval,
                                  const std::string &zone, int used) {
        pxAccessIntervalRecord row;
        row.SetText("Door", point);
        row.SetText("Hash Number", hash);
        row.SetText("Time Interval", interval);
        row.SetText("APM Zone", zone);
        row.SetText("Times Used", std::to_string(used));
        ASSERT_TRUE(pxAccessInterval().Insert(row)) << point << " " << interval;
    }
    static void addAccessGroup(const std::string &name, int number, const std::vector<std::string> &cards = {},
                               const std::vector<std::string> &cardGroups = {}) {
        pxAccessGroupRecord row;
        row.SetText("Name", name);
        row.SetText("AGHash", std::to_string(number));
        ASSERT_TRUE(pxAccessGroup().Insert(row)) << name;
        // Cards are stored only for a positive number, because the list is opened by that number;
        // with zero or less the cards argument is ignored. The card-group links below go by name
        // and are written either way.
        if (number > 0) {
            pxAGCard list(number);
            for (const std::string &card : cards) {
                pxAGCardRecord entry;
                entry.SetText("Card", card);
                ASSERT_TRUE(list.Insert(entry)) << card;
            }
        }
        for (const std::string &cardGroup : cardGroups) {
            pxAGCGRecord link;
            link.SetText("AGName", name);
            link.SetText("CGName", cardGroup);
            ASSERT_TRUE(pxAGCG().Insert(link)) << cardGroup;
        }
    }

    // The item the access-group editor makes for a schedule of a door or floor group.
    static AccessScheduleData scheduleItem(const std::string &group, const std::string &point,
                                           const std::string &hash, const std::string &schedule,
                                           const std::string &type = "Access") {
        // The row only carries the values into the item and is not inserted; a case that needs it
        // stored calls addAccessSchedule as well.
        pxAccessScheduleRecord row;
        row.SetText("Access Group", group);
        row.SetText("Door", point);
        row.SetText("Hash Number", hash);
        row.SetText("Time Schedule", schedule);
        row.SetText("Type", type);
        return AccessScheduleData(row);
    }

    // Every "accint" row as "point interval zone uses", sorted.
    static std::vector<std::string> storedIntervals() {
        std::vector<std::string> rows;
        pxAccessInterval table;
        pxAccessIntervalRecord row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            rows.push_back(std::string(row.Text("Door")) + " " + row.Text("Time Interval") + " " +
                           row.Text("APM Zone") + " " + row.Text("Times Used"));
        table.SelectEnd();
        // Sorting makes the expected lists independent of the order in which either engine returns
        // rows.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Every "apmzone" row of the panel as "door zone interval count modified", sorted.
    static std::vector<std::string> zoneRows() {
        std::vector<std::string> rows;
        pxAPMZone table;
        pxAPMZoneRecord row;
        // Conditions go by column position, here the panel's name and its network. The same set is
        // passed to SelectNext so the walk stays within this panel.
        const pxConditions ofPanel{{0, kApm}, {1, kNet}};
        for (bool found = table.SelectWhere(row, ofPanel); found; found = table.SelectNext(row, ofPanel))
            rows.push_back(std::string(row.Text("Door")) + " " + row.Text("Zone") + " " + row.Text("Interval") + " " +
                           row.Text("Count") + " " + row.Text("Modified"));
        table.SelectEnd();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static std::string modifiedOf(const std::string &point) {
        pxPointRecord row;
        // Looks up by column 0 alone, without panel or network, so a case should keep point names
        // unique. "(no row)" tells a missing point from one whose mark is empty.
        return pxPoint().FindWhere(row, {{0, point}}) ? row.Text("Modified") : "(no row)";
    }
    static std::string apmModified() {
        pxAPMRecord row;
        row.SetText("Name", kApm);
        row.SetText("Network", kNet);
        return pxAPM().Find(row) ? row.Text("Modified") : "(no row)";
    }

    // Declared before the queue, so that even plain member destruction, which runs in reverse
    // order, removes the queue first.
    std::unique_ptr<ConfigDispatch> sender;
    std::unique_ptr<TDispatchQueue> queue;
};

// The same cases on table files and on the SQL server.
class AccessTablesTest : public AccessTest, public ::testing::WithParamInterface<Engine> {
protected:
    // ShellTest::SetUp asks for this through the virtual call, so the parameter decides the engine
    // before the first table is created.
    Engine engine() const override { return GetParam(); }
};

} // namespace shelltest
