/*
 * Searches the tables of doors, input points and output points for rows that name a given event
 * response. One list of fields drives both the yes-or-no test, which is passed to the shared name
 * lookup, and the report, which opens each table itself and words every hit by the field it was
 * found in.
 */
#include "hardware/responses/response_uses.h"

#include "common/pxtables/pxtables.h"
#include "common/strlist.h"

#include <iterator>

namespace orvessa {

namespace {

using Door = pxAccessPointRecord;
using Input = pxInputPointRecord;
using Output = pxOutputPointRecord;

// Order matters twice: an entry's position selects its wording in Roles, and the fields of one
// table must stand together because CollectResponseUses addresses them by range.
constexpr NamingField Users[] = {
    {NamingTable::Doors, Door::Index("Valid Access Exception")},
    {NamingTable::Doors, Door::Index("InValid Access Exception")},
    {NamingTable::Doors, Door::Index("Duress Exception")},
    {NamingTable::Doors, Door::Index("Door Ajar Exception")},
    {NamingTable::Doors, Door::Index("Forced Open Exception")},
    {NamingTable::Doors, Door::Index("Door Closed Exception")},
    {NamingTable::Doors, Door::Index("Command Exception")},
    {NamingTable::Inputs, Input::Index("Open Exception")},
    {NamingTable::Inputs, Input::Index("Closed Exception")},
    {NamingTable::Outputs, Output::Index("Command Exception")},
};

// What the report says of a hit in the field of the same position.
struct Role {
    const char *article;
    const char *name;
};
constexpr const char *A = "Used as a :", *An = "Used as an :";
constexpr Role Roles[] = {
    {A, "Valid Access Response"}, {An, "InValid Access Response"}, {A, "Duress Response"},
    {A, "Door Ajar Response"},    {A, "Forced Open Response"},     {A, "Door Closed Response"},
    {A, "Command Response"},      {An, "Open Response"},           {A, "Closed Response"},
    {A, "Command Response"},
};
// Checks only that the counts agree; a changed order in one list would still compile and give hits
// the wrong wording.
static_assert(std::size(Roles) == std::size(Users));

// The hits of the fields [first, last) of one table, the table locked meanwhile. Only the
// rows' names are read.
template <class Table>
void collectFrom(const char *item, std::size_t first, std::size_t last, const std::string &name,
                 StringPairList &uses) {
    Table table;
    table.OpenAndLock();
    for (std::size_t i = first; i < last; ++i) {
        const std::string role = std::string(Roles[i].article) + "\n\"" + Roles[i].name + "\"";
        StringList rows;
        // Column 0 supplies the values read, from the rows whose searched field equals the name.
        table.GetFieldValuesWhere(rows, 0, {{Users[i].field, name}});
        for (const nstring &row : rows)
            uses.Add(StringPair((item + std::string(row.Text())).c_str(), role.c_str()));
    }
    table.UnlockAndClose();
}

} // namespace

// The span points at a static array, so it stays valid for the whole run.
std::span<const NamingField> ResponseUsers() { return Users; }

bool IsResponseInUse(const std::string &name) { return NameUsers().FirstUse(name, Users) != nullptr; }

void CollectResponseUses(const std::string &name, StringPairList &uses) {
    // Half-open ranges into Users: 0 to 6 are doors, 7 and 8 inputs, 9 outputs. A field added to
    // one table shifts the bounds after it.
    collectFrom<pxAccessPoint>("Door : ", 0, 7, name, uses);
    collectFrom<pxInputPoint>("Input : ", 7, 9, name, uses);
    collectFrom<pxOutputPoint>("Output : ", 9, 10, name, uses);
}

} // namespace orvessa
