#pragma once
// The tables the APMs command opens for the run of its list and editors, and the model rows:
// every model's table holds the first fields of one list (Name, Network, Egress, ...), so a
// field has the same index in each model row that has it.
#include "common/pxtables/pxtables.h"

#include <memory>

namespace orvessa {

struct APMTables {
    pxAPM apms;
    pxAPM4410 apm4410;
    pxAPM4420 apm4420;
    pxAPM4420e apm4420e;
    pxAPM4420p apm4420p;
    pxAPM4420k apm4420k;
    pxNetwork networks;
    pxAccessPoint doors;
    pxInputPoint inputs;
    pxOutputPoint outputs;
    pxPoint points;
    pxTimeSchedule schedules;

    // The model's table by its code (1-5); null for any other.
    pxClass *ModelTable(int model);
};

// An empty row of the model's table; null for a code outside 1-5.
std::unique_ptr<pxRecord> NewModelRow(int model);
// A copy of a model row of that model.
std::unique_ptr<pxRecord> CopyModelRow(int model, const pxRecord &row);

// Field indexes of the model rows.
namespace apmfield {
using Row = pxAPM4420kRecord;
inline constexpr int Name = Row::Index("Name"), Network = Row::Index("Network"), Egress = Row::Index("Egress"),
                     ExitKeypad = Row::Index("Exit Keypad"), EventBufferSize = Row::Index("Event Buffer Size"),
                     DuplicateTimeout = Row::Index("Duplicate Timeout"), CardFormat = Row::Index("Card Format"),
                     MaxOccupancy = Row::Index("Max Occupancy"),
                     MaxOccupancyOutput = Row::Index("Max Occupancy Output"),
                     DisableEntryHead = Row::Index("Disable Entry Head"),
                     CurrentOccupancy = Row::Index("Current Occupancy"), SiteCodes = Row::Index("Site Codes"),
                     EgressMessage = Row::Index("Egress Message"), Floors = Row::Index("Floors");
} // namespace apmfield

} // namespace orvessa
