#pragma once
// Input point numbers on an APM: the highest number its model offers (8, and 8 more per input
// module on a 4420p or 4420k, never above 99, the last the three-character Address holds),
// the numbers its doors keep (each door's contact input, and with exit inputs 8, and 7 on a
// two-door APM), and how many input points its list takes.
#include <string>
#include <vector>

namespace orvessa {

inline constexpr int kLowestInputNumber = 1, kHighestInputNumber = 99;
inline constexpr int kInputsPerModule = 8;

// An APM as the input rules see it.
struct ApmInputFacts {
    bool found = false;      // its "apm" row
    bool modelFound = false; // its model row (4420p and 4420k only)
    std::string type;
    bool dualDoor = false;
    bool egress = false;
    int highest = kInputsPerModule;
    bool elevator = false; // a 4420k with a non-zero Floors
};

ApmInputFacts ReadApmInputFacts(const std::string &network, const std::string &apm);

// A point of the APM as the rules read it: its Type and decimal Address.
struct ApmPoint {
    std::string type;
    int address = 0;
};
std::vector<ApmPoint> ReadApmPoints(const std::string &network, const std::string &apm);

// The input numbers within 1-99 that the doors, the exit inputs and the input points take.
std::vector<bool> TakenInputNumbers(const ApmInputFacts &apm, const std::vector<ApmPoint> &points);
// Every number from 1 to the highest that is not taken, ascending.
std::vector<int> FreeInputNumbers(const ApmInputFacts &apm, const std::vector<ApmPoint> &points);

// How many input points the APM's list may hold: 1 without an "apm" row; else its highest
// number less each door's contact (and exit, with exit inputs), plus the tamper input when it
// is there.
int InputCapacity(const ApmInputFacts &apm, long doorCount, bool hasTamper);

} // namespace orvessa
