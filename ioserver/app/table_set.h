#pragma once
// The I/O server's table set: one table object for each configuration table its networks,
// APMs, points and queue read and write, and one shared row buffer for most of them, reached
// by their program-wide names. Made by the main window's constructor after the database
// manager, deleted by its destructor before the manager goes.
//
// The row buffers are scratch space without a guard: a caller fills one, calls the table and
// reads the result before it gives control back to the event loop. A user that keeps a row
// across a call to another part of the server copies it first.
#include "common/pxtables/pxtables.h"
#include "tables/card_lists.h"
#include "tables/door_cards.h"

#include <memory>

namespace orvessa {

struct IOTableSet {
    // Tables, in the order they are made and deleted.
    std::unique_ptr<pxComport> Comport;
    std::unique_ptr<pxNetwork> Network;
    std::unique_ptr<pxAPCard> APCard;
    std::unique_ptr<pxAPM> APM;
    std::unique_ptr<pxAPM4410> APM4410;
    std::unique_ptr<pxAPM4420> APM4420;
    std::unique_ptr<pxAPM4420e> APM4420e;
    std::unique_ptr<pxAPM4420p> APM4420p;
    std::unique_ptr<pxAPM4420k> APM4420k;
    std::unique_ptr<pxAPMZone> APMZone;
    std::unique_ptr<pxPoint> Point;
    std::unique_ptr<pxAccessPoint> AccessPoint;
    std::unique_ptr<pxInputPoint> InputPoint;
    std::unique_ptr<pxOutputPoint> OutputPoint;
    std::unique_ptr<pxPointGroup> PointGroup;
    std::unique_ptr<pxCard> Card;
    std::unique_ptr<pxTimeInterval> TimeInterval;
    std::unique_ptr<pxCardGroups> CardGroups;
    std::unique_ptr<pxAccessSchedule> AccessSchedule;
    std::unique_ptr<pxAccessInterval> AccessInterval;
    std::unique_ptr<pxAGCG> AGCG;
    std::unique_ptr<pxCardAG> CardAG;
    std::unique_ptr<pxScheduler> Scheduler;
    std::unique_ptr<pxHoliday> Holiday;

    // Shared row buffers, in the order they are made and deleted. "apcard", "apm4420p" and
    // "apm4420k" have none: their users bring their own rows.
    std::unique_ptr<pxComportRecord> ComportRecord;
    std::unique_ptr<pxNetworkRecord> NetworkRecord;
    std::unique_ptr<pxAPMRecord> APMRecord;
    std::unique_ptr<pxAPM4410Record> APM4410Record;
    std::unique_ptr<pxAPM4420Record> APM4420Record;
    std::unique_ptr<pxAPM4420eRecord> APM4420eRecord;
    std::unique_ptr<pxAPMZoneRecord> APMZoneRecord;
    std::unique_ptr<pxPointRecord> PointRecord;
    std::unique_ptr<pxAccessPointRecord> AccessPointRecord;
    std::unique_ptr<pxInputPointRecord> InputPointRecord;
    std::unique_ptr<pxOutputPointRecord> OutputPointRecord;
    std::unique_ptr<pxPointGroupRecord> PointGroupRecord;
    std::unique_ptr<pxCardRecord> CardRecord;
    std::unique_ptr<pxTimeIntervalRecord> TimeIntervalRecord;
    std::unique_ptr<pxCardGroupsRecord> CardGroupsRecord;
    std::unique_ptr<pxAccessScheduleRecord> AccessScheduleRecord;
    std::unique_ptr<pxAccessIntervalRecord> AccessIntervalRecord;
    std::unique_ptr<pxAGCGRecord> AGCGRecord;
    std::unique_ptr<pxAGCardRecord> AGCardRecord;
    std::unique_ptr<pxCardAGRecord> CardAGRecord;
    std::unique_ptr<pxSchedulerRecord> SchedulerRecord;
    std::unique_ptr<pxHolidayRecord> HolidayRecord;
};

// The program-wide set; empty until OpenTableSet and after CloseTableSet.
extern IOTableSet ServerTables;

// Makes the 24 table objects and the 22 row buffers. Each table is opened once on the way, so
// one that cannot be opened is reported by the table layer now; the server then starts with
// that table object unusable.
void OpenTableSet();
// Deletes the tables, then the row buffers, each in the order they were made.
void CloseTableSet();
// True while any table object of the set exists.
bool TableSetOpen();

} // namespace orvessa
