#pragma once
// The audit trail: one row per action of the system in the daily audit tables ("au" + MMDDYY
// in the history folder), on when [Commander] "Audit" is. It keeps the tables of yesterday,
// today and tomorrow at hand, so a row stamped a little before or after midnight lands in its
// own day's file, and moves them on by a day when the clock passes midnight.
#include "common/pxtables/daily_tables.h"
#include "common/timedate.h"

#include <cstdint>
#include <memory>

class AuditTrail {
public:
    AuditTrail();
    ~AuditTrail();

    // Appends a row for the action `code` with up to three texts (any may be null), placed by
    // the code. A time of 0 is now. Does nothing while the trail is off.
    void Write(unsigned code, const char *text1, const char *text2, const char *text3, timedate::Seconds time = 0);

    bool Enabled() const { return enabled_; }
    // 00:00:00 of the day the trail takes for today.
    timedate::Seconds Day() const { return day_; }

    AuditTrail(const AuditTrail &) = delete;
    AuditTrail &operator=(const AuditTrail &) = delete;

private:
    void Insert(pxAudit &table, pxAuditRecord &row);
    void RollToNextDay(timedate::Seconds clockDay);
    void WriteToOtherDay(timedate::Seconds time, pxAuditRecord &row);

    bool enabled_ = false;
    std::int32_t handleCounter_ = 0;
    timedate::Seconds day_ = 0;
    std::unique_ptr<pxAudit> yesterday_, today_, tomorrow_;
};
