/*
 * Ties each declared layout to a table class and a row class, which get their behaviour from
 * pxTableOf and pxRecordOf. A table object registers the name strings and describes its fields
 * from the layout; a row object owns buffers planned from the same layout. Callers fill a row by
 * field name and pass it to the table's Find or Insert. Both classes of a pair must name the same
 * layout, because field indexes and widths agree only through it.
 */
#pragma once
// The table and row classes of the shared database, one pair per table, each built from the
// table's declared layout. Tables with more to them than their layout (the badge table, the
// daily tables, the card tables of the configuration programs) have headers of their own.
#include "common/pxtables/pxtable_of.h"
#include "common/schema/cards.h"
#include "common/schema/events.h"
#include "common/schema/panels.h"
#include "common/schema/points.h"

// Panels, networks and ports
class pxAPM : public pxTableOf<orvessa::schema::apmTable> {
public:
    using pxTableOf::pxTableOf;
};
// As with the other row classes here, storage starts zeroed, so a text field reads as empty until
// it is set. A copied row gets buffers of its own and does not point into its source.
class pxAPMRecord : public pxRecordOf<orvessa::schema::apmTable> {};
// pxGlobalTables has no member for this table; InitializeDatabase creates it through a short-lived
// object.
class pxAPM4410 : public pxTableOf<orvessa::schema::apm4410Table> {
public:
    using pxTableOf::pxTableOf;
};
class pxAPM4410Record : public pxRecordOf<orvessa::schema::apm4410Table> {};
// Not a base of pxAPM4420e, pxAPM4420p or pxAPM4420k: each of those has its own layout, and a row
// of one does not fit another.
class pxAPM4420 : public pxTableOf<orvessa::schema::apm4420Table> {
public:
    using pxTableOf::pxTableOf;
};
class pxAPM4420Record : public pxRecordOf<orvessa::schema::apm4420Table> {};
// This table and its p and k siblings are created through their program-wide objects, so
// InitializeDatabase skips them when ConstructGlobalTables has not run.
class pxAPM4420e : public pxTableOf<orvessa::schema::apm4420eTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxAPM4420eRecord : public pxRecordOf<orvessa::schema::apm4420eTable> {};
class pxAPM4420p : public pxTableOf<orvessa::schema::apm4420pTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxAPM4420pRecord : public pxRecordOf<orvessa::schema::apm4420pTable> {};
class pxAPM4420k : public pxTableOf<orvessa::schema::apm4420kTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxAPM4420kRecord : public pxRecordOf<orvessa::schema::apm4420kTable> {};
// Has a program-wide object, yet InitializeDatabase creates the table through a separate one, and
// DestroyGlobalTables releases the shared object last.
class pxAPMZone : public pxTableOf<orvessa::schema::apmzoneTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxAPMZoneRecord : public pxRecordOf<orvessa::schema::apmzoneTable> {};
class pxNetwork : public pxTableOf<orvessa::schema::networkTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxNetworkRecord : public pxRecordOf<orvessa::schema::networkTable> {};
class pxComport : public pxTableOf<orvessa::schema::comportTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxComportRecord : public pxRecordOf<orvessa::schema::comportTable> {};

// Doors, points, groups, interlocks, scripts and the command queue
class pxAccessPoint : public pxTableOf<orvessa::schema::accessptTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxAccessPointRecord : public pxRecordOf<orvessa::schema::accessptTable> {};
class pxPoint : public pxTableOf<orvessa::schema::pointTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxPointRecord : public pxRecordOf<orvessa::schema::pointTable> {};
class pxInputPoint : public pxTableOf<orvessa::schema::inputptTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxInputPointRecord : public pxRecordOf<orvessa::schema::inputptTable> {};
class pxOutputPoint : public pxTableOf<orvessa::schema::outputptTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxOutputPointRecord : public pxRecordOf<orvessa::schema::outputptTable> {};
class pxPointGroupType : public pxTableOf<orvessa::schema::ptgptypeTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxPointGroupTypeRecord : public pxRecordOf<orvessa::schema::ptgptypeTable> {};
class pxPointGroup : public pxTableOf<orvessa::schema::ptgroupTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxPointGroupRecord : public pxRecordOf<orvessa::schema::ptgroupTable> {};
// Created by InitializeDatabase without any built-in rows, and not held open in pxGlobalTables.
class pxPointInterlock : public pxTableOf<orvessa::schema::interlckTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxPointInterlockRecord : public pxRecordOf<orvessa::schema::interlckTable> {};
class pxScript : public pxTableOf<orvessa::schema::scriptTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxScriptRecord : public pxRecordOf<orvessa::schema::scriptTable> {};
class pxScheduler : public pxTableOf<orvessa::schema::schdulerTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxSchedulerRecord : public pxRecordOf<orvessa::schema::schdulerTable> {};

// Cards, access rights, schedules, holidays and operators
class pxCard : public pxTableOf<orvessa::schema::cardTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxCardRecord : public pxRecordOf<orvessa::schema::cardTable> {};
// A table with its own layout, not another view of pxCard's; it is created separately and its rows
// are pxCardByNumberRecord.
class pxCardByNumber : public pxTableOf<orvessa::schema::cardnumTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxCardByNumberRecord : public pxRecordOf<orvessa::schema::cardnumTable> {};
// Like pxCardByNumber, separate from pxCard in both layout and creation.
class pxCardByName : public pxTableOf<orvessa::schema::cardnameTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxCardByNameRecord : public pxRecordOf<orvessa::schema::cardnameTable> {};
class pxMisc : public pxTableOf<orvessa::schema::miscfldTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxMiscRecord : public pxRecordOf<orvessa::schema::miscfldTable> {};
class pxCardGroupName : public pxTableOf<orvessa::schema::cardgpTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxCardGroupNameRecord : public pxRecordOf<orvessa::schema::cardgpTable> {};
class pxCardGroups : public pxTableOf<orvessa::schema::cdgroupTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxCardGroupsRecord : public pxRecordOf<orvessa::schema::cdgroupTable> {};
class pxAccessGroup : public pxTableOf<orvessa::schema::accgroupTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxAccessGroupRecord : public pxRecordOf<orvessa::schema::accgroupTable> {};
class pxAGCG : public pxTableOf<orvessa::schema::agcgctTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxAGCGRecord : public pxRecordOf<orvessa::schema::agcgctTable> {};
class pxCardAG : public pxTableOf<orvessa::schema::cardagTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxCardAGRecord : public pxRecordOf<orvessa::schema::cardagTable> {};
class pxAccessSchedule : public pxTableOf<orvessa::schema::accschedTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxAccessScheduleRecord : public pxRecordOf<orvessa::schema::accschedTable> {};
// Starts empty in a new database: the built-in intervals go into pxTimeInterval, not here.
class pxAccessInterval : public pxTableOf<orvessa::schema::accintTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxAccessIntervalRecord : public pxRecordOf<orvessa::schema::accintTable> {};
// InitializeDatabase adds the "<Always>" and "<Never>" schedules here, the same names that the
// built-in intervals refer to.
class pxTimeSchedule : public pxTableOf<orvessa::schema::timeschTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxTimeScheduleRecord : public pxRecordOf<orvessa::schema::timeschTable> {};
// Holds each built-in interval twice, once under its schedule and once with none, so the name
// alone does not pick out a single row.
class pxTimeInterval : public pxTableOf<orvessa::schema::timeintTable> {
public:
    using pxTableOf::pxTableOf;
};
// The seven day fields must stay adjacent from "Monday" on, because the built-in rows are filled
// by counting up from that index.
class pxTimeIntervalRecord : public pxRecordOf<orvessa::schema::timeintTable> {};
class pxHoliday : public pxTableOf<orvessa::schema::holidayTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxHolidayRecord : public pxRecordOf<orvessa::schema::holidayTable> {};
class pxFloorSchedule : public pxTableOf<orvessa::schema::flrschedTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxFloorScheduleRecord : public pxRecordOf<orvessa::schema::flrschedTable> {};
// No table password is registered with the engine: our table files are not encrypted, and a
// password built into the program would be a secret anyone can read. The rows hold only
// password hashes.
class pxOperator : public pxTableOf<orvessa::schema::operatorTable> {
public:
    using pxTableOf::pxTableOf;
};
// The "Password" field must have room for the complete hash text and its ending zero. SetText cuts
// silently, and a shortened hash would match no password.
class pxOperatorRecord : public pxRecordOf<orvessa::schema::operatorTable> {};

// Event responses, graphics, instructions and alerts
class pxException : public pxTableOf<orvessa::schema::exceptTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxExceptionRecord : public pxRecordOf<orvessa::schema::exceptTable> {};
class pxGraphic : public pxTableOf<orvessa::schema::graphicTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxGraphicRecord : public pxRecordOf<orvessa::schema::graphicTable> {};
class pxInstruction : public pxTableOf<orvessa::schema::instructTable> {
public:
    using pxTableOf::pxTableOf;
};
class pxInstructionRecord : public pxRecordOf<orvessa::schema::instructTable> {};
class pxAlert : public pxTableOf<orvessa::schema::alertTable> {
public:
    using pxTableOf::pxTableOf;
};
// Source of the history and comment rows, which read its fields by name as text. Renaming a field
// such as "TimeStampTrig" stops those constructors from compiling; changing a field from text to a
// number would make them read its bytes as characters.
class pxAlertRecord : public pxRecordOf<orvessa::schema::alertTable> {};

// The alert table as the event side opens it.
class pxEvAlert : public pxAlert {
public:
    using pxAlert::pxAlert;
};
