/*
 * Builds the rows of a small demonstration site through the table layer and reports how many of
 * the door's card rows are still waiting. The row builders all go through one insert helper that
 * looks a row up before adding it, while the port row and its settings are rewritten on each run.
 * Steps run in order of reference, from port and responses through panel, points and schedule to
 * cards, and are chained so the first failure stops the rest and leaves its reason in the shared
 * error string. Rows link to each other by repeated names and by the door's hash number, so those
 * texts must agree across functions.
 */
#include "tools/orvessa-run/sample_site.h"

#include "common/pxtables/pxtables.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ini/ini.h"
#include "tables/door_cards.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace orvessa::run {
namespace {

// A field named at compile time and its text.
template <class Record>
struct FieldText {
    typename Record::FieldName field;
    std::string text;
};
// The list only refers to a temporary array that lives until the end of the call, so it may be
// read during InsertOnce but not stored. Callers spell out the record type because it cannot be
// deduced from nested braces.
template <class Record>
using Fields = std::initializer_list<FieldText<Record>>;

// Writes the row unless one with its key is there; false (and what) only when the write failed.
template <class Table, class Record>
bool InsertOnce(Fields<Record> fields, std::string &error, Table table = Table()) {
    Record row;
    for (const FieldText<Record> &f : fields)
        row.SetText(f.field, f.text);
    // The lookup gets a copy, so whatever Find does to its argument, the row to insert keeps the
    // texts set above.
    Record probe = row;
    // A match counts as success and the stored row is left alone, even where its other fields
    // differ from the ones asked for. A false result leads to the insert whatever its cause, so
    // error is only ever set by a failed Insert.
    if (table.Find(probe))
        return true;
    if (table.Insert(row))
        return true;
    // The first listed field stands for the row in the message, so the list must not be empty. For
    // the network row, which starts with Name, the message quotes "Demo".
    error = "cannot add the sample row \"" + fields.begin()->text + "\" to table \"" + table.TableName() + "\"";
    return false;
}

// The card read and the grant the launcher shows stay listed at the operator station.
bool AddResponses(std::string &error) {
    // These names are repeated as text in the exception fields of the door, input and output rows
    // below, so renaming one here means renaming it there too.
    for (const char *name : {"Valid Access", "Invalid Access", "Door Forced", "Door Command", "Input Alarm",
                             "Input Normal", "Output Command"}) {
        // The names are plain character pointers, so == would compare addresses and not text. Of
        // the seven, "Valid Access" and "Door Command" get Alert "Y" and the other five get "N".
        const bool shown = std::strcmp(name, "Valid Access") == 0 || std::strcmp(name, "Door Command") == 0;
        if (!InsertOnce<pxException, pxExceptionRecord>(
                {{"Name", name}, {"Priority", "1"}, {"Log", "Y"}, {"History", "Y"}, {"Alert", shown ? "Y" : "N"}},
                error))
            return false;
    }
    return true;
}

// Adds the network and then the APM that names it; the second is not tried if the first fails.
// Address and model come from place but pass through InsertOnce, so once the APM row is found, a
// later run with another address or model does not change it.
bool AddPanel(const PanelPlace &place, std::string &error) {
    return InsertOnce<pxNetwork, pxNetworkRecord>({{"Name", kNetwork},
                                                   {"Type", "Direct"},
                                                   {"Protocol", "4420"},
                                                   {"Time Area", "0"},
                                                   {"Site Code", "0"},
                                                   {"Baud Rate", "9600"},
                                                   {"Comm Port", kPortId},
                                                   {"In Use", "N"},
                                                   // a remote port connects by the schedule only
                                                   {"Connect Schedule", "<Always>"},
                                                   {"Modified", "N"}},
                                                  error) &&
           InsertOnce<pxAPM, pxAPMRecord>({{"Name", kApm},
                                           {"Network", kNetwork},
                                           {"Address", std::to_string(place.address)},
                                           {"Type", place.model},
                                           {"Dual Door", "N"},
                                           {"Anti Passback", "N"},
                                           {"Enabled", "Y"},
                                           {"Reserved", "N"},
                                           {"Initialized", "N"}, // the server initializes it as it starts
                                           {"Modified", "N"}},
                                          error);
}

// Adds the general row that the door, both inputs and the light each need. What is particular to a
// kind of point goes into a second table under the same name, network and APM. The hash is empty
// for everything but the door.
bool AddPoint(const char *name, const char *address, const char *type, const char *hash, std::string &error) {
    return InsertOnce<pxPoint, pxPointRecord>({{"Name", name},
                                               {"Network", kNetwork},
                                               {"APM", kApm},
                                               {"Address", address},
                                               {"Type", type},
                                               {"Hash Number", hash},
                                               {"Current State", "3"},
                                               {"Enabled", "Y"},
                                               {"Shunted", "N"},
                                               {"Initialized", "Y"},
                                               {"Modified", "N"}},
                                              error);
}

// Adds the input details for the two points AddPoints has just created, so the names must match
// the ones it passes to AddPoint. An open input raises "Input Alarm" and a closed one "Input
// Normal", both rows of AddResponses.
bool AddInputs(std::string &error) {
    for (const char *name : {"Lobby Motion", "Lobby Window"})
        if (!InsertOnce<pxInputPoint, pxInputPointRecord>({{"Name", name},
                                                           {"Network", kNetwork},
                                                           {"APM", kApm},
                                                           {"Normal State", "C"},
                                                           {"Open Name", "Alarm"},
                                                           {"Closed Name", "Normal"},
                                                           {"Open Exception", "Input Alarm"},
                                                           {"Closed Exception", "Input Normal"}},
                                                          error))
            return false;
    return true;
}

bool AddPoints(std::string &error) {
    // Kept in a local so that the pointer handed to AddPoint stays valid during the call. With
    // kDoorHash at 1 the text is "1", the same value AddSchedule writes and AddCards uses to pick
    // the door's card table.
    const std::string hash = std::to_string(kDoorHash);
    return AddPoint(kDoor, "20", "Access", hash.c_str(), error) &&
           InsertOnce<pxAccessPoint, pxAccessPointRecord>({{"Name", kDoor},
                                                           {"Network", kNetwork},
                                                           {"APM", kApm},
                                                           {"Strike Point", "301"},
                                                           {"Switch Point", "101"},
                                                           {"Strike Time", "5"},
                                                           {"Locked", "N"},
                                                           {"Valid Access Exception", "Valid Access"},
                                                           {"InValid Access Exception", "Invalid Access"},
                                                           {"Forced Open Exception", "Door Forced"},
                                                           {"Command Exception", "Door Command"}},
                                                          error) &&
           AddPoint("Lobby Motion", "102", "Input", "", error) && AddPoint("Lobby Window", "103", "Input", "", error) &&
           AddInputs(error) && AddPoint("Lobby Light", "302", "Output", "", error) &&
           InsertOnce<pxOutputPoint, pxOutputPointRecord>({{"Name", "Lobby Light"},
                                                           {"Network", kNetwork},
                                                           {"APM", kApm},
                                                           {"Open Name", "On"},
                                                           {"Closed Name", "Off"},
                                                           {"Command Exception", "Output Command"},
                                                           {"Pulse Length", "5"}},
                                                          error);
}

// An interval that always holds, its schedule, and the door's zone for it.
bool AddSchedule(std::string &error) {
    const std::string hash = std::to_string(kDoorHash);
    // Each row follows the ones it names: the interval names schedule "Always", the access
    // schedule joins group "Staff", the door and "Always", and the access interval joins the door
    // to "All Day". AddCards later puts the cards into "Staff", which is what ties them to this
    // door.
    return InsertOnce<pxTimeSchedule, pxTimeScheduleRecord>({{"Name", "Always"}, {"Type", "Door"}, {"Number", "1"}},
                                                            error) &&
           InsertOnce<pxTimeInterval, pxTimeIntervalRecord>({{"Name", "All Day"},
                                                             {"Time Schedule Name", "Always"},
                                                             {"Start Time", "00:00"},
                                                             {"Stop Time", "23:59"},
                                                             {"Monday", "Y"},
                                                             {"Tuesday", "Y"},
                                                             {"Wednesday", "Y"},
                                                             {"Thursday", "Y"},
                                                             {"Friday", "Y"},
                                                             {"Saturday", "Y"},
                                                             {"Sunday", "Y"}},
                                                            error) &&
           InsertOnce<pxAccessGroup, pxAccessGroupRecord>({{"Name", "Staff"}, {"AGHash", "1"}}, error) &&
           InsertOnce<pxAccessSchedule, pxAccessScheduleRecord>({{"Access Group", "Staff"},
                                                                 {"Door", kDoor},
                                                                 {"Hash Number", hash},
                                                                 {"Time Schedule", "Always"},
                                                                 {"Type", "Door"}},
                                                                error) &&
           InsertOnce<pxAccessInterval, pxAccessIntervalRecord>({{"Door", kDoor},
                                                                 {"Hash Number", hash},
                                                                 {"Time Interval", "All Day"},
                                                                 {"APM Zone", "C"},
                                                                 {"Times Used", "1"}},
                                                                error);
}

// The cards, their group, and their rows in the door's card table waiting to go down ("F").
bool AddCards(std::string &error) {
    pxDoorCard doorCards(kDoorHash);
    // On a second run Create fails because the table is there, and that result is accepted. Any
    // other failure ends the step before a card is touched.
    if (!doorCards.Create() && doorCards.LastResult() != dbengine::kTableExists) {
        error = "cannot make the door's card table \"" + doorCards.TableName() + "\"";
        return false;
    }
    for (const char *number : kCards) {
        const std::string name = std::string("Sample card ") + number;
        pxDoorCardRecord probe;
        probe.SetText("Card", number);
        // The search goes by the card number alone, not by the flag. A card whose row has moved on
        // from "F" to "I" is therefore still found and does not get a second row.
        const bool hadRow = doorCards.FindWhere(probe, {{1, number}});
        // The card comes first, then its membership of "Staff", then its row in the door's table
        // if none was found above. That last insert passes its own table object, because the table
        // depends on the door's hash and the default argument would not carry it.
        if (!InsertOnce<pxCard, pxCardRecord>(
                {{"Number", number}, {"Name", name}, {"Master", "N"}, {"Override AntiPassback", "N"}}, error) ||
            !InsertOnce<pxCardAG, pxCardAGRecord>({{"Card", number}, {"Access Group", "Staff"}}, error) ||
            (!hadRow && !InsertOnce<pxDoorCard, pxDoorCardRecord>({{"Flags", "F"}, {"Card", number}}, error,
                                                                  pxDoorCard(kDoorHash))))
            return false;
    }
    return true;
}

} // namespace

// PlacePort runs first because the network row names its port, and the responses come before the
// points that refer to them. A failure leaves the earlier rows in place, and the next run finds
// them and carries on from there.
bool AddSampleInstallation(const PanelPlace &place, std::string &error) {
    return PlacePort(place, error) && AddResponses(error) && AddPanel(place, error) && AddPoints(error) &&
           AddSchedule(error) && AddCards(error);
}

// Unlike the other steps this one overwrites, so a site can be moved between simulator, TCP host
// and serial device by running it again with another place. Simulator and Tcp are treated alike;
// only Serial differs.
bool PlacePort(const PanelPlace &place, std::string &error) {
    const bool serial = place.kind == PanelPlace::Kind::Serial;
    pxComportRecord row;
    row.SetText("Id", kPortId);
    pxComport table;
    // Asked while the row holds nothing but its Id. The answer picks Update or Insert below, and
    // the fields set after it take their values from place in both cases.
    const bool had = table.Find(row);
    row.SetText("Type", serial ? "Serial" : "Remote");
    // A serial port gets an empty address, so an update from a remote setup does not keep the old
    // host.
    row.SetText("IPAddress", serial ? "" : place.host.c_str());
    // A remote port keeps its TCP port number where a serial one keeps its rate.
    row.SetText("Max Baud Rate", serial ? "9600" : std::to_string(place.port).c_str());
    row.SetText("UseDefaults", "Y");
    if (!(had ? table.Update(row) : table.Insert(row))) {
        error = std::string("cannot write the port row \"") + kPortId + "\"";
        return false;
    }
    // Reached only once the port row is written. The first entry ties the port id to the network;
    // the second carries the device for a serial port and no value at all for a remote one.
    if (!ini::writeProfileString("IOServer", kPortId, std::string(kNetwork)) ||
        !ini::writeProfileString("Ports", kPortId,
                                 serial ? std::optional<std::string>(place.device) : std::nullopt)) {
        error = "cannot write the settings file";
        return false;
    }
    return true;
}

// Walks the door's card table and counts rows whose flag is anything but "I". Rows flagged "I" and
// "F" give 1; once both are "I" the result is 0.
int CardRowsPending() {
    pxDoorCard table(kDoorHash);
    pxDoorCardRecord row;
    int pending = 0;
    int rows = 0;
    // The row count goes up after each visited row, whatever its flag, so it can tell a finished
    // load from a walk that met no row.
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row), ++rows)
        if (std::string(row.Text("Flags")) != "I")
            ++pending;
    table.SelectEnd();
    // With no row visited, whether the selection failed or the table is empty, the result is -1. A
    // 0 therefore means at least one row exists and all of them are loaded, which a caller waiting
    // for the load can rely on.
    return rows == 0 ? -1 : pending;
}

} // namespace orvessa::run
