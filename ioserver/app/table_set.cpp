/*
 * Fills and empties the one global set of table objects and row buffers that the server shares.
 * OpenTableSet runs the slots through two small templates, tables first and row buffers after
 * them, and CloseTableSet resets them in the same order. TableSetOpen depends on that shared
 * order, so a new slot belongs at the same place in both lists.
 */
#include "ioserver/app/table_set.h"

namespace orvessa {

// Slots still filled when main returns are freed only during static destruction, so CloseTableSet
// has to run earlier to keep the tables from outliving the database manager.
IOTableSet ServerTables;

namespace {

// The object stays in its slot even when the open fails, so a filled slot does not prove that its
// table can be reached.
template <class Table>
void makeTable(std::unique_ptr<Table> &slot) {
    slot = std::make_unique<Table>();
    // Tables are opened for each call and closed after it; this first open only finds out
    // now whether the table can be reached at all.
    if (slot->Open(1))
        slot->Close();
}

// On a filled slot this frees the old buffer, so a pointer taken from it before a second
// OpenTableSet would dangle.
template <class Row>
void makeRow(std::unique_ptr<Row> &slot) {
    slot = std::make_unique<Row>();
}

} // namespace

void OpenTableSet() {
    IOTableSet &s = ServerTables;
    makeTable(s.Comport);
    makeTable(s.Network);
    // The view over every door's card table has no file of its own to open.
    s.APCard = std::make_unique<pxAPCard>(nullptr, false);
    makeTable(s.APM);
    makeTable(s.APM4410);
    makeTable(s.APM4420);
    makeTable(s.APM4420e);
    makeTable(s.APM4420p);
    makeTable(s.APM4420k);
    makeTable(s.APMZone);
    makeTable(s.Point);
    makeTable(s.AccessPoint);
    makeTable(s.InputPoint);
    makeTable(s.OutputPoint);
    makeTable(s.PointGroup);
    makeTable(s.Card);
    makeTable(s.TimeInterval);
    makeTable(s.CardGroups);
    makeTable(s.AccessSchedule);
    makeTable(s.AccessInterval);
    makeTable(s.AGCG);
    makeTable(s.CardAG);
    makeTable(s.Scheduler);
    makeTable(s.Holiday);

    makeRow(s.ComportRecord);
    makeRow(s.NetworkRecord);
    makeRow(s.APMRecord);
    makeRow(s.APM4410Record);
    makeRow(s.APM4420Record);
    makeRow(s.APM4420eRecord);
    makeRow(s.APMZoneRecord);
    makeRow(s.PointRecord);
    makeRow(s.AccessPointRecord);
    makeRow(s.InputPointRecord);
    makeRow(s.OutputPointRecord);
    makeRow(s.PointGroupRecord);
    makeRow(s.CardRecord);
    makeRow(s.TimeIntervalRecord);
    makeRow(s.CardGroupsRecord);
    makeRow(s.AccessScheduleRecord);
    makeRow(s.AccessIntervalRecord);
    makeRow(s.AGCGRecord);
    // The one buffer here without a table object in the set: 24 tables less the three without
    // buffers give 21, and this one makes 22.
    makeRow(s.AGCardRecord);
    makeRow(s.CardAGRecord);
    makeRow(s.SchedulerRecord);
    makeRow(s.HolidayRecord);
}

void CloseTableSet() {
    IOTableSet &s = ServerTables;
    s.Comport.reset();
    s.Network.reset();
    s.APCard.reset();
    s.APM.reset();
    s.APM4410.reset();
    s.APM4420.reset();
    s.APM4420e.reset();
    s.APM4420p.reset();
    s.APM4420k.reset();
    s.APMZone.reset();
    s.Point.reset();
    s.AccessPoint.reset();
    s.InputPoint.reset();
    s.OutputPoint.reset();
    s.PointGroup.reset();
    s.Card.reset();
    s.TimeInterval.reset();
    s.CardGroups.reset();
    s.AccessSchedule.reset();
    s.AccessInterval.reset();
    s.AGCG.reset();
    s.CardAG.reset();
    s.Scheduler.reset();
    s.Holiday.reset();

    s.ComportRecord.reset();
    s.NetworkRecord.reset();
    s.APMRecord.reset();
    s.APM4410Record.reset();
    s.APM4420Record.reset();
    s.APM4420eRecord.reset();
    s.APMZoneRecord.reset();
    s.PointRecord.reset();
    s.AccessPointRecord.reset();
    s.InputPointRecord.reset();
    s.OutputPointRecord.reset();
    s.PointGroupRecord.reset();
    s.CardRecord.reset();
    s.TimeIntervalRecord.reset();
    s.CardGroupsRecord.reset();
    s.AccessScheduleRecord.reset();
    s.AccessIntervalRecord.reset();
    s.AGCGRecord.reset();
    s.AGCardRecord.reset();
    s.CardAGRecord.reset();
    s.SchedulerRecord.reset();
    s.HolidayRecord.reset();
}

// Four slots stand for all 46. Comport is filled first, and while the set is being closed Holiday
// is the last table to go and HolidayRecord the last buffer, so the answer stays true until the
// final reset. A slot added before Comport or after either Holiday slot would have to be tested
// here instead.
bool TableSetOpen() {
    const IOTableSet &s = ServerTables;
    return s.Comport || s.Holiday || s.ComportRecord || s.HolidayRecord;
}

} // namespace orvessa
