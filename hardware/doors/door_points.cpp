/*
 * Turns a door number into the points it occupies and back, and works out from an APM's stored
 * point addresses which doors are free. ReadApmDoorFacts supplies the door count and egress
 * setting that decide which exit input belongs to which door. ApmPointAddresses supplies the
 * addresses, DoorsTakenBy maps them to doors and FreeDoorNumbers lists what is left. The rest
 * serves the forms: filling and selecting in lists, and finding an unused hash number. The tables
 * are read afresh on each call, with no cached state.
 */
#include "hardware/doors/door_points.h"

#include "common/pxtables/pxtables.h"
#include "common/nstring.h"
#include "common/strlist.h"
#include "platform/ui/list_controls.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace orvessa {

namespace {

// Egress of the model row in the model's own table.
template <typename Table, typename Row> bool egressIn(const pxAPMRecord &apm) {
    // The model row is looked up by the APM's name and network. A missing row counts as having no
    // egress.
    Row row;
    row.SetText("Name", apm.Text("Name"));
    row.SetText("Network", apm.Text("Network"));
    return Table().Find(row) && std::strcmp(row.Text("Egress"), "Y") == 0;
}

} // namespace

// Each model keeps its settings in a table of its own, so the type picks the table. A type not
// listed here has no egress.
bool ModelHasEgress(const pxAPMRecord &apm) {
    const std::string type = apm.Text("Type");
    if (type == "4410")
        return egressIn<pxAPM4410, pxAPM4410Record>(apm);
    if (type == "4420")
        return egressIn<pxAPM4420, pxAPM4420Record>(apm);
    if (type == "4420e")
        return egressIn<pxAPM4420e, pxAPM4420eRecord>(apm);
    if (type == "4420p")
        return egressIn<pxAPM4420p, pxAPM4420pRecord>(apm);
    if (type == "4420k")
        return egressIn<pxAPM4420k, pxAPM4420kRecord>(apm);
    return false;
}

ApmDoorFacts ReadApmDoorFacts(const std::string &network, const std::string &apm) {
    ApmDoorFacts facts;
    pxAPMRecord row;
    row.SetText("Name", apm);
    row.SetText("Network", network);
    if (!pxAPM().Find(row))
        return facts;
    facts.found = true;
    facts.type = row.Text("Type");
    facts.address = row.Text("Address");
    // Anything but "Y" counts as one door.
    facts.doorCount = std::strcmp(row.Text("Dual Door"), "Y") == 0 ? 2 : 1;
    facts.egress = ModelHasEgress(row);
    return facts;
}

// On a two-door APM exit input 8 belongs to door 2, so door 1 uses 7; with one door, door 1 uses
// 8.
DoorPointNumbers DoorPointsFor(int door, int doorCount) {
    if (door == 1)
        return {1, 1, doorCount == 2 ? 7 : 8};
    if (door == 2)
        return {3, 2, 8};
    return {};
}

// With the APM at address "4", door 1 shows "4" unchanged and door 2 shows "5".
std::string ReaderAddressText(const std::string &apmAddress, int door) {
    if (door != 2)
        return apmAddress;
    return std::to_string(std::atol(apmAddress.c_str()) + 1);
}

int DoorNumberOfAddress(const std::string &address) {
    const int value = std::atoi(address.c_str());
    return value == kFirstReaderAddress || value == kFirstReaderAddress + 1 ? value - kFirstReaderAddress + 1 : value;
}

// The addresses mirror DoorPointsFor with the input and output bases added. Address 108 is door
// 2's exit on a two-door APM but door 1's on a one-door APM. Without egress, 107 and 108 take no
// door.
TakenDoors DoorsTakenBy(const std::vector<int> &addresses, const ApmDoorFacts &apm) {
    const bool dual = apm.doorCount == 2;
    TakenDoors taken;
    for (int a : addresses) {
        if (a == 20 || a == 101 || a == 301 || (a == 107 && dual && apm.egress) || (a == 108 && !dual && apm.egress))
            taken.door1 = true;
        if (a == 21 || a == 102 || a == 303 || (a == 108 && dual && apm.egress))
            taken.door2 = true;
    }
    return taken;
}

std::vector<int> ApmPointAddresses(const std::string &network, const std::string &apm) {
    std::vector<int> addresses;
    pxPoint points;
    pxPointRecord row;
    const pxConditions where{{pxPointRecord::Index("Network"), network}, {pxPointRecord::Index("APM"), apm}};
    for (bool found = points.SelectWhere(row, where); found; found = points.SelectNext(row, where))
        addresses.push_back(std::atoi(row.Text("Address")));
    // Ends the selection once the loop has run out of rows.
    points.SelectEnd();
    return addresses;
}

// With nothing taken, a two-door APM gives 2, then 1.
std::vector<int> FreeDoorNumbers(const TakenDoors &taken, int doorCount) {
    std::vector<int> free;
    for (int door = doorCount; door >= 1; --door)
        if (!(door == 1 ? taken.door1 : taken.door2))
            free.push_back(door);
    return free;
}

bool HasFreeDoor(const TakenDoors &taken, int doorCount) { return !FreeDoorNumbers(taken, doorCount).empty(); }

// Matching by beginning lets a stored "N" select "Non-Memory". It also means "Main" selects "Main
// East" if that entry comes before "Main".
bool SelectStoredText(ui::ComboBox &list, const std::string &text) {
    if (text.empty())
        return false;
    const QString wanted = QString::fromStdString(text);
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.itemText(i).startsWith(wanted, Qt::CaseInsensitive)) {
            list.SetSelIndex(i);
            return true;
        }
    return false;
}

void FillTableNames(ui::ComboBox &list, pxClass &table) {
    StringList names;
    table.GetFieldValues(names, 0);
    QStringList texts;
    texts.reserve(names.GetItemsInContainer());
    for (const nstring &name : names)
        texts << QString::fromUtf8(name.Text());
    list.AddStrings(texts);
}

void FillScriptNames(ui::ComboBox &list, pxClass &scripts) {
    FillTableNames(list, scripts);
    list.AddString(kNoScript);
}

// ---- hash numbers ----

DatabasePoints::DatabasePoints() = default;
DatabasePoints::~DatabasePoints() = default;

// Kinds 1 and 5 share base 0 and so draw from the same numbers.
bool DatabasePoints::RangeBase(int kind, long &base) {
    switch (kind) {
    case 1:
    case 5: base = 0; return true;
    case 7: base = 10000; return true;
    case 6: base = 20000; return true;
    case 8: base = 30000; return true;
    default: return false;
    }
}

// The hash numbers in use, read once: one pass over each table rather than one per candidate.
std::set<long> DatabasePoints::TakenNumbers() {
    std::set<long> taken;
    // Empty hash texts are skipped, as they stand for rows without a number.
    const auto add = [&taken](pxClass &&table, int field) {
        StringList hashes;
        table.GetFieldValues(hashes, field);
        for (const nstring &hash : hashes)
            if (hash.Text()[0] != '\0')
                taken.insert(std::atol(hash.Text()));
    };
    add(pxPoint(), pxPointRecord::Index("Hash Number"));
    add(pxPointGroupType(), pxPointGroupTypeRecord::Index("Hash Number"));
    return taken;
}

// Steps by 100 from the seed, so the last two digits stay the same: kind 1 with seed 5 tries 5,
// 105, 205 and so on, and returns 205 if the first two are taken. A seed of 0 starts at 1, and one
// of 10000 or more finds nothing and gives kRangeFull. The number is not reserved, so a second
// call returns it again until a row with it is written.
long DatabasePoints::NextHashNumber(int kind, long seed) {
    long base = 0;
    if (!RangeBase(kind, base))
        return 0;
    long n = seed < 0 ? -seed : seed;
    if (n == 0)
        n = 1;
    const std::set<long> taken = TakenNumbers();
    for (; n < kRangeSize; n += kStep)
        if (!taken.count(base + n))
            return base + n;
    return kRangeFull;
}

} // namespace orvessa
