#pragma once
// What the save and the delete of an input or output point write, as one unit each: the
// point's "point" row and its detail row ("inputpt" or "outputpt"); on a rename, its new name in
// the point-group rows that name it (a row marked "D" is dropped instead) and in the interlocks
// on its side; on a delete, its group rows and its interlocks go with it; with either, the APM's
// schedule bookkeeping. Either all of it is written or none of it (WriteGroup); the table that
// refused is named for the report.
#include "common/pxtables/pxtables.h"
#include "hardware/doors/door_save.h"

#include <string>
#include <vector>

namespace orvessa {

class WriteGroup;

// The two point kinds an APM's input and output editors keep: their "point" Type, and the
// side of an interlock ("interlck") they stand on.
enum class PointKind { input, output };
const char *PointTypeText(PointKind kind);

template <typename Detail> struct PointRows {
    pxPointRecord point;
    Detail detail;
};
using InputPointRows = PointRows<pxInputPointRecord>;
using OutputPointRows = PointRows<pxOutputPointRecord>;

// Mode 1 inserts the new rows; mode 2 replaces the old rows (their key may change) and, when
// the name changed, carries it into the rows that name the point. False when any write was
// refused: nothing is left written, failedTable names the table. The APM's schedule bookkeeping
// (RelatedUpdate) is part of the unit: a new point takes a use of its schedule, a changed
// schedule or number gives the old use back; the APM's "modified" is queued once it is kept.
// unzoned gets the point's schedule when it found no free zone (the rows are saved all the same).
bool SavePointRows(int mode, const InputPointRows &old, const InputPointRows &now, std::string &failedTable,
                   std::vector<UnzonedSchedule> *unzoned = nullptr);
bool SavePointRows(int mode, const OutputPointRows &old, const OutputPointRows &now, std::string &failedTable,
                   std::vector<UnzonedSchedule> *unzoned = nullptr);

// The point's new name in its "ptgroup" rows (an input's of its Type, an output's of any Type;
// same APM and network; a row whose Point Status is "D" is deleted, the others lose their Hash Number) and in the
// "interlck" rows of its side: set-based, one statement per table where it can be.
bool RenamePointInTables(WriteGroup &group, PointKind kind, const std::string &network, const std::string &apm,
                         const std::string &from, const std::string &to);

// The interlocks a point takes part in, as the output paths of each pair (network, "@", APM,
// "@", output name): for an input the outputs tied to it, for an output itself.
std::vector<std::string> InterlockedOutputs(PointKind kind, const std::string &network, const std::string &apm,
                                            const std::string &name);

enum class PointDeleteResult { deleted, missing, failed };

// The detail row, the "point" row, the point's "ptgroup" rows (an output's "Output" and
// "Floor" rows), its interlocks and the use of its schedule go together. missing: neither row
// was there.
// detailFound tells whether the detail row was there (the I/O server hears of it then).
PointDeleteResult DeletePoint(PointKind kind, const std::string &network, const std::string &apm,
                              const std::string &name, bool &detailFound, std::string &failedTable);

} // namespace orvessa
