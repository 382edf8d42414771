/*
 * Works out which output numbers an APM offers and how many points and schedule intervals they
 * allow. ReadApmOutputFacts reads the tables once into an ApmOutputFacts, and the other functions
 * compute from that and from the points passed in, without reading a table. FreeOutputNumbers
 * builds on TakenOutputNumbers and relies on the highest number staying within 68.
 */
#include "hardware/outputs/output_numbers.h"

#include "common/pxtables/pxtables.h"
#include "hardware/doors/door_points.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

// Looks up the model row under the APM's own name and network. Without such a row the caller keeps
// its defaults, 4 outputs and no elevator.
template <typename Table, typename Row> bool readModel(const pxAPMRecord &apm, Row &row) {
    row.SetText("Name", apm.Text("Name"));
    row.SetText("Network", apm.Text("Network"));
    return Table().Find(row);
}

// With 3 modules this gives 4 + 12 = 16, with 16 modules 68, and with 20 the sum of 84 is capped
// at 68. A negative count is taken as 0.
int highestOf(int modules) {
    return std::min(kOutputsPerModule + kOutputsPerModule * std::max(modules, 0), kHighestOutputNumber);
}

} // namespace

ApmOutputFacts ReadApmOutputFacts(const std::string &network, const std::string &apm) {
    ApmOutputFacts facts;
    pxAPMRecord row;
    row.SetText("Name", apm);
    row.SetText("Network", network);
    if (!pxAPM().Find(row))
        return facts;
    facts.found = true;
    facts.type = row.Text("Type");
    facts.dualDoor = std::strcmp(row.Text("Dual Door"), "Y") == 0;
    if (facts.type == "4420p") {
        pxAPM4420pRecord model;
        if (readModel<pxAPM4420p>(row, model))
            facts.highest = highestOf(std::atoi(model.Text("Output Modules")));
    } else if (facts.type == "4420k") {
        pxAPM4420kRecord model;
        if (readModel<pxAPM4420k>(row, model)) {
            facts.highest = highestOf(std::atoi(model.Text("Output Modules")));
            facts.elevator = std::atoi(model.Text("Floors")) != 0;
        }
    }
    return facts;
}

std::vector<bool> TakenOutputNumbers(const ApmOutputFacts &apm, const std::vector<ApmPoint> &points) {
    // Indexed by the output number itself, so there are 69 places and place 0 stays unused.
    std::vector<bool> taken(kHighestOutputNumber + 1, false);
    if (apm.elevator)
        for (int n = 1; n <= kOutputsPerModule; ++n)
            taken[static_cast<std::size_t>(n)] = true;
    for (const ApmPoint &p : points) {
        if (p.type == "Access") {
            taken[p.address == kFirstReaderAddress ? 1 : 3] = true;
        } else if (p.type == "Output") {
            const int n = p.address - kOutputBase;
            // An address outside the output range would index past the vector, so it is skipped.
            if (n >= kLowestOutputNumber && n <= kHighestOutputNumber)
                taken[static_cast<std::size_t>(n)] = true;
        }
    }
    return taken;
}

// An elevator APM with one module has highest 8 and 1-4 taken, which leaves 5, 6, 7 and 8.
std::vector<int> FreeOutputNumbers(const ApmOutputFacts &apm, const std::vector<ApmPoint> &points) {
    const std::vector<bool> taken = TakenOutputNumbers(apm, points);
    std::vector<int> free;
    for (int n = kLowestOutputNumber; n <= apm.highest; ++n)
        if (!taken[static_cast<std::size_t>(n)])
            free.push_back(n);
    return free;
}

int ScheduleIntervalsFor(const ApmOutputFacts &apm, int n) {
    if (!apm.found)
        return 0;
    if (apm.type == "4410")
        return n == 2 ? 1 : 0;
    if (apm.type == "4420")
        return n == 1 ? 2 : n == 2 ? 1 : 0;
    return 4;
}

// With highest 16 and two doors this gives 14; an elevator APM without modules gets 4 - 4 = 0.
int OutputCapacity(const ApmOutputFacts &apm, long doorCount) {
    if (apm.elevator)
        return apm.highest - kOutputsPerModule;
    return static_cast<int>(apm.highest - doorCount);
}

} // namespace orvessa
