/*
 * Keeps the fixed table of reports and answers questions about it by index. The three lookups turn
 * a code, a menu command or a title into that index, and the rights functions take the index from
 * there. ReportsClosedFor is HasReportRight run over the whole table, so opening and closing
 * follow one rule. MaskOf produces the integer mask these tests work on.
 */
#include "reports/app/report_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace orvessa::reports {

// A row's position is its ReportIndex value, so a row may only be moved or inserted together with
// that enum and kReportCount.
const std::array<ReportEntry, kReportCount> kReports = {{
    {'1', 32775, "&Cardholder", "Cardholder Report", ReportRight::Bit, 0x10},
    {'2', 32769, "&Authorized Access", "Authorized Access Report", ReportRight::Bit, 0x1},
    {'3', 32781, "Card S&tates", "Card States Report", ReportRight::Bit, 0x10},
    {'4', 32786, "Card &Difference", "Card Difference Report", ReportRight::Bit, 0x10},
    {'5', 32770, "&Point States", "Point States Report", ReportRight::Bit, 0x4},
    {'6', 32771, "Card &Events", "Card Events Report", ReportRight::Bit, 0x10},
    {'7', 32772, "Point E&vents", "Point Events Report", ReportRight::Bit, 0x4},
    {'8', 32787, "Syste&m Events", "System Events Report", ReportRight::Bit, 0x400},
    {'9', 32773, "&Operator", "Operator Report", ReportRight::ExactMask, kOperatorReportMask},
    {'0', 32774, "&System", "System Configuration Report", ReportRight::Bit, 0x400},
}};

std::optional<int> ReportByCode(char code) {
    for (int i = 0; i < kReportCount; ++i)
        if (kReports[i].code == code)
            return i;
    return std::nullopt;
}

std::optional<int> ReportByCommand(int commandId) {
    for (int i = 0; i < kReportCount; ++i)
        if (kReports[i].commandId == commandId)
            return i;
    return std::nullopt;
}

std::optional<int> ReportByTitle(const std::string &title) {
    for (int i = 0; i < kReportCount; ++i)
        if (title == kReports[i].title)
            return i;
    return std::nullopt;
}

// With mask 0x11 the bit test passes for Cardholder (0x10) and Authorized Access (0x1) and fails
// for Point States (0x4). The Operator report needs the mask to equal 0x1FFFF exactly, so even one
// extra bit refuses it. An index outside the table, negative ones included, makes at() throw.
bool HasReportRight(int report, long mask) {
    const ReportEntry &r = kReports.at(static_cast<std::size_t>(report));
    return r.rightKind == ReportRight::ExactMask ? mask == r.right : (mask & r.right) != 0;
}

// With the whole mask nothing closes; otherwise the Operator report always, and every other
// report whose bit the new mask lacks.
std::vector<int> ReportsClosedFor(long mask) {
    std::vector<int> closed;
    if (mask == kOperatorReportMask)
        return closed;
    // The indexes come out in ascending order; mask 0x10 gives 1, 4, 6, 7, 8 and 9.
    for (int i = 0; i < kReportCount; ++i)
        if (!HasReportRight(i, mask))
            closed.push_back(i);
    return closed;
}

long MaskOf(double privilegeMask) {
    // NaN would pass through the clamp unchanged and has no defined integer value, so it becomes a
    // mask without rights.
    if (std::isnan(privilegeMask))
        return 0;
    // Clamping comes before the cast because converting an out-of-range double is undefined.
    // 4294967295.0 becomes 2147483647, and 16.9 is cut to 16.
    const double low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::clamp(privilegeMask, low, high)));
}

} // namespace orvessa::reports
