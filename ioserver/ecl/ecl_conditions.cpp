// The seventeen conditions. Tables are read afresh at each evaluation through table objects of
// the condition's own (never the server's shared row buffers), so a module sees what the
// other programs wrote a moment ago.
#include "common/objectpath.h"
#include "common/timedate.h"
#include "ioserver/ecl/ecl_host.h"
#include "ioserver/ecl/ecl_script.h"

#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace orvessa {

using ecl::ScriptLine;

namespace {

// Point state codes.
constexpr long kClosed = 1, kOpen = 2, kSecure = 3, kAccess = 5, kLatchOn = 10, kLatchOff = 11;
// Card event codes at an entry reader; an exit reader's are 0x400 higher.
constexpr int kValidAccess = 2048;
constexpr int kFirstInvalid = 2052, kLastInvalid = 2057;
constexpr int kExitReader = 0x400;
constexpr std::size_t kHostNameBuffer = 256;
constexpr int kMinutesPerDay = 1440;
// The minute of the day falling by more than this means a new day.
constexpr int kDayWrapMinutes = 60;

bool inSlots(int n) { return n >= 1 && n <= Script::kSlots; }

// A name longer than a table's field would be cut there and could name another row.
bool fitsField(const std::string &text) { return text.size() < kAtFieldSize; }

bool equalsNoCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool pointRowExists(const std::string &point, const std::string &network, const std::string &apm,
                    pxPointRecord &row) {
    if (!fitsField(point) || !fitsField(network) || !fitsField(apm))
        return false;
    row.SetText("Name", point);
    row.SetText("Network", network);
    row.SetText("APM", apm);
    pxPoint points;
    return points.Find(row);
}

} // namespace

bool Script::IfCardEqual(const ScriptLine &line) const {
    return !line.argument.empty() && line.argument == event_.cardText;
}

bool Script::IfCardInGroup(const ScriptLine &line) const {
    if (line.argument.empty() || !fitsField(line.argument) || !fitsField(event_.cardText))
        return false;
    pxCardGroups groups;
    pxCardGroupsRecord row;
    return groups.FindWhere(row, {{pxCardGroupsRecord::Index("Name"), line.argument},
                                  {pxCardGroupsRecord::Index("Number"), event_.cardText}});
}

bool Script::IfCardValid() const {
    return event_.code == kValidAccess || event_.code == kValidAccess + kExitReader;
}

// Duress, mask error and parity error are neither valid nor invalid.
bool Script::IfCardInvalid() const {
    const int code = event_.code;
    return (code >= kFirstInvalid && code <= kLastInvalid) ||
           (code >= kFirstInvalid + kExitReader && code <= kLastInvalid + kExitReader);
}

bool Script::PointState(const std::string &path, long &state) const {
    // Each part as "%[^@]" reads it: up to the next "@", and only after non-empty parts.
    char network[ecl::kLongestLine], apm[ecl::kLongestLine], point[ecl::kLongestLine];
    if (!ParseAtField1(network, path.c_str()) || !ParseAtField2(apm, path.c_str()) ||
        !ParseAtField3(point, path.c_str()))
        return false;
    pxPointRecord row;
    if (!pointRowExists(point, network, apm, row))
        return false;
    state = std::strtol(row.Text("Current State"), nullptr, 10);
    return true;
}

bool Script::IfPointOpen(const ScriptLine &line) const {
    long state = 0;
    return PointState(line.argument, state) && (state == kOpen || state == kLatchOn);
}

bool Script::IfPointClosed(const ScriptLine &line) const {
    long state = 0;
    return PointState(line.argument, state) && (state == kClosed || state == kLatchOff);
}

bool Script::IfPointAccess(const ScriptLine &line) const {
    long state = 0;
    return PointState(line.argument, state) && state == kAccess;
}

bool Script::IfPointSecure(const ScriptLine &line) const {
    long state = 0;
    return PointState(line.argument, state) && state == kSecure;
}

bool Script::IfPointInGroup(const ScriptLine &line) const {
    pxPointRecord point;
    if (line.argument.empty() || !fitsField(line.argument) ||
        !pointRowExists(event_.point, event_.network, event_.apm, point))
        return false;
    pxPointGroup groups;
    pxPointGroupRecord row;
    return groups.FindWhere(row, {{pxPointGroupRecord::Index("Name"), line.argument},
                                  {pxPointGroupRecord::Index("Point"), event_.point},
                                  {pxPointGroupRecord::Index("APM"), event_.apm},
                                  {pxPointGroupRecord::Index("Network"), event_.network}});
}

// Counters compare as unsigned 32-bit numbers: a negative value stands for a large one.
bool Script::IfCounterGreater(const ScriptLine &line) const {
    return inSlots(line.first) &&
           static_cast<std::uint32_t>(Counter(line.first)) > static_cast<std::uint32_t>(line.second);
}

bool Script::IfCounterEqual(const ScriptLine &line) const {
    return inSlots(line.first) &&
           static_cast<std::uint32_t>(Counter(line.first)) == static_cast<std::uint32_t>(line.second);
}

bool Script::IfCounterLess(const ScriptLine &line) const {
    return inSlots(line.first) &&
           static_cast<std::uint32_t>(Counter(line.first)) < static_cast<std::uint32_t>(line.second);
}

bool Script::IfTimerExpired(const ScriptLine &line) {
    IOTimer *timer = Timer(line.first);
    return timer && timer->Expired(line.second != 0);
}

// The argument already ends at the first ")"; its commas belong to the name.
bool Script::IfTsActive(const ScriptLine &line) {
    return host_.IsTimeScheduleActive(line.argument, timedate().GetSeconds());
}

// Each slot fires once a day, in its minute. A new day clears the marks: the minute of the
// day falling by more than an hour, or a date other than that of the last evaluation (a
// module whose lines run only now and then would otherwise keep its marks across days).
bool Script::IfTime(const ScriptLine &line) {
    if (!inSlots(line.first))
        return false;
    const timedate now;
    const int minute = now.Hour() * 60 + now.Minute();
    const std::int64_t day = timedate::DateToDayNumber({now.Year(), now.Month(), now.Day()});
    if (minute < lastMinute_ - kDayWrapMinutes || day != lastDay_)
        fired_.fill(false);
    lastMinute_ = minute;
    lastDay_ = day;
    const int wanted = line.second;
    if (fired_[line.first - 1] || wanted < 0 || wanted >= kMinutesPerDay || minute != wanted)
        return false;
    fired_[line.first - 1] = true;
    return true;
}

bool Script::IfComputerName(const ScriptLine &line) const {
    char name[kHostNameBuffer] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return false;
    return equalsNoCase(name, line.argument);
}

bool Script::IfUserId(const ScriptLine &line) const { return host_.OperatorName() == line.argument; }

} // namespace orvessa
