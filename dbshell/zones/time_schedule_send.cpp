// TimeScheduleCheck::SendChanges: what the I/O server is told after a time schedule was
// saved.
#include "common/objectpath.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/zones/time_schedule_check.h"
#include "tables/card_lists.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The sender takes these numbers, and VerbOf turns the same number into the command word for the
// log, so changing one changes both.
constexpr std::uint16_t kModifiedCommand = 23;
constexpr std::uint16_t kAddIntervalsCommand = 63;
constexpr std::uint16_t kReadDoorCardCommand = 66;
constexpr std::uint16_t kReadDoorCardGroupCommand = 68;

// The door path of a door's name; empty for a name that is no door (a floor group).
std::string doorPath(pxPoint &points, const char *door) {
    pxPointRecord row;
    if (!points.FindWhere(row, {{pxPointRecord::Index("Name"), door}, {pxPointRecord::Index("Type"), "Access"}}))
        return {};
    nstring path;
    JoinAtFields(path, row.Text("Network"), row.Text("APM"), row.Text("Name"));
    return path.Text();
}

// The card numbers of an access group's card list, when the group has a number.
void addCardsOf(const char *group, SortedStringSet &cards) {
    pxAccessGroupRecord row;
    if (!pxAccessGroup().FindWhere(row, {{pxAccessGroupRecord::Index("Name"), group}}))
        return;
    // atoi gives 0 for an empty or non-numeric AGHash, so such a group ends here and no card table
    // is opened for it.
    const int number = std::atoi(row.Text("AGHash"));
    if (number <= 0)
        return;
    StringList numbers;
    pxAGCard(number).GetFieldValues(numbers, pxAGCardRecord::Index("Card"));
    for (const nstring &card : numbers)
        cards.Add(card);
}

} // namespace

// Sends the commands of one SendChanges. A command whose path or text would break the
// command language never leaves: the first is handed to the sender, which tells the operator
// once; the others are only logged.
class TimeScheduleCheck::ChangeSender {
public:
    ChangeSender(IODispatch *sender, int priority) : sender_(sender), priority_(priority) {}

    void Send(std::uint16_t code, const std::string &path, const char *text = nullptr) {
        // Without a sender the commands are dropped with one log line for the whole call;
        // SendChanges still marks the points and returns true.
        if (!sender_) {
            if (!unsentNoted_)
                std::fprintf(stderr, "orvessa: time schedule: no command sender; the I/O server is not told\n");
            unsentNoted_ = true;
            return;
        }
        // Path and text are both tested. Of three commands that fail the test, the first sets
        // refusedOnce_ and goes on to the sender; the second and third are logged and dropped.
        if (IODispatch::ForgingField(path.c_str(), text, nullptr)) {
            if (refusedOnce_) {
                std::fprintf(stderr, "orvessa: time schedule: \"%s\" for \"%s\" skipped: it would break the command\n",
                             IODispatch::VerbOf(code), text ? text : path.c_str());
                return;
            }
            refusedOnce_ = true;
        }
        if (text)
            sender_->SendCommandText(code, path.c_str(), text, priority_, 0, 0);
        else
            sender_->SendCommand(code, path.c_str(), priority_, 0, 0);
    }

private:
    IODispatch *sender_;
    int priority_;
    bool refusedOnce_ = false;
    bool unsentNoted_ = false;
};

// Collects everything first and sends afterwards. Each door gets one addintervals, then the whole
// set of cards and card groups: with 2 doors, 3 cards and 1 card group that is 2 + 2 * (3 + 1) =
// 10 commands, before those for the points.
bool TimeScheduleCheck::SendChanges(const char *schedule, int priority, int second) {
    if (priority == 0 && second == 0)
        WhenChoice(owner_, &priority, nullptr);
    const SortedStringSet doors = DoorsOfSchedule(schedule);
    SortedStringSet paths, doorsWithPaths;
    pxPoint lookup;
    for (const nstring &door : doors) {
        const std::string path = doorPath(lookup, door.Text());
        if (!path.empty()) {
            paths.Add(nstring(path.c_str()));
            // Only names that proved to be doors go on to the access group search, so a floor
            // group brings in no access groups of its own.
            doorsWithPaths.Add(door);
        }
    }
    const SortedStringSet groups = AccessGroupsAt(doorsWithPaths);
    SortedStringSet cards, cardGroups;
    for (const nstring &group : groups) {
        addCardsOf(group.Text(), cards);
        StringList names;
        cardGroups_->FieldListWhere(names, pxAGCGRecord::Index("CGName"), pxAGCGRecord::Index("AGName"), group.Text());
        for (const nstring &name : names)
            cardGroups.Add(name);
    }
    // One ChangeSender serves the doors and the points alike, because its members keep the limit
    // of one box and one missing-sender line.
    ChangeSender send(ProgramCommandSender(), priority);
    for (const nstring &path : paths)
        send.Send(kAddIntervalsCommand, path.Text());
    for (const nstring &path : paths) {
        for (const nstring &card : cards)
            send.Send(kReadDoorCardCommand, path.Text(), card.Text());
        for (const nstring &group : cardGroups)
            send.Send(kReadDoorCardGroupCommand, path.Text(), group.Text());
    }
    MarkPointsUsing(schedule, "Access", send);
    MarkPointsUsing(schedule, "Output", send);
    return true;
}

// A door can stand in several access schedule rows, for instance for different access groups; the
// set reduces them to one name.
SortedStringSet TimeScheduleCheck::DoorsOfSchedule(const char *schedule) {
    StringList names;
    schedules_->FieldListWhere(names, pxAccessScheduleRecord::Index("Door"),
                               pxAccessScheduleRecord::Index("Time Schedule"), schedule);
    SortedStringSet doors;
    for (const nstring &name : names)
        doors.Add(name);
    return doors;
}

// Takes every access group with a row at these doors, whatever time schedule that row names, so
// the cards sent can belong to groups that do not use the saved schedule.
SortedStringSet TimeScheduleCheck::AccessGroupsAt(const SortedStringSet &doors) {
    SortedStringSet groups;
    for (const nstring &door : doors) {
        StringList names;
        schedules_->FieldListWhere(names, pxAccessScheduleRecord::Index("Access Group"),
                                   pxAccessScheduleRecord::Index("Door"), door.Text());
        for (const nstring &name : names)
            groups.Add(name);
    }
    return groups;
}

// Each point whose own schedule it is, and that is in step with the panel, is marked
// modified and gets "modified", so the I/O server reloads its schedule.
void TimeScheduleCheck::MarkPointsUsing(const char *schedule, const char *type, ChangeSender &send) {
    const pxConditions inStep{{pxPointRecord::Index("Time Schedule"), schedule ? schedule : ""},
                              {pxPointRecord::Index("Type"), type},
                              {pxPointRecord::Index("Modified"), "N"}};
    // The rows are copied and the selection is ended before the first Modify, since Modify changes
    // a field the selection filters on.
    std::vector<pxPointRecord> rows;
    pxPointRecord row;
    for (bool found = points_->SelectWhere(row, inStep); found; found = points_->SelectNext(row, inStep))
        rows.push_back(row);
    points_->SelectEnd();
    for (pxPointRecord &point : rows) {
        const bool marked = points_->Modify(point, [](pxRecord &stored) {
            auto &r = static_cast<pxPointRecord &>(stored);
            // The stored row is tested again because it may have changed since the selection read
            // it; a row no longer at N is left alone and gets no command.
            if (std::string(r.Text("Modified")) != "N")
                return false;
            r.SetText("Modified", "Y");
            return true;
        });
        if (!marked)
            continue;
        nstring path;
        JoinAtFields(path, point.Text("Network"), point.Text("APM"), point.Text("Name"));
        send.Send(kModifiedCommand, path.Text());
    }
}
