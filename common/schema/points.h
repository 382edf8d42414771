/*
 * Declares constant layouts for doors, points, point groups, interlocks, scripts and queued
 * commands; nothing here runs. Rows refer to each other by text: doors and points are keyed by
 * Name, Network and APM, and group members and interlocks carry such names in fields of their own.
 * The order of these location fields differs between tables, so an index taken from one list must
 * not be used on another; field() in schema.h finds the index by name at compile time.
 */
#pragma once
// What hangs on an APM: doors, points with their input and output settings, point groups,
// interlocks, Event Control Language modules, and the I/O server's queue of commands.
#include "common/schema/schema.h"

namespace orvessa::schema {
using namespace decl;

// Fields 12 to 18 hold seven exceptions and fields 21 to 27 seven strings for the same events in
// the same order, so Door Ajar Exception, field 15, pairs with Door Ajar String, field 24.
inline constexpr FieldLayout accessptFields[] = {
    A("Name", 30),
    A("Network", 30),
    A("APM", 30),
    A("Strike Point", 3),
    A("Switch Point", 3),
    A("Egress Point", 3),
    A("Contact Schedule", 30),
    A("Denied Access", 1),
    A("Strike Time", 3),
    A("Ajar Time", 3),
    A("Show Badge", 3),
    A("Valid Access Exception", 30),
    A("InValid Access Exception", 30),
    A("Duress Exception", 30),
    A("Door Ajar Exception", 30),
    A("Forced Open Exception", 30),
    A("Door Closed Exception", 30),
    A("Command Exception", 30),
    A("Graphic", 30),
    A("Locked", 1),
    A("Valid String", 30),
    A("Invalid String", 30),
    A("Duress String", 30),
    A("Door Ajar String", 30),
    A("Forced Open String", 30),
    A("Door Closed String", 30),
    A("Command String", 30),
    A("RedGreen LED", 1),
    A("Memory Strike", 1),
};
inline constexpr TableLayout accessptTable{
    8352, "accesspt", accessptFields, 3, Folder::Data, {{{"pxAccessPoint", "pxAccessPointRecord"}}}};

inline constexpr FieldLayout pointFields[] = {
    A("Name", 30),
    A("Network", 30),
    A("APM", 30),
    A("Address", 3),
    A("Type", 10),
    A("Hash Number", 5),
    A("Interlock Point", 2),
    A("Time Schedule", 30),
    A("Current State", 2),
    A("Shunted", 1),
    A("Enabled", 1),
    A("Icon", 30),
    A("Reserved", 1),
    A("Initialized", 1),
    A("Modified", 1),
};
// The three key fields match those of inputpt and outputpt in order and width, so one set of key
// values serves all three tables.
inline constexpr TableLayout pointTable{8592, "point", pointFields, 3, Folder::Data, {{{"pxPoint", "pxPointRecord"}}}};

// Open and closed alternate here, unlike in outputpt, where the first fields are grouped by state.
inline constexpr FieldLayout inputptFields[] = {
    A("Name", 30),
    A("Network", 30),
    A("APM", 30),
    A("Normal State", 1),
    A("Open Name", 30),
    A("Closed Name", 30),
    A("Open Exception", 30),
    A("Closed Exception", 30),
    A("Open Graphic", 30),
    A("Closed Graphic", 30),
    A("Open String", 30),
    A("Closed String", 30),
};
inline constexpr TableLayout inputptTable{
    8544, "inputpt", inputptFields, 3, Folder::Data, {{{"pxInputPoint", "pxInputPointRecord"}}}};

// Name, exception and graphic of the open state first, then those of the closed state.
inline constexpr FieldLayout outputptFields[] = {
    A("Name", 30),
    A("Network", 30),
    A("APM", 30),
    A("Open Name", 30),
    A("Open Exception", 30),
    A("Open Graphic", 30),
    A("Closed Name", 30),
    A("Closed Exception", 30),
    A("Closed Graphic", 30),
    A("Command Exception", 30),
    A("Pulse Length", 3),
    A("Open String", 30),
    A("Closed String", 30),
    A("Command String", 30),
};
// Fourteen fields reach id 8590 and point begins at 8592, leaving room for one more.
inline constexpr TableLayout outputptTable{
    8576, "outputpt", outputptFields, 3, Folder::Data, {{{"pxOutputPoint", "pxOutputPointRecord"}}}};

// One row per point group.
inline constexpr FieldLayout ptgptypeFields[] = {
    A("Name", 30),
    A("Type", 10),
    A("Hash Number", 5),
    A("Network", 30),
    A("APM", 30),
    A("Modified", 1),
};
// Only Name is key; Network and APM are plain data, so they cannot tell two groups of one name
// apart.
inline constexpr TableLayout ptgptypeTable{
    8624, "ptgptype", ptgptypeFields, 1, Folder::Data, {{{"pxPointGroupType", "pxPointGroupTypeRecord"}}}};

// One row per member point; its "Hash Number" is one wider than the group's own.
inline constexpr FieldLayout ptgroupFields[] = {
    A("Name", 30),
    A("Point", 30),
    A("APM", 30),
    A("Network", 30),
    A("Type", 10),
    A("Hash Number", 6),
    A("Point Status", 2),
};
// The key is everything before Hash Number, so one point can be in a group again under another
// Type.
inline constexpr TableLayout ptgroupTable{
    8640, "ptgroup", ptgroupFields, 5, Folder::Data, {{{"pxPointGroup", "pxPointGroupRecord"}}}};

// The location fields run name, APM, network here.
inline constexpr FieldLayout interlckFields[] = {
    A("Name", 30),
    A("APM", 30),
    A("Network", 30),
    A("Type", 2),
    A("Input Name", 30),
    A("Input APM", 30),
    A("Input Network", 30),
    A("Enabled", 1),
};
// All but Enabled is key: changing either end of the interlock or its Type changes the row's key,
// while changing Enabled does not.
inline constexpr TableLayout interlckTable{
    9040, "interlck", interlckFields, 7, Folder::Data, {{{"pxPointInterlock", "pxPointInterlockRecord"}}}};

inline constexpr FieldLayout scriptFields[] = {
    A("Name", 30),
    A("File", 128),
    A("Resident", 2),
};
// The key is Name alone, so File can change without changing the row's key.
inline constexpr TableLayout scriptTable{9056, "script", scriptFields, 1, Folder::Data, {{{"pxScript", "pxScriptRecord"}}}};

// Every field is key, so two queued commands differ in at least one field.
inline constexpr FieldLayout schdulerFields[] = {
    A("Execute Time", 11),
    A("Priority", 1),
    A("Network", 30),
    A("Command Code", 5),
    A("Address", 94),
    A("Long Param", 11),
    A("String Param", 30),
    A("Latency", 11),
    A("Time In Queue", 11),
    A("Retry Count", 3),
};
// The two times, Long Param and Latency are text of width 11, enough for any signed 32-bit number,
// as -2147483648 has 11 characters.
inline constexpr TableLayout schdulerTable{
    8656, "schduler", schdulerFields, 10, Folder::Data, {{{"pxScheduler", "pxSchedulerRecord"}}}};

} // namespace orvessa::schema
