#include "ioserver/points/door_check_rows.h"

#include "common/pxmanager.h"
#include "ioserver/app/timer.h"
#include "platform/dbengine/write_count.h"

namespace orvessa {

namespace {

// How long rows read for the checks are used; the checks of one server tick fall within it.
constexpr std::uint32_t kSharedForMs = 250;
// The checks of a moment that read for themselves before the tables are read whole.
constexpr int kDirectChecks = 4;

// The key of a point row, into key (its room kept from key to key).
void pointKey(const pxPointRecord &row, std::string &key) {
    key.assign(row.Text("Name"));
    key += '\x1f';
    key += row.Text("Network");
    key += '\x1f';
    key += row.Text("APM");
}

// A condition on a text field matches whatever trailing blanks the row's text has.
std::string doorKey(const char *door) {
    std::string key = door;
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    return key;
}

// Every row of the table to keep, in key order; false when the table could not be read to its end.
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
    bool read = false;   // the kept rows were read in this moment
};

Moment &moment() {
    static Moment m;
    return m;
}

// One set of rows, read again in each moment that needs it: its room is kept.
DoorCheckRows &keptRows() {
    static DoorCheckRows rows;
    return rows;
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
    DoorCheckRows &rows = keptRows();
    if (!m.read) {
        if (!rows.Read()) {
            m.direct = true;
            return nullptr;
        }
        m.read = true;
    } else if (!rows.Current()) {
        // This program wrote one of the tables: the rest of the moment reads for itself.
        m.direct = true;
        return nullptr;
    }
    return &rows;
}

bool DoorCheckRows::Read() {
    pxPoint points;
    pxAccessSchedule schedules;
    pxAccessInterval intervals;
    writes_.clear();
    // Counted before the reads, so a change made meanwhile counts as made after them.
    for (const _pxClass *table : {static_cast<const _pxClass *>(&points), static_cast<const _pxClass *>(&schedules),
                                  static_cast<const _pxClass *>(&intervals)})
        writes_.emplace_back(table->FullPath(), dbengine::localWriteCount(table->FullPath()));
    return refresh(pointsRead_, points, [&] { return readPoints(points); }) &&
           refresh(schedulesRead_, schedules,
                   [&] {
                       schedules_.clear();
                       return readAll<pxAccessSchedule, pxAccessScheduleRecord>(
                           schedules, [&](const pxAccessScheduleRecord &row) {
                               schedules_[doorKey(row.Text("Door"))].push_back(row);
                           });
                   }) &&
           refresh(intervalsRead_, intervals, [&] {
               intervals_.clear();
               return readAll<pxAccessInterval, pxAccessIntervalRecord>(
                   intervals,
                   [&](const pxAccessIntervalRecord &row) { intervals_[doorKey(row.Text("Door"))].push_back(row); });
           });
}

template <class ReadRows> bool DoorCheckRows::refresh(TableRead &last, const _pxClass &table, ReadRows read) {
    // Taken before the read, so a change made meanwhile counts as made after it.
    dbengine::FileVersion now;
    const bool known = dbengine::fileVersion(table.FullPath(), now);
    if (known && last.known && last.path == table.FullPath() && last.version == now)
        return true;
    last.known = false; // read again next time, whatever this read comes to
    if (!read())
        return false;
    last = {table.FullPath(), now, known};
    return true;
}

bool DoorCheckRows::readPoints(pxPoint &table) {
    // The rows of inputs and outputs are no check's.
    const pxConditions doors{{pxPointRecord::Index("Type"), "Access"}};
    std::size_t count = 0;
    bool sameKeys = true;
    // A key changed or moved leaves views of it in the index: the index goes before.
    const auto keysChange = [&] {
        if (sameKeys)
            pointIndex_.clear();
        sameKeys = false;
    };
    // Each row is read straight into its place.
    const auto place = [&]() -> pxPointRecord & {
        if (count == points_.size()) {
            keysChange();
            points_.emplace_back();
            pointKeys_.emplace_back();
        }
        return points_[count];
    };
    for (bool found = table.SelectWhere(place(), doors); found; found = table.SelectNext(place(), doors)) {
        pointKey(points_[count], probeKey_);
        if (pointKeys_[count] != probeKey_) {
            keysChange();
            pointKeys_[count] = probeKey_;
        }
        ++count;
    }
    const dbengine::Result last = table.LastResult();
    table.SelectEnd();
    if (last != dbengine::kOk && last != dbengine::kAtEnd) {
        pointIndex_.clear();
        pointCount_ = 0; // indexed again by the next read
        return false;
    }
    if (!sameKeys || count != pointCount_) {
        pointIndex_.clear();
        pointCount_ = count;
        for (std::size_t i = 0; i < count; ++i)
            pointIndex_.emplace(pointKeys_[i], i); // the first of a key, as a read by key finds
    }
    return true;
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
    probe_.SetText("Name", name);
    probe_.SetText("Network", network);
    probe_.SetText("APM", apm);
    pointKey(probe_, probeKey_);
    const auto found = pointIndex_.find(std::string_view(probeKey_));
    return found == pointIndex_.end() ? nullptr : &points_[found->second];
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
