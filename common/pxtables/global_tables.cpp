/*
 * Keeps one long-lived object for each of the main tables and makes a database ready for use.
 * ConstructGlobalTables fills GlobalTables, InitializeDatabase then creates the tables and adds
 * the built-in rows, and DestroyGlobalTables releases the objects. The first creation step and the
 * built-in time intervals go through the shared objects, so these must be constructed beforehand;
 * the remaining tables are made through short-lived local objects. Each built-in row is looked up
 * before it is inserted, so a row that is already there keeps its values.
 */
#include "common/pxtables/global_tables.h"

#include "common/names.h"

#include <array>
#include <string>

using orvessa::IniVocabulary;

pxGlobalTables GlobalTables;

// A second call replaces each object and destroys the previous one, so raw pointers taken from the
// old objects must not be kept across it. No folder is passed, which leaves the choice to the
// table classes' null default.
void ConstructGlobalTables() {
    auto &g = GlobalTables;
    g.AccessGroup = std::make_unique<pxAccessGroup>();
    g.AccessPoint = std::make_unique<pxAccessPoint>();
    g.AccessSchedule = std::make_unique<pxAccessSchedule>();
    g.AGCG = std::make_unique<pxAGCG>();
    g.APM = std::make_unique<pxAPM>();
    g.APM4420e = std::make_unique<pxAPM4420e>();
    g.APM4420p = std::make_unique<pxAPM4420p>();
    g.APM4420k = std::make_unique<pxAPM4420k>();
    g.APMZone = std::make_unique<pxAPMZone>();
    g.Card = std::make_unique<pxCard>();
    g.CardAG = std::make_unique<pxCardAG>();
    g.CardGroupName = std::make_unique<pxCardGroupName>();
    g.CardGroups = std::make_unique<pxCardGroups>();
    g.Comport = std::make_unique<pxComport>();
    g.InputPoint = std::make_unique<pxInputPoint>();
    g.Misc = std::make_unique<pxMisc>();
    g.Network = std::make_unique<pxNetwork>();
    g.Operator = std::make_unique<pxOperator>();
    g.OutputPoint = std::make_unique<pxOutputPoint>();
    g.Point = std::make_unique<pxPoint>();
    g.PointGroup = std::make_unique<pxPointGroup>();
    g.PointGroupType = std::make_unique<pxPointGroupType>();
    g.Scheduler = std::make_unique<pxScheduler>();
    g.TimeInterval = std::make_unique<pxTimeInterval>();
}

namespace {

// The tables of the first step, in the order they are created (and destroyed).
std::array<pxClass *, 23> tablesInCreateOrder() {
    // The pointers are borrowed from GlobalTables and may be null when construction has not run.
    // APMZone is left out here; InitializeDatabase creates that table through a local object.
    auto &g = GlobalTables;
    return {g.AccessPoint.get(), g.AccessGroup.get(), g.AGCG.get(),        g.AccessSchedule.get(), g.APM.get(),
            g.Card.get(),        g.CardAG.get(),      g.CardGroupName.get(), g.CardGroups.get(),   g.Comport.get(),
            g.InputPoint.get(),  g.Network.get(),     g.OutputPoint.get(),   g.Point.get(),        g.PointGroup.get(),
            g.PointGroupType.get(), g.Scheduler.get(), g.TimeInterval.get(), g.Operator.get(),     g.Misc.get(),
            g.APM4420e.get(),    g.APM4420p.get(),    g.APM4420k.get()};
}

// All members are borrowed text. The days text is a single answer, "Y" or "N", that is written to
// all seven day fields.
struct BuiltInInterval {
    const char *name, *schedule, *start, *stop, *days;
};

// Each interval is there once with its schedule and once with none.
void AddBuiltInInterval(pxTimeInterval &table, const BuiltInInterval &interval) {
    // One call accounts for two rows that share a name and differ in schedule, so the two built-in
    // intervals give four rows in a new table.
    for (const char *schedule : {interval.schedule, ""}) {
        pxTimeIntervalRecord row;
        row.SetText("Name", interval.name);
        row.SetText("Time Schedule Name", schedule);
        // The search comes while the row holds just its name and schedule. A match skips the rest,
        // so times changed later by a user survive another run.
        if (table.Find(row))
            continue;
        row.SetText("Start Time", interval.start);
        row.SetText("Stop Time", interval.stop);
        row.SetText("H1 Start Time", interval.start);
        row.SetText("H1 Stop Time", interval.stop);
        row.SetText("H2 Start Time", interval.start);
        row.SetText("H2 Stop Time", interval.stop);
        // The compiler checks Monday's name, but the other days are reached by offset, from monday
        // + 1 to monday + 6. The layout must therefore keep the seven day fields next to each
        // other, starting with Monday.
        constexpr int monday = pxTimeIntervalRecord::Index("Monday");
        for (int day = 0; day < 7; ++day)
            pxSetText(row, monday + day, interval.days);
        table.Insert(row);
    }
}

void AddBuiltInIntervals(pxTimeInterval &table) {
    // The name spells out the normal, H1 and H2 ranges set in the row. It is also what the row is
    // looked up by: a change in its spacing would add a second row beside the one in an existing
    // database.
    AddBuiltInInterval(table, {"00:00-00:00   00:00-00:00  00:00-00:00", IniVocabulary[orvessa::IV_Never], "00:00",
                               "00:00", "N"});
    AddBuiltInInterval(table, {"00:00-23:59 MTWHFSU  00:00-23:59  00:00-23:59", IniVocabulary[orvessa::IV_Always],
                               "00:00", "23:59", "Y"});
}

void AddBuiltInSchedules() {
    pxTimeSchedule table;
    // Create comes first because the lookups and inserts below need the table to be there.
    table.Create();
    for (const char *name : {IniVocabulary[orvessa::IV_Always], IniVocabulary[orvessa::IV_Never]}) {
        pxTimeScheduleRecord row;
        row.SetText("Name", name);
        if (table.Find(row))
            continue;
        row.SetText("Type", "4410");
        row.SetText("Number", "1");
        table.Insert(row);
    }
}

// The object lives just for this call, so the table is made without staying open for the life of
// the program.
template <class Table>
void CreateTable() {
    Table table;
    table.Create();
}

void AddBuiltInResponses() {
    using namespace orvessa;
    const char *names[] = {IniVocabulary[IV_AuditTrail], IniVocabulary[IV_CardTracking], IniVocabulary[IV_Logon],
                           IniVocabulary[IV_Logoff], IniVocabulary[IV_IOServerTerminated], IniVocabulary[IV_TamperOpen],
                           IniVocabulary[IV_TamperClosed], "Elevator Valid", "Elevator Invalid", "Elevator Duress",
                           IniVocabulary[IV_Default], IniVocabulary[IV_System]};
    pxException table;
    table.Create();
    for (const char *name : names) {
        pxExceptionRecord row;
        row.SetText("Name", name);
        if (table.Find(row))
            continue;
        row.SetText("Priority", "1");
        row.SetText("Persistent Priority", "4");
        row.SetText("Log", "N");
        row.SetText("History", "Y");
        row.SetText("Alert", "Y");
        row.SetText("Instructions", IniVocabulary[IV_None]);
        row.SetText("Graphics", IniVocabulary[IV_None]);
        table.Insert(row);
    }
}

// A file list ("graphic", "instruct") always holds "<none>".
template <class Table, class Row>
void AddNoneFile() {
    // Table and Row must come from the same layout, since the two template arguments are chosen
    // separately.
    Table table;
    table.Create();
    Row row;
    row.SetText("Name", IniVocabulary[orvessa::IV_None]);
    if (!table.Find(row))
        table.Insert(row);
}

} // namespace

void InitializeDatabase() {
    // A null entry is passed over, so the call also works after a partial construction, but the
    // table it stands for is not created in this step.
    for (pxClass *table : tablesInCreateOrder())
        if (table)
            table->Create();
    if (GlobalTables.TimeInterval)
        AddBuiltInIntervals(*GlobalTables.TimeInterval);
    AddBuiltInSchedules();
    CreateTable<pxCardByName>();
    CreateTable<pxCardByNumber>();
    CreateTable<pxAPM4410>();
    CreateTable<pxAPM4420>();
    // Made here because tablesInCreateOrder does not list the zones; this works even when
    // GlobalTables.APMZone is null.
    CreateTable<pxAPMZone>();
    CreateTable<pxAccessInterval>();
    CreateTable<pxHoliday>();
    CreateTable<pxAlert>();
    CreateTable<pxPointInterlock>();
    CreateTable<pxScript>();
    CreateTable<pxFloorSchedule>();
    AddBuiltInResponses();
    AddNoneFile<pxGraphic, pxGraphicRecord>();
    AddNoneFile<pxInstruction, pxInstructionRecord>();
}

// Each reset leaves a null pointer, so a repeated call does nothing and ConstructGlobalTables can
// fill the members again. A table added to the struct needs a line here to be released in a chosen
// order.
void DestroyGlobalTables() {
    // The order of creation, then the zones.
    auto &g = GlobalTables;
    g.AccessPoint.reset();
    g.AccessGroup.reset();
    g.AGCG.reset();
    g.AccessSchedule.reset();
    g.APM.reset();
    g.Card.reset();
    g.CardAG.reset();
    g.CardGroupName.reset();
    g.CardGroups.reset();
    g.Comport.reset();
    g.InputPoint.reset();
    g.Network.reset();
    g.OutputPoint.reset();
    g.Point.reset();
    g.PointGroup.reset();
    g.PointGroupType.reset();
    g.Scheduler.reset();
    g.TimeInterval.reset();
    g.Operator.reset();
    g.Misc.reset();
    g.APM4420e.reset();
    g.APM4420p.reset();
    g.APM4420k.reset();
    g.APMZone.reset();
}
