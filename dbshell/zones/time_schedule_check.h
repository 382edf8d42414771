#pragma once
// TimeScheduleCheck: for the time-schedule editor, how many intervals a time schedule may
// hold where it is used (as the time schedule of an access schedule on a door, as a door's
// own time schedule, as an output point's), whether one more interval fits, and after the
// schedule was saved the downloads that tell the I/O server: the intervals, cards and card
// groups of the doors that use it, and a "modified" for each door or output point whose own
// schedule it is, so the server reloads that point's schedule.
//
// Panels are told apart as 4410, 4420 and the larger models: a 4420k has the limits of the
// 4420e and 4420p, and a panel whose row is missing, or whose Type is no model word, the
// 4410's, the strictest.
#include "common/strlist.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;
class pxAGCG;
class pxAccessInterval;
class pxAccessSchedule;
class pxAPM;
class pxPoint;
class pxTimeInterval;

class TimeScheduleCheck {
public:
    // A schedule without a name yet has no users: it takes any interval, up to 8.
    TimeScheduleCheck(QWidget *owner, const char *schedule);
    ~TimeScheduleCheck();
    TimeScheduleCheck(const TimeScheduleCheck &) = delete;
    TimeScheduleCheck &operator=(const TimeScheduleCheck &) = delete;

    // Takes the interval into the schedule when every user still fits; an interval the
    // schedule holds already counts once. An empty name is refused.
    bool AddInterval(const char *interval);
    bool RemoveInterval(const char *interval);
    // How many intervals the schedule may hold: AddInterval takes one while the schedule
    // holds fewer.
    int FreeSlots();
    // After a save: "addintervals" to each door that uses the schedule through an access
    // group, its cards ("readdcard") and card groups ("readdcardgroup"), each once; the
    // points whose own schedule it is are marked modified and get "modified". Priority and
    // second value both 0: the priority follows [Database Prefs] "When". Commands go
    // through the program's command sender; a text the sender refuses is skipped with a log
    // line, the operator seeing at most one box for the call.
    bool SendChanges(const char *schedule, int priority, int second);

    const SortedStringSet &Intervals() const { return intervals_; }

private:
    // A door or output point whose own time schedule this is.
    struct UsingPoint {
        std::string name, network, apm;
        int address = 0;
        int model = 0;
    };

    int PanelModel(const std::string &network, const std::string &apm);
    StringList AccessScheduleDoors();
    int DoorLimit(const char *door);
    std::vector<UsingPoint> PointsUsing(const char *type);
    int CountWith(const std::string &interval) const;
    bool DoorsTake(const std::string &interval);
    bool PointsTake(int count);
    int AccessScheduleFigure();
    int DoorPointFigure();
    int OutputPointFigure();

    class ChangeSender;
    SortedStringSet DoorsOfSchedule(const char *schedule);
    SortedStringSet AccessGroupsAt(const SortedStringSet &doors);
    void MarkPointsUsing(const char *schedule, const char *type, ChangeSender &send);

    QWidget *owner_;
    std::string name_;
    SortedStringSet intervals_;
    std::unique_ptr<pxAGCG> cardGroups_;
    std::unique_ptr<pxAccessInterval> accessIntervals_;
    std::unique_ptr<pxAccessSchedule> schedules_;
    std::unique_ptr<pxAPM> apms_;
    std::unique_ptr<pxPoint> points_;
    std::unique_ptr<pxTimeInterval> timeIntervals_;
};
