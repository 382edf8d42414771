#pragma once
// A floor of an elevator APM: the output whose relay releases one floor button in the car
// (outputs 305-368 are floors 1-64). It is commanded, given its schedule zones and interlocks
// as an output is; its state follows the panel's output reports and its time schedule, and it
// asks the panel for its state on the elevator's floor check.
#include "ioserver/points/input_output.h"

namespace orvessa {

class IOFloor : public IOOutputPoint {
public:
    IOFloor(IOApm &apm, const std::string &name, int address, bool flag);

    // 2 while the schedule is active, 1 otherwise, written and published when it changes.
    void OnScheduleChange(bool active) override;
    // Asked only of a 4420k panel, and only with [IOServer] GetFloorStates on.
    void RequestState() override;
    // A query's answer changes nothing: the output reports do.
    void SetMode(bool active) override { (void)active; }
    // 1, 7 and 11 store "1", 2 "2", 10 "10"; every report is published.
    void SetState(int address, int code, timedate::Seconds time) override;

    bool queriesStates() const { return queryStates_; }

private:
    bool queryStates_ = false;
};

} // namespace orvessa
