#pragma once
// The ten reports of the report manager: the code the operator stations send, the Reports
// menu's command and text, the title (the document's title, the report window's caption and
// the view's settings section), and the privilege test that lets an operator open it.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::reports {

enum class ReportRight { Bit, ExactMask };

struct ReportEntry {
    char code;
    int commandId;
    const char *menuText;
    const char *title;
    ReportRight rightKind;
    long right; // the bit, or the whole mask that must match
};

inline constexpr int kReportCount = 10;
// The reports in the order of their document templates (and of the tool bar).
extern const std::array<ReportEntry, kReportCount> kReports;

// Indexes into kReports.
enum ReportIndex {
    RptCardholder = 0,
    RptAccess,
    RptCardStates,
    RptCardDifference,
    RptPointStates,
    RptCardEvents,
    RptPointEvents,
    RptSystemEvents,
    RptOperator,
    RptSystem,
};

// Privileges the report manager itself tests.
inline constexpr long kPrivilegeViewReports = 0x1000;
inline constexpr long kPrivilegePrintSetup = 0x800;
inline constexpr long kOperatorReportMask = 0x1FFFF;

std::optional<int> ReportByCode(char code);
std::optional<int> ReportByCommand(int commandId);
std::optional<int> ReportByTitle(const std::string &title);

// Whether an operator with this privilege mask may open the report.
bool HasReportRight(int report, long mask);
// The reports an operator change to this mask closes.
std::vector<int> ReportsClosedFor(long mask);

// The privilege mask of an operator row's "Privilege Mask", held to 32 bits.
long MaskOf(double privilegeMask);

} // namespace orvessa::reports
