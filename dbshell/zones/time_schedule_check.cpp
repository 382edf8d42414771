// TimeScheduleCheck: how many intervals a time schedule may hold where it is used.
#include "dbshell/zones/time_schedule_check.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/zones/apm_model.h"
#include "dbshell/zones/point_addresses.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Decides whether a time schedule can take one more interval, given the places that use it. The
// constructor loads the intervals the schedule holds; AddInterval tests the new count against the
// doors reached through access schedules and against the door and output points naming the
// schedule, and changes only the list in memory. FreeSlots answers from the same sources with the
// smallest limit. Both rest on PanelModel, which turns a point's APM into a model code.
constexpr std::size_t kScheduleNameLength = 30;
constexpr int kMostIntervals = 8;
// No count exceeds it, and in a std::min it leaves the other figure standing, so it needs no
// special case.
constexpr int kUnlimited = INT_MAX;
// The intervals of a larger panel's door or output schedule.
constexpr int kLargePanelIntervals = 4;

// A 4420k counts as large too, because PanelModel reports it as a 4420e.
bool isLarge(int model) { return model == kModel4420e || model == kModel4420p; }

// How many intervals a door's own schedule may hold on its panel.
int doorPointLimit(int address, int model) {
    if (address == kFirstDoorAddress)
        return model == kModel4410 ? 1 : model == kModel4420 ? 2 : kLargePanelIntervals;
    if (address == kSecondDoorAddress)
        return isLarge(model) ? kLargePanelIntervals : 1;
    return kUnlimited;
}

// How many intervals an output's own schedule may hold, unless the first output using the
// schedule lies on a larger panel.
int outputPointLimit(int address, int model) {
    const bool small = model == kModel4410 || model == kModel4420;
    // Address 302 gives case 1, so a 4410 or 4420 allows one interval there. A limit of 0 refuses
    // every interval, as for 303 on those models or an address outside 301 to 304.
    switch (address - kFirstOutputAddress) {
    case 0: return model == kModel4410 ? 1 : model == kModel4420 ? 2 : kUnlimited;
    case 1: return small ? 1 : kUnlimited;
    case 2:
    case 3: return small ? 0 : kUnlimited;
    default: return 0;
    }
}

} // namespace

TimeScheduleCheck::TimeScheduleCheck(QWidget *owner, const char *schedule)
    : owner_(owner), name_(std::string(schedule ? schedule : "").substr(0, kScheduleNameLength)),
      cardGroups_(std::make_unique<pxAGCG>()), accessIntervals_(std::make_unique<pxAccessInterval>()),
      schedules_(std::make_unique<pxAccessSchedule>()), apms_(std::make_unique<pxAPM>()),
      points_(std::make_unique<pxPoint>()), timeIntervals_(std::make_unique<pxTimeInterval>()) {
    // A schedule without a name has no stored intervals or uses to look up, so the list starts
    // empty.
    if (name_.empty())
        return;
    StringList names;
    timeIntervals_->FieldListWhere(names, pxTimeIntervalRecord::Index("Name"),
                                   pxTimeIntervalRecord::Index("Time Schedule Name"), name_.c_str());
    for (const nstring &name : names)
        intervals_.Add(name);
}

TimeScheduleCheck::~TimeScheduleCheck() = default;

// An APM that is missing or has an unknown type counts as a 4410, the model with the lowest limits
// here.
int TimeScheduleCheck::PanelModel(const std::string &network, const std::string &apm) {
    pxAPMRecord row;
    if (!apms_->FindWhere(row, {{pxAPMRecord::Index("Network"), network}, {pxAPMRecord::Index("Name"), apm}}))
        return kModel4410;
    const int model = ApmModelCode(row.Text("Type"));
    if (model == kModel4420k)
        return kModel4420e;
    return model == 0 ? kModel4410 : model;
}

StringList TimeScheduleCheck::AccessScheduleDoors() {
    StringList doors;
    schedules_->FieldListWhere(doors, pxAccessScheduleRecord::Index("Door"),
                               pxAccessScheduleRecord::Index("Time Schedule"), name_.c_str());
    return doors;
}

// A door on a 4410 holds one interval; 8 otherwise.
int TimeScheduleCheck::DoorLimit(const char *door) {
    const pxConditions named{{pxPointRecord::Index("Name"), door}, {pxPointRecord::Index("Type"), "Access"}};
    std::vector<std::pair<std::string, std::string>> panels;
    pxPointRecord row;
    for (bool found = points_->SelectWhere(row, named); found; found = points_->SelectNext(row, named))
        panels.emplace_back(row.Text("Network"), row.Text("APM"));
    points_->SelectEnd();
    // One 4410 among the panels with a door of this name is enough for the limit of 1. The scan
    // has ended by now, so the early return leaves none open.
    for (const auto &[network, apm] : panels)
        if (PanelModel(network, apm) == kModel4410)
            return 1;
    return kMostIntervals;
}

std::vector<TimeScheduleCheck::UsingPoint> TimeScheduleCheck::PointsUsing(const char *type) {
    const pxConditions using_{{pxPointRecord::Index("Time Schedule"), name_}, {pxPointRecord::Index("Type"), type}};
    std::vector<UsingPoint> found;
    pxPointRecord row;
    for (bool more = points_->SelectWhere(row, using_); more; more = points_->SelectNext(row, using_))
        found.push_back({row.Text("Name"), row.Text("Network"), row.Text("APM"), std::atoi(row.Text("Address")), 0});
    points_->SelectEnd();
    // The model is filled in after the scan; until then it is 0.
    for (UsingPoint &point : found)
        point.model = PanelModel(point.network, point.apm);
    return found;
}

// An interval already held does not count twice: with three held, a new one gives 4, a known one
// 3.
int TimeScheduleCheck::CountWith(const std::string &interval) const {
    const int held = static_cast<int>(intervals_.GetItemsInContainer());
    return intervals_.HasMember(nstring(interval.c_str())) ? held : held + 1;
}

bool TimeScheduleCheck::AddInterval(const char *interval) {
    const std::string name = interval ? interval : "";
    if (name.empty())
        return false;
    // Without a name there are no uses to test, so the interval is accepted at once.
    if (!name_.empty() && !(DoorsTake(name) && PointsTake(CountWith(name))))
        return false;
    intervals_.Add(nstring(name.c_str()));
    return true;
}

// Fewer intervals cannot exceed a limit, so nothing is tested.
bool TimeScheduleCheck::RemoveInterval(const char *interval) {
    intervals_.Detach(nstring(interval));
    return true;
}

// Each door that an access schedule gives this schedule, with its stored intervals.
bool TimeScheduleCheck::DoorsTake(const std::string &interval) {
    for (const nstring &door : AccessScheduleDoors()) {
        StringList held;
        accessIntervals_->FieldListWhere(held, pxAccessIntervalRecord::Index("Time Interval"),
                                         pxAccessIntervalRecord::Index("Door"), door.Text());
        // Counts what the door holds from all its access intervals, not just this schedule's. A
        // door on a 4410 holding one interval refuses a different one (2 > 1) but takes the same
        // one again.
        const int count = static_cast<int>(held.GetItemsInContainer()) + (held.HasMember(interval.c_str()) ? 0 : 1);
        if (count > DoorLimit(door.Text()))
            return false;
    }
    return true;
}

bool TimeScheduleCheck::PointsTake(int count) {
    for (const UsingPoint &door : PointsUsing("Access"))
        if (count > doorPointLimit(door.address, door.model))
            return false;
    const std::vector<UsingPoint> outputs = PointsUsing("Output");
    // The first output found decides for all: if its panel is large, 4 intervals pass and 5 fail,
    // and the other outputs are not looked at.
    if (!outputs.empty() && isLarge(outputs.front().model))
        return count <= kLargePanelIntervals;
    for (const UsingPoint &output : outputs)
        if (count > outputPointLimit(output.address, output.model))
            return false;
    return true;
}

// The result is a limit for the whole schedule; intervals already held are not subtracted.
int TimeScheduleCheck::FreeSlots() {
    if (name_.empty())
        return kMostIntervals;
    return std::min({AccessScheduleFigure(), DoorPointFigure(), OutputPointFigure()});
}

int TimeScheduleCheck::AccessScheduleFigure() {
    int figure = kMostIntervals;
    for (const nstring &door : AccessScheduleDoors())
        figure = std::min(figure, DoorLimit(door.Text()));
    return figure;
}

int TimeScheduleCheck::DoorPointFigure() {
    const std::vector<UsingPoint> doors = PointsUsing("Access");
    int figure = kMostIntervals;
    // Matters for a door at an address other than 20 or 21, where doorPointLimit sets no limit.
    // Later doors can still lower the figure, for example to 2 for address 20 on a 4420.
    if (!doors.empty() && isLarge(doors.front().model))
        figure = kLargePanelIntervals;
    for (const UsingPoint &door : doors)
        figure = std::min(figure, doorPointLimit(door.address, door.model));
    return figure;
}

int TimeScheduleCheck::OutputPointFigure() {
    const std::vector<UsingPoint> outputs = PointsUsing("Output");
    if (!outputs.empty() && isLarge(outputs.front().model))
        return kLargePanelIntervals;
    int figure = kMostIntervals;
    // Unlimited outputs leave the figure at 8; one with limit 0 brings it to 0.
    for (const UsingPoint &output : outputs)
        figure = std::min(figure, outputPointLimit(output.address, output.model));
    return figure;
}
