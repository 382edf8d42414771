/*
 * Makes two decisions for the audit trail, from the arguments alone: which fields an action's
 * texts go to, and which daily table takes a row. The clock's day is passed in, so the same
 * arguments give the same answer.
 */
#include "common/audit/audit_rules.h"

#include "common/schema/events.h"

namespace orvessa {
namespace {

constexpr std::int64_t secondsPerDay = 86400;

constexpr int ancData = schema::field(schema::auditTable, "auditAncData");
constexpr int operatorId = schema::field(schema::auditTable, "auditOperator");
constexpr int executable = schema::field(schema::auditTable, "auditExecutable");
constexpr int net = schema::field(schema::auditTable, "auditNet");
constexpr int point = schema::field(schema::auditTable, "auditPoint");

} // namespace

std::array<int, 3> AuditTextFields(unsigned code) {
    switch (code) {
    case 1025:
    case 1028:
        return {ancData, operatorId, executable};
    case 1026:
    case 1027:
        return {ancData, executable, -1};
    case 1029:
    case 1030:
    case 1031:
    case 1032:
        return {net, operatorId, executable};
    case 1035:
    case 1036:
    case 1079:
    case 1128:
    case 1177:
    case 1225:
        return {operatorId, executable, -1};
    default:
        // A code without a case above lands here, so one that stores an operator or executable
        // needs its own.
        return {ancData, net, point};
    }
}

AuditTarget AuditTargetFor(std::int64_t rowDay, std::int64_t trailDay, std::int64_t clockDay) {
    if (rowDay == trailDay)
        return AuditTarget::Today;
    // Days match only as exact starts: with trailDay 864000, 777600 is Yesterday but 777601 falls
    // through to OtherDay.
    if (rowDay == trailDay - secondsPerDay)
        return AuditTarget::Yesterday;
    if (rowDay == trailDay + secondsPerDay)
        return clockDay == rowDay ? AuditTarget::RollToTomorrow : AuditTarget::Tomorrow;
    return AuditTarget::OtherDay;
}

} // namespace orvessa
