#pragma once
// The rows of the configuration tables a panel network reads and writes: its own row of table
// "network", its APMs' rows of "apm" and the model tables, their points' rows, and the port's
// row of "comport". Rows are read just before they are changed, so a change made meanwhile by
// another program is not written over.
#include "common/pxtables/pxtables.h"
#include "ioserver/lines/port.h"

#include <optional>
#include <string>
#include <vector>

namespace orvessa {

// The row of table "comport" with that "Id"; nullopt when there is none.
std::optional<ComPortRow> ReadComPortRow(const std::string &id);

bool FindNetworkRow(const std::string &name, pxNetworkRecord &row);
bool FindApmRow(const std::string &name, const std::string &network, pxAPMRecord &row);

// Changes a field of one row to `to`, read and written under the table's lock so that a
// change another program makes meanwhile is not written over; with `from`, only a field that
// holds `from` changes. True when the row was changed.
bool ChangeNetworkField(const std::string &name, pxNetworkRecord::FieldName field, const std::string &to,
                        const char *from = nullptr);
bool ChangeApmField(const std::string &name, const std::string &network, pxAPMRecord::FieldName field,
                    const std::string &to, const char *from = nullptr);

// Sets "Initialized" and "Modified" of the APM's row in one write under the table's lock.
// True when the row was there.
bool SetApmFlags(const std::string &name, const std::string &network, const char *initialized, const char *modified);
// Changes a field of a point's row as ChangeApmField does.
bool ChangePointField(const std::string &name, const std::string &apm, const std::string &network,
                      pxPointRecord::FieldName field, const std::string &to, const char *from = nullptr);
// For every point of the APM whose field holds `from`: the field becomes `to`, all in one write
// (another program sees all of the change or none of it).
void ChangePointsField(const std::string &apm, const std::string &network, pxPointRecord::FieldName field,
                       const char *from, const std::string &to);

// The APM's row of a model table.
bool FindApm4410Row(const std::string &name, const std::string &network, pxAPM4410Record &row);
bool FindApm4420Row(const std::string &name, const std::string &network, pxAPM4420Record &row);
bool FindApm4420pRow(const std::string &name, const std::string &network, pxAPM4420pRecord &row);
// Changes a field of the APM's "apm4420p" row as ChangeApmField does.
bool ChangeApm4420pField(const std::string &name, const std::string &network, pxAPM4420pRecord::FieldName field,
                         const std::string &to);
bool FindApm4420kRow(const std::string &name, const std::string &network, pxAPM4420kRecord &row);
// Changes a field of the APM's "apm4420k" row as ChangeApmField does.
bool ChangeApm4420kField(const std::string &name, const std::string &network, pxAPM4420kRecord::FieldName field,
                         const std::string &to);
// A door of the APM ("accesspt") denies access.
bool ApmHasDeniedDoor(const std::string &apm, const std::string &network);
bool FindCardRow(const std::string &number, pxCardRecord &row);
// The time interval of that "Name" (table "timeint").
bool FindTimeIntervalRow(const std::string &name, pxTimeIntervalRecord &row);
// The names of the intervals of a time schedule, in the table's order.
std::vector<std::string> ScheduleIntervalNames(const std::string &schedule);

// "Input Modules" or "Output Modules" of the APM's row in "apm4420p" (model 4) or
// "apm4420k" (models 5 and 6); empty for other models and when the row is missing.
std::string ApmModulesField(int model, const std::string &name, const std::string &network, bool inputs);
// "Floors" of the APM's row in "apm4420k"; empty when the row is missing.
std::string ApmFloors(const std::string &name, const std::string &network);

// Rows of table "apm" on the network that are not reserved, by name.
std::vector<pxAPMRecord> ApmRowsOf(const std::string &network);
// Rows of table "point" of one APM, in the table's order.
std::vector<pxPointRecord> PointRowsOf(const std::string &apm, const std::string &network);
bool PointRowExists(const std::string &name, const std::string &apm, const std::string &network);
// The point's row in its detail table ("inputpt", "outputpt", "accesspt") exists.
bool InputPointRowExists(const std::string &name, const std::string &apm, const std::string &network);
bool OutputPointRowExists(const std::string &name, const std::string &apm, const std::string &network);
bool AccessPointRowExists(const std::string &name, const std::string &apm, const std::string &network);
// A point's row of a detail table, by (Name, APM, Network).
bool FindInputPointRow(const std::string &name, const std::string &apm, const std::string &network,
                       pxInputPointRecord &row);
bool FindOutputPointRow(const std::string &name, const std::string &apm, const std::string &network,
                        pxOutputPointRecord &row);

// The decimal value at the start of a field, as the panels' address fields are read ("05" is
// 5, "+1" is 1, "x" is 0).
long FieldNumber(const char *text);

// Every row of the table that meets the conditions, in key order.
template <class Table, class Row> std::vector<Row> RowsWhere(const pxConditions &conditions) {
    Table table;
    Row row;
    std::vector<Row> rows;
    for (bool found = table.SelectWhere(row, conditions); found; found = table.SelectNext(row, conditions))
        rows.push_back(row);
    table.SelectEnd();
    return rows;
}

} // namespace orvessa
