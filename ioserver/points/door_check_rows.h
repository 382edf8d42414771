#pragma once
// The rows the doors' table checks read, shared by the checks of one moment: the doors' "point"
// rows (Type "Access", the rows the APMs make doors of) by key and the "accsched" and "accint"
// rows by Door, each table read once instead of once per door. A door checks its tables every
// sixth pass, so rows read a moment earlier change nothing a user could see: another program's
// change is read when the rows are next read (a quarter second at most), a change this program
// makes reads them again at once. A table whose file is as it was when last read is not read
// again: its rows stand. A moment with few checks reads directly, as does the SQL server, and
// so does a check whose row is not among the doors' rows.
#include "common/pxtables/pxtables.h"
#include "platform/dbengine/write_count.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvessa {

class DoorCheckRows {
public:
    // The rows for a check made now; null when this check reads its rows itself.
    static const DoorCheckRows *ForCheck();

    // The door row of that key; null when the rows hold none (no such row, or not a door's):
    // the check reads that row itself.
    const pxPointRecord *Point(const std::string &name, const std::string &network, const std::string &apm) const;
    // The door's rows, in key order.
    const std::vector<pxAccessScheduleRecord> &Schedules(const std::string &door) const;
    const std::vector<pxAccessIntervalRecord> &Intervals(const std::string &door) const;

private:
    // A table's rows as last read, and its file's version then.
    struct TableRead {
        std::string path;
        dbengine::FileVersion version;
        bool known = false;
    };

    bool Read();
    // Reads the table's rows again unless its file is as it was at the last read.
    template <class ReadRows> static bool refresh(TableRead &last, const _pxClass &table, ReadRows read);
    bool readPoints(pxPoint &table);
    bool Current() const;

    // The point rows in key order, kept from moment to moment: a read fills the rows of the
    // last one again, and while the table keeps its keys, the index of the keys stands.
    std::vector<pxPointRecord> points_;
    std::vector<std::string> pointKeys_; // of points_[i]
    std::size_t pointCount_ = 0;
    std::unordered_map<std::string_view, std::size_t> pointIndex_; // views of pointKeys_
    // A lookup's key as a key read would seek it (cut to the fields), made without allocating.
    mutable pxPointRecord probe_;
    mutable std::string probeKey_;
    std::unordered_map<std::string, std::vector<pxAccessScheduleRecord>> schedules_;
    std::unordered_map<std::string, std::vector<pxAccessIntervalRecord>> intervals_;
    std::vector<std::pair<std::string, std::uint64_t>> writes_; // each table's local write count when read
    TableRead pointsRead_, schedulesRead_, intervalsRead_;
};

} // namespace orvessa
