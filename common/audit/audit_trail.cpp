#include "common/audit/audit_trail.h"

#include "common/audit/audit_rules.h"
#include "common/pxtables/history_rows.h"
#include "platform/ini/ini.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::size_t auditSettingBufferSize = 30;
// Rows of earlier runs in one second are few; past this many the table refuses for some other reason.
constexpr int kHandleRetries = 1000;

timedate::Seconds StartOfDay(timedate::Seconds seconds) { return timedate(seconds).StartOfDay(); }

std::unique_ptr<pxAudit> MakeAuditTable(timedate::Seconds day) {
    auto table = std::make_unique<pxEvAudit>(day);
    table->Create();
    return table;
}

} // namespace

AuditTrail::AuditTrail() {
    const std::string setting = orvessa::ini::profileString("Commander", "Audit", "N", auditSettingBufferSize);
    enabled_ = orvessa::ini::isFlagOn(setting);
    if (!enabled_)
        return;
    day_ = timedate().StartOfDay();
    handleCounter_ = 0;
    yesterday_ = MakeAuditTable(day_ - timedate::kSecondsPerDay);
    today_ = MakeAuditTable(day_);
    tomorrow_ = MakeAuditTable(day_ + timedate::kSecondsPerDay);
}

AuditTrail::~AuditTrail() = default;

void AuditTrail::Write(unsigned code, const char *text1, const char *text2, const char *text3,
                       timedate::Seconds time) {
    if (!enabled_)
        return;
    if (time == 0)
        time = timedate().GetSeconds();

    pxAuditRecord row;
    row.SetText("auditTimeStampTrig", std::to_string(time));
    row.SetText("auditEHandle", std::to_string(handleCounter_++));
    row.SetText("auditDateTimeTrig", pxDateTimeText(time));
    row.SetText("auditState", std::to_string(code));
    const auto fields = orvessa::AuditTextFields(code);
    const char *texts[] = {text1, text2, text3};
    for (int i = 0; i < 3; ++i)
        if (fields[i] >= 0 && texts[i])
            pxSetText(row, fields[i], texts[i]);

    const timedate::Seconds clockDay = timedate().StartOfDay();
    switch (orvessa::AuditTargetFor(StartOfDay(time), day_, clockDay)) {
    case orvessa::AuditTarget::Today: return Insert(*today_, row);
    case orvessa::AuditTarget::Yesterday: return Insert(*yesterday_, row);
    case orvessa::AuditTarget::Tomorrow: return Insert(*tomorrow_, row);
    case orvessa::AuditTarget::RollToTomorrow:
        Insert(*tomorrow_, row);
        return RollToNextDay(clockDay);
    case orvessa::AuditTarget::OtherDay: return WriteToOtherDay(time, row);
    }
}

void AuditTrail::Insert(pxAudit &table, pxAuditRecord &row) {
    bool written = table.Insert(row);
    // The count starts again with the program: a row identical to one of an earlier run in the
    // same second takes the next handle that run has not used, rather than being lost.
    for (int tries = 0; !written && tries < kHandleRetries; ++tries) {
        pxAuditRecord stored = row;
        if (!table.Find(stored))
            break;
        row.SetText("auditEHandle", std::to_string(handleCounter_++));
        written = table.Insert(row);
    }
    if (!written)
        std::fprintf(stderr, "audit trail: row %s (code %s) not written to %s\n", row.Text("auditEHandle"),
                     row.Text("auditState"), table.FullPath().c_str());
}

// The day changed: today's table becomes yesterday's, tomorrow's today's, and the day after
// gets a table of its own.
void AuditTrail::RollToNextDay(timedate::Seconds clockDay) {
    day_ = clockDay;
    yesterday_->UnlockAndClose();
    yesterday_ = std::move(today_);
    today_ = std::move(tomorrow_);
    tomorrow_ = MakeAuditTable(day_ + timedate::kSecondsPerDay);
}

void AuditTrail::WriteToOtherDay(timedate::Seconds time, pxAuditRecord &row) {
    pxEvAudit table(time);
    table.Create();
    Insert(table, row);
    table.UnlockAndClose();
}
