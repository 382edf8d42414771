/*
 * Declares constant layouts for panels, their model settings, zones, networks and serial ports;
 * nothing here runs. The order of a field list matters: the leading fields, as many as the key
 * count says, form the key, and a field's position sets its string id. The catalogue in schema.cpp
 * points at these tables and checks at compile time that their id ranges stay apart, so adding or
 * moving a field changes ids as well as columns.
 */
#pragma once
// Panels, networks and ports: the APMs, one settings table per APM model, the APM zones,
// the networks and the COM ports.
#include "common/schema/schema.h"

namespace orvessa::schema {
using namespace decl;

inline constexpr FieldLayout apmFields[] = {
    A("Name", 30),
    A("Network", 30),
    A("Address", 3),
    A("Type", 6),
    A("Dual Door", 1),
    A("Card Capacity", 6),
    A("Anti Passback", 1),
    A("Enabled", 1),
    A("Reserved", 1),
    A("Initialized", 1),
    A("Modified", 1),
};
// The key is Name and Network. The eleven fields take the ids 8465 to 8475.
inline constexpr TableLayout apmTable{8464, "apm", apmFields, 2, Folder::Data, {{{"pxAPM", "pxAPMRecord"}}}};

// Each model's table holds the first fields of this list, keyed by the APM's name and network.
inline constexpr FieldLayout apmModelFields[] = {
    A("Name", 30),
    A("Network", 30),
    A("Egress", 1),
    A("Exit Keypad", 1),
    A("Event Buffer Size", 4),
    A("Duplicate Timeout", 2),
    A("Card Format", 30),
    A("Keypad Only", 2),
    A("Max Occupancy", 4),
    A("Max Occupancy Output", 3),
    A("Disable Entry Head", 1),
    A("Current Occupancy", 4),
    A("Site Codes", 20),
    A("Egress Message", 1),
    A("Input Modules", 2),
    A("Output Modules", 2),
    A("Has Battery", 1),
    A("Supervised", 1),
    A("Keypad Index Number", 3),
    A("Keypad Enabled", 1),
    A("Panic On Time", 3),
    A("Panic Timeout", 3),
    A("Output Messages", 1),
    A("Keypad Time Schedule", 30),
    A("Last Message", 6),
    A("Passback Forgiveness", 2),
    A("Open Door On Egress", 1),
    A("Floors", 2),
    A("Sentinel Message", 2),
    A("Custom Wiegand", 60),
    A("Timed Antipassback", 3),
    A("Floor Pulse Time", 3),
    A("Limited Use Enabled", 1),
    A("Valid Access Exception", 30),
    A("InValid Access Exception", 30),
    A("Duress Exception", 30),
    A("Valid String", 30),
    A("Invalid String", 30),
    A("Duress String", 30),
};
// Takes Name, Network, Egress and Exit Keypad only. A field inserted before Exit Keypad would push
// it out of this table and shift the later fields' ids in the larger ones.
inline constexpr TableLayout apm4410Table{
    8208, "apm4410", std::span(apmModelFields).first(4), 2, Folder::Data, {{{"pxAPM4410", "pxAPM4410Record"}}}};
inline constexpr TableLayout apm4420Table{
    8224, "apm4420", std::span(apmModelFields).first(12), 2, Folder::Data, {{{"pxAPM4420", "pxAPM4420Record"}}}};
// Fourteen fields end at id 8254 and the next table starts at 8256, so only one more field fits
// here.
inline constexpr TableLayout apm4420eTable{
    8240, "apm4420e", std::span(apmModelFields).first(14), 2, Folder::Data, {{{"pxAPM4420e", "pxAPM4420eRecord"}}}};
inline constexpr TableLayout apm4420pTable{
    8256, "apm4420p", std::span(apmModelFields).first(26), 2, Folder::Data, {{{"pxAPM4420p", "pxAPM4420pRecord"}}}};
// Takes the whole list of 39 fields, so a field appended to the list appears here only if this
// count is raised too.
inline constexpr TableLayout apm4420kTable{
    8288, "apm4420k", std::span(apmModelFields).first(39), 2, Folder::Data, {{{"pxAPM4420k", "pxAPM4420kRecord"}}}};

// Count is stored in column Uses_Count, because sqlFieldName prefers the SQL name given here to
// the display name.
inline constexpr FieldLayout apmzoneFields[] = {
    A("Name", 30),
    A("Network", 30),
    A("Door", 1),
    A("Zone", 1),
    A("Interval", 45),
    A("Count", 2, "Uses_Count"),
    A("Modified", 1),
};
// The key runs through Zone, so rows with the same Name and Network can differ by Door or Zone.
inline constexpr TableLayout apmzoneTable{8336, "apmzone", apmzoneFields, 4, Folder::Data, {{{"pxAPMZone", "pxAPMZoneRecord"}}}};

inline constexpr FieldLayout networkFields[] = {
    A("Name", 30),
    A("Type", 10),
    A("Protocol", 10),
    A("Time Area", 3),
    A("Site Code", 10),
    A("Connect Schedule", 30),
    A("Description", 250),
    A("Baud Rate", 6),
    A("Comm Port", 10),
    A("Phone Number", 20),
    A("In Use", 1),
    A("Modified", 1),
    A("Password", 12),
    A("IPAddress", 20),
};
// Fourteen fields reach id 8574 and outputpt begins at 8576, which leaves room for one more.
inline constexpr TableLayout networkTable{8560, "network", networkFields, 1, Folder::Data, {{{"pxNetwork", "pxNetworkRecord"}}}};

// Fields 6-12 carry the names of the serial-port control block's members they set.
inline constexpr FieldLayout comportFields[] = {
    A("Id", 10),
    A("Type", 10),
    A("Max Baud Rate", 5),
    A("IPAddress", 20),
    A("UseDefaults", 1),
    A("fOutxCtsFlow", 1),
    A("fOutxDsrFlow", 1),
    A("fDtrContol", 1),
    A("fDsrSensitivity", 1),
    A("fOutX", 1),
    A("fInX", 1),
    A("fRtsControl", 1),
};
// The key is Id, held as text. Names without blanks, such as fOutX, serve unchanged as SQL
// columns, while Max Baud Rate becomes Max_Baud_Rate.
inline constexpr TableLayout comportTable{8528, "comport", comportFields, 1, Folder::Data, {{{"pxComport", "pxComportRecord"}}}};

} // namespace orvessa::schema
