#pragma once
// Output point numbers on an APM: the highest number its model offers (4, and 4 more per
// output module on a 4420p or 4420k, never above 68), the strikes its doors keep (output 1 for
// door 1, output 3 for door 2), the outputs an elevator APM keeps for its floors (1-4), the
// schedules an output can hold, and how many output points its list takes.
#include "hardware/doors/door_points.h"
#include "hardware/inputs/input_numbers.h"

#include <string>
#include <vector>

namespace orvessa {

inline constexpr int kLowestOutputNumber = 1, kHighestOutputNumber = 68;
inline constexpr int kOutputsPerModule = 4;

// An APM as the output rules see it.
struct ApmOutputFacts {
    bool found = false; // its "apm" row
    std::string type;
    bool dualDoor = false;
    int highest = kOutputsPerModule;
    bool elevator = false; // a 4420k with a non-zero Floors
};

ApmOutputFacts ReadApmOutputFacts(const std::string &network, const std::string &apm);

// The output numbers within 1-68 that the doors, the floors and the output points take.
std::vector<bool> TakenOutputNumbers(const ApmOutputFacts &apm, const std::vector<ApmPoint> &points);
// Every number from 1 to the highest that is not taken, ascending.
std::vector<int> FreeOutputNumbers(const ApmOutputFacts &apm, const std::vector<ApmPoint> &points);

// The largest interval count of a schedule output n of the APM can hold.
int ScheduleIntervalsFor(const ApmOutputFacts &apm, int n);

// How many output points the APM's list may hold: 4 without an "apm" row; else its highest
// number less 4 on an elevator APM, otherwise less one per door.
int OutputCapacity(const ApmOutputFacts &apm, long doorCount);

} // namespace orvessa
