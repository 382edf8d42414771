#include "ioserver/door_check_rows.h"

#include "common/pxmanager.h"
#include "ioserver/io_timer.h"
#include "platform/dbengine/write_count.h"

#include <memory>

namespace orvessa {

namespace {

// How long rows read for the checks are used; the checks of one server tick fall within it.
constexpr std::uint32_t kSharedForMs = 250;
// The checks of a moment that read for themselves before the tables are read whole.
constexpr int kDirectChecks = 4;

std::string pointKey(const std::string &name, const std::string &network, const std::string &apm) {
    std::string key = name;
    key += '\x1f';
    key += network;
    key += '\x1f';
    key += apm;
    return key;
}

// A condition on a text field matches whatever trailing blanks the row's text has.
std::string doorKey(const char *door) {
    std::string key = door;
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    return key;
}

// Every row of the table to keep; false when the table could not be read to its end.
template <class Table, class Record, class Keep> bool readAll(Table &table, Keep keep) {
    Record row;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        keep(row);
    const dbengine::Result last = table.LastResult();
    table.SelectEnd();
    return last == dbengine::kOk || last == dbengine::kAtEnd;
}

struct Moment {
    std::uint32_t start = 0;
    bool open = false;
    int checks = 0;
    bool direct = false; // the rows could not be used in this moment
    std::unique_ptr<DoorCheckRows> rows;
};

Moment &moment() {
    static Moment m;
    return m;
}

} // namespace

const DoorCheckRows *DoorCheckRows::ForCheck() {
    if (UsingSql)
        return nullptr;
    Moment &m = moment();
    const std::uint32_t now = TickCount();
    if (!m.open || now - m.start >= kSharedForMs) {
        m = Moment{};
        m.open = true;
        m.start = now;
    }
    if (m.direct || ++m.checks <= kDirectChecks)
        return nullptr;
    if (!m.rows) {
        auto rows = std::make_unique<DoorCheckRows>();
        if (!rows->Read()) {
            m.direct = true;
            return nullptr;
        }
        m.rows = std::move(rows);
    } else if (!m.rows->Current()) {
        // This program wrote one of the tables: the rest of the moment reads for itself.
        m.rows.reset();
        m.direct = true;
        return nullptr;
    }
    return m.rows.get();
}

bool DoorCheckRows::Read() {
    pxPoint points;
    pxAccessSchedule schedules;
    pxAccessInterval intervals;
    // Counted before the reads, so a change made meanwhile counts as made after them.
    for (const _pxClass *table : {static_cast<const _pxClass *>(&points), static_cast<const _pxClass *>(&schedules),
                                  static_cast<const _pxClass *>(&intervals)})
        writes_.emplace_back(table->FullPath(), dbengine::localWriteCount(table->FullPath()));
    return readAll<pxPoint, pxPointRecord>(points,
                                           [&](const pxPointRecord &row) {
                                               points_.emplace(pointKey(row.Text("Name"), row.Text("Network"),
                                                                        row.Text("APM")),
                                                               row);
                                           }) &&
           readAll<pxAccessSchedule, pxAccessScheduleRecord>(
               schedules, [&](const pxAccessScheduleRecord &row) { schedules_[doorKey(row.Text("Door"))].push_back(row); }) &&
           readAll<pxAccessInterval, pxAccessIntervalRecord>(
               intervals, [&](const pxAccessIntervalRecord &row) { intervals_[doorKey(row.Text("Door"))].push_back(row); });
}

bool DoorCheckRows::Current() const {
    for (const auto &[path, count] : writes_)
        if (dbengine::localWriteCount(path) != count)
            return false;
    return true;
}

const pxPointRecord *DoorCheckRows::Point(const std::string &name, const std::string &network,
                                          const std::string &apm) const {
    // The key as the table's record holds it, as a read by key would seek it.
    pxPointRecord key;
    key.SetText("Name", name);
    key.SetText("Network", network);
    key.SetText("APM", apm);
    const auto found = points_.find(pointKey(key.Text("Name"), key.Text("Network"), key.Text("APM")));
    return found == points_.end() ? nullptr : &found->second;
}

const std::vector<pxAccessScheduleRecord> &DoorCheckRows::Schedules(const std::string &door) const {
    static const std::vector<pxAccessScheduleRecord> none;
    const auto found = schedules_.find(doorKey(door.c_str()));
    return found == schedules_.end() ? none : found->second;
}

const std::vector<pxAccessIntervalRecord> &DoorCheckRows::Intervals(const std::string &door) const {
    static const std::vector<pxAccessIntervalRecord> none;
    const auto found = intervals_.find(doorKey(door.c_str()));
    return found == intervals_.end() ? none : found->second;
}

} // namespace orvessa
