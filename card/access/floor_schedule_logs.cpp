// The floor-schedule checks run after an access group is saved: each reads the whole of its
// tables and writes what it finds wrong to its log, CR LF between lines, no end mark.
#include "card/access/floor_schedule_check.h"

#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "platform/paths/paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Rewrites the log; a log that cannot be written is left out and said so on the log stream.
void writeLog(const char *file, const std::string &report) {
    const std::filesystem::path host(orvessa::paths::hostPath(file));
    // A folder that cannot be created is not reported here: the open below then fails, and the
    // message at the end covers it.
    std::error_code ignored;
    if (host.has_parent_path())
        std::filesystem::create_directories(host.parent_path(), ignored); // the drive's folder
    // Truncating even for an empty report clears the findings of the previous check; binary mode
    // keeps the CR LF pairs as they are written.
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    if (out)
        out << report;
    // Closing before the test flushes the buffer, so a write that fails only at that point, as on
    // a full disk, is still reported.
    out.close();
    if (!out)
        std::fprintf(stderr, "orvessa: floor schedules: the log %s could not be written\n", host.c_str());
}

struct FloorAccessSchedule {
    std::string group, door, hash, schedule;
};

} // namespace

bool FloorScheduleCheck::VerifyFloorSchedules() {
    // The rows are collected first and the select is ended before FindRow looks anything up, so no
    // lookup runs inside the open select.
    std::vector<FloorAccessSchedule> floors;
    pxAccessScheduleRecord row;
    const pxConditions floorType{{pxAccessScheduleRecord::Index("Type"), "Floor"}};
    for (bool found = accessSchedules_->SelectWhere(row, floorType); found;
         found = accessSchedules_->SelectNext(row, floorType))
        floors.push_back({row.Text("Access Group"), row.Text("Door"), row.Text("Hash Number"), row.Text("Time Schedule")});
    accessSchedules_->SelectEnd();

    bool consistent = true;
    std::string report;
    for (const FloorAccessSchedule &floor : floors) {
        pxFloorScheduleRecord stored;
        // The lookup goes by hash number and time schedule, not by door or group; access schedules
        // that share a missing pair therefore each get their own entry in the log.
        if (FindRow(stored, floor.hash.c_str(), floor.schedule.c_str()))
            continue;
        report += "\r\n\r\nERROR : NO FLRSCHED FOR ACCSCHED \r\nACCESS GROUP:" + floor.group + "\r\nACCESSPOINT: " +
                  floor.door + "     SCHEDULE: " + floor.schedule;
        consistent = false;
    }
    writeLog(kFloorScheduleLog, report);
    return consistent;
}

bool FloorScheduleCheck::WriteUsageLog() {
    std::vector<pxFloorScheduleRecord> rows;
    pxFloorScheduleRecord row;
    for (bool found = floorSchedules_->SelectWhere(row); found; found = floorSchedules_->SelectNext(row))
        rows.push_back(row);
    floorSchedules_->SelectEnd();

    bool consistent = true;
    std::string report;
    for (const pxFloorScheduleRecord &stored : rows) {
        const int fs = StoredNumber(stored.Text("Times Used"));
        StringList uses;
        // There is no condition on the access group, so the uses of all groups count together. The
        // door names themselves are not used, only how many come back: a row with Times Used 3 and
        // two matching access schedules is logged as FS 3, AS 2.
        accessSchedules_->GetFieldValuesWhere(uses, pxAccessScheduleRecord::Index("Door"),
                                              {{pxAccessScheduleRecord::Index("Type"), "Floor"},
                                               {pxAccessScheduleRecord::Index("Hash Number"), stored.Text("Hash Number")},
                                               {pxAccessScheduleRecord::Index("Time Schedule"), stored.Text("Schedule")}});
        const int as = static_cast<int>(uses.GetItemsInContainer());
        if (as == fs)
            continue;
        report += std::string("\r\nACCESSPOINT: ") + stored.Text("APName") + "     SCHEDULE: " + stored.Text("Schedule") +
                  "\r\nFS TimesUsed:" + std::to_string(fs) + "  AS TimesUsed:" + std::to_string(as);
        consistent = false;
    }
    // A log that cannot be written does not change the result, which depends on the rows alone.
    writeLog(kFloorUsageLog, report);
    return consistent;
}
