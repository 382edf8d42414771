/*
 * Finds the rows that name a time schedule by scanning the access schedule, point, door and
 * network tables in that order, and turns each hit into a place with two display texts. The
 * report, the rename check and the delete check share this one collector and differ in the search
 * options they pass and in what they read from the result. Since the scan order is fixed, the
 * first hit alone is enough to pick the delete's message number.
 */
#include "card/schedules/schedule_uses.h"

#include "common/pxtables/pxtables.h"
#include "common/strlist.h"

namespace orvessa {

namespace {

constexpr int MessageBuiltIn = 826, MessageInAccessGroup = 834, MessageUsed = 833, MessageInNetwork = 835;

// The role text of the places other than access schedules: a first line, then the role name
// in double quotes.
std::string role(const char *firstLine, const char *name) {
    return std::string(firstLine) + "\n\"" + name + "\"";
}

struct PointRole {
    const char *type, *item, *firstLine, *name;
};
constexpr PointRole kPointRoles[] = {
    {"Access", "Door : ", "Used as a :", "Door Open Schedule"},
    {"Input", "Input : ", "Used as a :", "Shunt Schedule"},
    {"Output", "Output : ", "Used as an :", "On Schedule"},
};

// Matches the type text exactly. Type "Input" with name "Lobby" gives the item "Input : Lobby" and
// a role naming "Shunt Schedule"; a type outside the table gives empty texts, so Listed() is false
// for it.
ScheduleUse pointUse(const char *type, const char *name) {
    for (const PointRole &r : kPointRoles)
        if (std::string(type) == r.type)
            return {ScheduleUsePlace::Point, r.item + std::string(name), role(r.firstLine, r.name)};
    return {ScheduleUsePlace::Point, {}, {}};
}

// Visits the rows of the table whose field holds the schedule, in the table layer's order,
// until visit answers false.
template <typename Table, typename Row, typename Visit>
void eachRowWith(int field, const std::string &schedule, Visit visit) {
    Table table;
    Row row;
    const pxConditions named{{field, schedule}};
    // The visit runs inside the loop condition, so a false answer stops before another row is
    // fetched, and SelectEnd still closes the selection.
    for (bool more = table.SelectWhere(row, named); more && visit(row); more = table.SelectNext(row, named)) {
    }
    table.SelectEnd();
}

class UseCollector {
public:
    UseCollector(const std::string &schedule, ScheduleUseSearch search) : schedule_(schedule), search_(search) {}

    std::vector<ScheduleUse> Run() {
        if (schedule_.empty())
            return {};
        eachRowWith<pxAccessSchedule, pxAccessScheduleRecord>(pxAccessScheduleRecord::Index("Time Schedule"), schedule_, [this](auto &row) {
            return Take({ScheduleUsePlace::AccessSchedule, std::string("AccGrp : ") + row.Text("Access Group"),
                         std::string("Access Schedule used with\n Door : ") + row.Text("Door")});
        });
        // With firstOnly, one access schedule is enough and the point table is not opened.
        if (Done())
            return uses_;
        eachRowWith<pxPoint, pxPointRecord>(pxPointRecord::Index("Time Schedule"), schedule_, [this](auto &row) {
            return Take(pointUse(row.Text("Type"), row.Text("Name")));
        });
        if (search_.accessPoints && !Done())
            eachRowWith<pxAccessPoint, pxAccessPointRecord>(pxAccessPointRecord::Index("Contact Schedule"), schedule_, [this](auto &row) {
                return Take({ScheduleUsePlace::AccessPoint, std::string("Door : ") + row.Text("Name"),
                             role("Used as a :", "Position Sensor Shunt Schedule")});
            });
        if (!Done())
            eachRowWith<pxNetwork, pxNetworkRecord>(pxNetworkRecord::Index("Connect Schedule"), schedule_, [this](auto &row) {
                return Take({ScheduleUsePlace::Network, std::string("Network : ") + row.Text("Name"),
                             role("Used as a :", "Connect Schedule")});
            });
        return uses_;
    }

private:
    // False when the search ends here.
    bool Take(ScheduleUse use) {
        // The use is stored before Done is asked, so a firstOnly search ends holding exactly one
        // entry.
        uses_.push_back(std::move(use));
        return !Done();
    }
    bool Done() const { return search_.firstOnly && !uses_.empty(); }

    // Held by reference: the caller's string must outlive the collector, as it does in
    // FindScheduleUses.
    const std::string &schedule_;
    ScheduleUseSearch search_;
    std::vector<ScheduleUse> uses_;
};

} // namespace

std::vector<ScheduleUse> FindScheduleUses(const std::string &schedule, ScheduleUseSearch search) {
    return UseCollector(schedule, search).Run();
}

// Adds to what the list already holds. The answer can be lower than the number of uses, because
// points of an unlisted type are passed over.
int FindUsers(const std::string &schedule, StringPairList &pairs) {
    int added = 0;
    for (const ScheduleUse &use : FindScheduleUses(schedule))
        if (use.Listed()) {
            pairs.Add(StringPair(use.item.c_str(), use.role.c_str()));
            ++added;
        }
    return added;
}

bool ScheduleIsUsed(const std::string &schedule) {
    return !FindScheduleUses(schedule, {.accessPoints = true, .firstOnly = true}).empty();
}

// The built-in names are refused before any table is read, whether or not something uses them.
int ScheduleDeleteRefusal(const std::string &schedule) {
    if (schedule == "<Always>" || schedule == "<Never>")
        return MessageBuiltIn;
    const auto uses = FindScheduleUses(schedule, {.accessPoints = false, .firstOnly = true});
    if (uses.empty())
        return 0;
    // Door sensors were left out of the search, so the default case can only be a network.
    switch (uses.front().place) {
    case ScheduleUsePlace::AccessSchedule: return MessageInAccessGroup;
    case ScheduleUsePlace::Point: return MessageUsed;
    default: return MessageInNetwork;
    }
}

} // namespace orvessa
