/*
 * Works out which input numbers an APM can still give out and how many input points it can hold.
 * ReadApmInputFacts and ReadApmPoints read the database; the functions after them compute from
 * those results alone, so one reading can serve several questions. TakenInputNumbers marks what
 * doors, exit inputs and existing inputs use, and FreeInputNumbers lists the rest up to the
 * model's highest number.
 */
#include "hardware/inputs/input_numbers.h"

#include "common/pxtables/pxtables.h"
#include "hardware/apm/apm_rows.h"
#include "hardware/doors/door_points.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

// Looks up the model row by the APM's own name and network; on success the caller's row holds the
// stored fields.
template <typename Table, typename Row> bool readModel(const pxAPMRecord &apm, Row &row) {
    row.SetText("Name", apm.Text("Name"));
    row.SetText("Network", apm.Text("Network"));
    return Table().Find(row);
}

// The base 8 inputs plus 8 per module: 2 modules give 24, while 12 would give 104 and are capped
// at 99. A negative count is treated as none.
int highestOf(int modules) {
    return std::min(kInputsPerModule + kInputsPerModule * std::max(modules, 0), kHighestInputNumber);
}

} // namespace

ApmInputFacts ReadApmInputFacts(const std::string &network, const std::string &apm) {
    ApmInputFacts facts;
    pxAPMRecord row;
    row.SetText("Name", apm);
    row.SetText("Network", network);
    // Without an APM row the defaults stand: not found, no exit inputs, highest number 8.
    if (!pxAPM().Find(row))
        return facts;
    facts.found = true;
    facts.type = row.Text("Type");
    facts.dualDoor = std::strcmp(row.Text("Dual Door"), "Y") == 0;
    // The models with input modules: their row read once for the modules and the egress.
    if (facts.type == "4420p") {
        pxAPM4420pRecord model;
        facts.modelFound = readModel<pxAPM4420p>(row, model);
        if (facts.modelFound) {
            facts.highest = highestOf(std::atoi(model.Text("Input Modules")));
            facts.egress = std::strcmp(model.Text("Egress"), "Y") == 0;
        }
    } else if (facts.type == "4420k") {
        pxAPM4420kRecord model;
        facts.modelFound = readModel<pxAPM4420k>(row, model);
        if (facts.modelFound) {
            facts.highest = highestOf(std::atoi(model.Text("Input Modules")));
            facts.egress = std::strcmp(model.Text("Egress"), "Y") == 0;
            facts.elevator = std::atoi(model.Text("Floors")) != 0;
        }
    } else {
        // Other models keep 8 as their highest number, and modelFound stays false for them, which
        // here does not mean a failed lookup.
        facts.egress = ModelHasEgress(row);
    }
    return facts;
}

std::vector<ApmPoint> ReadApmPoints(const std::string &network, const std::string &apm) {
    // The two fields alone, read in one pass.
    using P = pxPointRecord;
    std::vector<ApmPoint> points;
    pxPoint table;
    ReadApmRows(table, network, apm, {P::Index("Type"), P::Index("Address")}, {},
                [&](const std::vector<std::string> &row) { points.push_back({row[0], std::atoi(row[1].c_str())}); });
    return points;
}

// The result is indexed by the input number itself, so it has 100 entries and entry 0 is unused.
std::vector<bool> TakenInputNumbers(const ApmInputFacts &apm, const std::vector<ApmPoint> &points) {
    std::vector<bool> taken(kHighestInputNumber + 1, false);
    if (apm.egress) {
        taken[8] = true;
        if (apm.dualDoor)
            taken[7] = true;
    }
    for (const ApmPoint &p : points) {
        if (p.type == "Access") {
            // An access point at any address but the first reader's counts as the second door and
            // takes input 2.
            taken[p.address == kFirstReaderAddress ? 1 : 2] = true;
        } else if (p.type == "Input") {
            const int n = p.address - kInputBase;
            // Addresses outside the input range are skipped, which also keeps the index within the
            // vector.
            if (n >= kLowestInputNumber && n <= kHighestInputNumber)
                taken[static_cast<std::size_t>(n)] = true;
        }
    }
    return taken;
}

// For example, a one-door APM with exit inputs, 8 as highest number, its door defined and no input
// points has 1 and 8 taken, which leaves 2 to 7.
std::vector<int> FreeInputNumbers(const ApmInputFacts &apm, const std::vector<ApmPoint> &points) {
    const std::vector<bool> taken = TakenInputNumbers(apm, points);
    std::vector<int> free;
    for (int n = kLowestInputNumber; n <= apm.highest; ++n)
        if (!taken[static_cast<std::size_t>(n)])
            free.push_back(n);
    return free;
}

// With 24 as highest number, two doors, exit inputs and a tamper input, this gives 24 - 2 * 2 + 1
// = 21.
int InputCapacity(const ApmInputFacts &apm, long doorCount, bool hasTamper) {
    if (!apm.found)
        return 1;
    const long capacity = apm.highest - doorCount * (apm.egress ? 2 : 1) + (hasTamper ? 1 : 0);
    return static_cast<int>(capacity);
}

} // namespace orvessa
