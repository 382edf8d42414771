#pragma once
// The rows the doors' table checks read, shared by the checks of one moment: the "point" rows
// by key and the "accsched" and "accint" rows by Door, each table read once instead of once
// per door. A door checks its tables every sixth pass, so rows read a moment earlier change
// nothing a user could see: another program's change is read when the rows are next read (a
// quarter second at most), a change this program makes reads them again at once. A moment
// with few checks reads directly, as does the SQL server.
#include "common/pxtables/pxtables.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvessa {

class DoorCheckRows {
public:
    // The rows for a check made now; null when this check reads its rows itself.
    static const DoorCheckRows *ForCheck();

    // The point row of that key; null when the table has none.
    const pxPointRecord *Point(const std::string &name, const std::string &network, const std::string &apm) const;
    // The door's rows, in key order.
    const std::vector<pxAccessScheduleRecord> &Schedules(const std::string &door) const;
    const std::vector<pxAccessIntervalRecord> &Intervals(const std::string &door) const;

private:
    bool Read();
    bool Current() const;

    std::unordered_map<std::string, pxPointRecord> points_;
    std::unordered_map<std::string, std::vector<pxAccessScheduleRecord>> schedules_;
    std::unordered_map<std::string, std::vector<pxAccessIntervalRecord>> intervals_;
    std::vector<std::pair<std::string, std::uint64_t>> writes_; // each table's local write count when read
};

} // namespace orvessa
