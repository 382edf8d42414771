/*
 * Describes the people-side tables to the shared table code as compile-time constants. Each table
 * is an array of fields in stored order and a TableLayout that names the array, the table, how
 * many leading fields form its key, its folder and its record classes. Because the key is counted
 * from the front, moving a field or changing the count changes which rows can stand side by side.
 * Tables refer to one another by plain text, such as a card number or a group name, and no link is
 * declared here, so a rename has to be carried into each table that holds the text.
 */
#pragma once
// The people side: cards and their holders, card groups, access groups with the doors and
// schedules they grant, time schedules and intervals, holidays, floor schedules, the free card
// fields, the badge records and the operator accounts.
#include "common/schema/schema.h"

namespace orvessa::schema {
using namespace decl;

inline constexpr FieldLayout cardFields[] = {
    A("Number", 30),
    A("Name", 30),
    A("PIN", 15),
    A("Master", 1),
    A("Tracking", 1),
    A("Override AntiPassback", 1),
    A("Status", 2),
    A("Modified", 2),
    A("Start Date", 10),
    A("End Date", 10),
};
inline constexpr TableLayout cardTable{8480, "card", cardFields, 1, Folder::Data, {{{"pxCard", "pxCardRecord"}}}};

// The number leads the key, so rows run 9, 10 where text would put "10" before "9". The text is in
// the key too, so "0042" and "42" can both stand under 42.
inline constexpr FieldLayout cardnumFields[] = {
    N("IntNumber"),
    A("Number", 30),
    A("Name", 30),
};
inline constexpr TableLayout cardnumTable{
    8864, "cardnum", cardnumFields, 2, Folder::Data, {{{"pxCardByNumber", "pxCardByNumberRecord"}}}};

// With the name first, all cards of one name lie together, and the number in the key lets two
// holders share that name.
inline constexpr FieldLayout cardnameFields[] = {
    A("Name", 30),
    A("Number", 30),
};
inline constexpr TableLayout cardnameTable{
    8880, "cardname", cardnameFields, 2, Folder::Data, {{{"pxCardByName", "pxCardByNameRecord"}}}};

// Keyed by card number like the card table, so a card has at most one row here.
inline constexpr FieldLayout miscfldFields[] = {
    A("Number", 30),
    A("Field_1", 25), A("Field_2", 25), A("Field_3", 25), A("Field_4", 25), A("Field_5", 25), A("Field_6", 25),
    A("Field_7", 25), A("Field_8", 25), A("Field_9", 25), A("Field_10", 25), A("Field_11", 25), A("Field_12", 25),
    A("Field_13", 25), A("Field_14", 25), A("Field_15", 25), A("Field_16", 25), A("Field_17", 25), A("Field_18", 25),
};
inline constexpr TableLayout miscfldTable{8752, "miscfld", miscfldFields, 1, Folder::Data, {{{"pxMisc", "pxMiscRecord"}}}};

inline constexpr FieldLayout cardgpFields[] = {
    A("Name", 30),
    A("CGHash", 5),
};
inline constexpr TableLayout cardgpTable{
    8496, "cardgp", cardgpFields, 1, Folder::Data, {{{"pxCardGroupName", "pxCardGroupNameRecord"}}}};

// One row for each member of a group. All three fields are key, so a changed PIN makes a different
// row: the old one has to be deleted, not just overwritten.
inline constexpr FieldLayout cdgroupFields[] = {
    A("Name", 30),
    A("Number", 30),
    A("PIN", 15),
};
inline constexpr TableLayout cdgroupTable{
    8512, "cdgroup", cdgroupFields, 3, Folder::Data, {{{"pxCardGroups", "pxCardGroupsRecord"}}}};

inline constexpr FieldLayout accgroupFields[] = {
    A("Name", 30),
    A("AGHash", 5),
};
inline constexpr TableLayout accgroupTable{
    8384, "accgroup", accgroupFields, 1, Folder::Data, {{{"pxAccessGroup", "pxAccessGroupRecord"}}}};

// The hash lies outside the key, so a pair of access group and card group has one row and one
// hash.
inline constexpr FieldLayout agcgctFields[] = {
    A("AGName", 30),
    A("CGName", 30),
    A("CGHash", 5),
};
inline constexpr TableLayout agcgctTable{8400, "agcgct", agcgctFields, 2, Folder::Data, {{{"pxAGCG", "pxAGCGRecord"}}}};

// The card leads the key, which suits finding the groups of a card; finding the cards of a group
// cannot use the front of this key.
inline constexpr FieldLayout cardagFields[] = {
    A("Card", 30),
    A("Access Group", 30),
};
inline constexpr TableLayout cardagTable{8960, "cardag", cardagFields, 2, Folder::Data, {{{"pxCardAG", "pxCardAGRecord"}}}};

// The first four fields are key and Type is not: a group may have several schedules at one door,
// but the same schedule under the same hash cannot appear with two types.
inline constexpr FieldLayout accschedFields[] = {
    A("Access Group", 30),
    A("Door", 30),
    A("Hash Number", 5),
    A("Time Schedule", 30),
    A("Type", 10),
};
inline constexpr TableLayout accschedTable{
    8432, "accsched", accschedFields, 4, Folder::Data, {{{"pxAccessSchedule", "pxAccessScheduleRecord"}}}};

// One row for each interval of a hash at a door. Times Used holds three characters, so plain
// decimal digits reach 999.
inline constexpr FieldLayout accintFields[] = {
    A("Door", 30),
    A("Hash Number", 5),
    A("Time Interval", 45),
    A("APM Zone", 3),
    A("Times Used", 3),
};
inline constexpr TableLayout accintTable{
    8448, "accint", accintFields, 3, Folder::Data, {{{"pxAccessInterval", "pxAccessIntervalRecord"}}}};

inline constexpr FieldLayout timeschFields[] = {
    A("Name", 30),
    A("Type", 5),
    A("Number", 1),
};
inline constexpr TableLayout timeschTable{
    8672, "timesch", timeschFields, 1, Folder::Data, {{{"pxTimeSchedule", "pxTimeScheduleRecord"}}}};

// The 45 characters of Name match "Time Interval" in accint; narrowing one alone would cut names
// that the other still holds whole. The schedule name is in the key, so two schedules may each
// have an interval of the same name.
inline constexpr FieldLayout timeintFields[] = {
    A("Name", 45),
    A("Time Schedule Name", 30),
    A("Start Time", 5),
    A("Stop Time", 5),
    A("H1 Start Time", 5),
    A("H1 Stop Time", 5),
    A("H2 Start Time", 5),
    A("H2 Stop Time", 5),
    A("Monday", 1),
    A("Tuesday", 1),
    A("Wednesday", 1),
    A("Thursday", 1),
    A("Friday", 1),
    A("Saturday", 1),
    A("Sunday", 1),
};
inline constexpr TableLayout timeintTable{
    8688, "timeint", timeintFields, 2, Folder::Data, {{{"pxTimeInterval", "pxTimeIntervalRecord"}}}};

inline constexpr FieldLayout holidayFields[] = {
    A("Name", 30),
    A("Start Date", 10),
    A("Start Time", 10),
    A("Stop Date", 10),
    A("Stop Time", 10),
    A("List 1", 1),
    A("List 2", 1),
    A("Type", 8),
};
inline constexpr TableLayout holidayTable{8736, "holiday", holidayFields, 1, Folder::Data, {{{"pxHoliday", "pxHolidayRecord"}}}};

// Keyed by the first three fields; ID, Times Used and ModState can change without moving the row.
inline constexpr FieldLayout flrschedFields[] = {
    A("APName", 30),
    A("Hash Number", 5),
    A("Schedule", 30),
    A("ID", 3),
    A("Times Used", 3),
    A("ModState", 3),
};
inline constexpr TableLayout flrschedTable{
    9072, "flrsched", flrschedFields, 3, Folder::Data, {{{"pxFloorSchedule", "pxFloorScheduleRecord"}}}};

// Datakey is the key, so the table itself does not stop two badges from carrying one card number.
// CardNumber is 40 wide here against 30 in the card table.
inline constexpr FieldLayout badgeFields[] = {
    N("Datakey"),
    A("PhotoFile", 12),
    N("Template"),
    A("Changed", 1),
    A("Name", 40),
    A("CardNumber", 40),
    A("Field1", 40), A("Field2", 40), A("Field3", 40), A("Field4", 40),
    A("Field5", 40), A("Field6", 40), A("Field7", 40), A("Field8", 40),
};
// Stays a Paradox-engine file even in SQL mode.
inline constexpr TableLayout badgeTable{8976, "badge", badgeFields, 1, Folder::BadgeFile, {{{"pxBadge", "pxBadgeRecord"}}}};

// "Password" holds a salted password hash, never the password itself; the field is wide
// enough for the hash text.
inline constexpr FieldLayout operatorFields[] = {
    A("UserId", 15),
    A("Name", 30),
    A("Password", 128),
    N("Privilege Mask"),
};
// UserId alone is the key, so two accounts may share a Name.
inline constexpr TableLayout operatorTable{
    8704, "operator", operatorFields, 1, Folder::Data, {{{"pxOperator", "pxOperatorRecord"}}}};
// "Privilege Mask" with every right: the seventeen privilege bits, the last being "Master" (what
// the operator editor stores when Master is checked).
inline constexpr unsigned operatorAllPrivileges = 0x1FFFF;

} // namespace orvessa::schema
