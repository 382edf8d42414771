/*
 * Finds, lists and changes rows of the configuration tables on behalf of the panel code. For a
 * lookup the key fields are set in a record, and a table object made for that call fills in the
 * same record; lists are read by conditions and returned as copies. Most changes go through
 * changeField, which compares the stored text inside the table's Modify and reports whether this
 * call made the change. No state is kept here between calls.
 */
#include "ioserver/panels/panel_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

// The record is both key and result: its key fields must be set before the call.
template <class Table, class Row> bool findRow(Row &row) {
    Table table;
    return table.Find(row);
}

// Each SelectNext reuses the one record, so every hit is copied out before the next step.
// SelectEnd closes the selection after the last row, and also when there was none.
template <class Table, class Row> std::vector<Row> selectRows(const pxConditions &conditions) {
    Table table;
    Row row;
    std::vector<Row> rows;
    for (bool found = table.SelectWhere(row, conditions); found; found = table.SelectNext(row, conditions))
        rows.push_back(row);
    table.SelectEnd();
    return rows;
}

// A point is keyed by name, network and APM together, so the same name can occur on several
// panels.
template <class Table, class Row>
bool findPointDetail(const std::string &name, const std::string &apm, const std::string &network, Row &row) {
    row.SetText("Name", name);
    row.SetText("Network", network);
    row.SetText("APM", apm);
    return findRow<Table>(row);
}

template <class Table, class Row> bool pointDetailExists(const std::string &name, const std::string &apm,
                                                         const std::string &network) {
    Row row;
    return findPointDetail<Table>(name, apm, network, row);
}

// Writes only if the field differs from the wanted text and, when from is given, still holds from.
// With from "N" and to "P", a stored "N" is changed and gives true, while a stored "P" or "Y"
// stays and gives false. IOApm::Initialize relies on this to send its download only after its own
// change. A null from accepts any old value.
bool changeField(_pxClass &table, pxRecord &row, int field, const std::string &to, const char *from) {
    bool changed = false;
    // The test runs on the record that Modify supplies, not on a copy read earlier, so it judges
    // the row as it is at the time of the change.
    table.Modify(row, [&](pxRecord &current) {
        const std::string now = pxText(current, field);
        if (now == to || (from && now != from))
            return false;
        pxSetText(current, field, to);
        // One assignment serves both sides: the result tells Modify to store the record, and
        // changed tells the caller.
        return changed = true;
    });
    return changed;
}

} // namespace

// Reads a leading decimal number: "12x" gives 12 and "010" gives 10. Null, empty and non-numeric
// texts give 0, which a caller cannot tell from a real zero.
long FieldNumber(const char *text) { return text ? std::strtol(text, nullptr, 10) : 0; }

// An unknown id gives nullopt, which keeps it apart from a port whose fields are empty.
std::optional<ComPortRow> ReadComPortRow(const std::string &id) {
    pxComportRecord row;
    row.SetText("Id", id);
    if (!findRow<pxComport>(row))
        return std::nullopt;
    ComPortRow port;
    port.id = row.Text("Id");
    port.type = row.Text("Type");
    port.maxBaudRate = row.Text("Max Baud Rate");
    port.ipAddress = row.Text("IPAddress");
    port.useDefaults = row.Text("UseDefaults");
    port.fOutxCtsFlow = row.Text("fOutxCtsFlow");
    port.fOutxDsrFlow = row.Text("fOutxDsrFlow");
    port.fDtrContol = row.Text("fDtrContol");
    port.fDsrSensitivity = row.Text("fDsrSensitivity");
    port.fOutX = row.Text("fOutX");
    port.fInX = row.Text("fInX");
    port.fRtsControl = row.Text("fRtsControl");
    return port;
}

bool FindNetworkRow(const std::string &name, pxNetworkRecord &row) {
    row.SetText("Name", name);
    return findRow<pxNetwork>(row);
}

// The name alone is not enough: panels on different networks may share it.
bool FindApmRow(const std::string &name, const std::string &network, pxAPMRecord &row) {
    row.SetText("Name", name);
    row.SetText("Network", network);
    return findRow<pxAPM>(row);
}

bool ChangeNetworkField(const std::string &name, pxNetworkRecord::FieldName field, const std::string &to,
                        const char *from) {
    pxNetworkRecord row;
    row.SetText("Name", name);
    pxNetwork table;
    return changeField(table, row, field.index, to, from);
}

bool ChangeApmField(const std::string &name, const std::string &network, pxAPMRecord::FieldName field,
                    const std::string &to, const char *from) {
    pxAPMRecord row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    pxAPM table;
    return changeField(table, row, field.index, to, from);
}

// Writes both flags in a single change, so no mix of a new "Initialized" and an old "Modified" is
// stored in between. Unlike the single-field changes, it returns Modify's own result.
bool SetApmFlags(const std::string &name, const std::string &network, const char *initialized, const char *modified) {
    pxAPMRecord row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    pxAPM table;
    return table.Modify(row, [&](pxRecord &current) {
        // The cast holds because the table is pxAPM and the record passed in is a pxAPMRecord.
        auto &apm = static_cast<pxAPMRecord &>(current);
        // The write is skipped only when both flags already match; if one differs, both are set.
        if (std::string(apm.Text("Initialized")) == initialized && std::string(apm.Text("Modified")) == modified)
            return false;
        apm.SetText("Initialized", initialized);
        apm.SetText("Modified", modified);
        return true;
    });
}

bool ChangePointField(const std::string &name, const std::string &apm, const std::string &network,
                      pxPointRecord::FieldName field, const std::string &to, const char *from) {
    pxPointRecord row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    row.SetText("APM", apm);
    pxPoint table;
    return changeField(table, row, field.index, to, from);
}

// Here from comes before to, the reverse of ChangePointField, and swapped literals would still
// compile. Unlike there, from must not be null, since it is compared directly.
void ChangePointsField(const std::string &apm, const std::string &network, pxPointRecord::FieldName field,
                       const char *from, const std::string &to) {
    const std::vector<pxPointRecord> rows = PointRowsOf(apm, network);
    // One run: a panel's hundreds of points cost one sync, not one each, while its download
    // waits behind them.
    pxPoint table;
    // EndChanges is called only if this call opened the run; the rows are changed either way.
    const bool run = table.BeginChanges();
    for (const pxPointRecord &row : rows) {
        // Skips rows on the strength of the list read above. The row may have changed since, so
        // changeField tests from once more on the current record.
        if (pxText(row, field.index) != std::string_view(from))
            continue;
        // A new record with only the key fields set, so the older texts of the listed row are not
        // carried into the change.
        pxPointRecord key;
        key.SetText("Name", row.Text("Name"));
        key.SetText("Network", network);
        key.SetText("APM", apm);
        changeField(table, key, field.index, to, from);
    }
    if (run)
        table.EndChanges();
}

bool FindApm4410Row(const std::string &name, const std::string &network, pxAPM4410Record &row) {
    row.SetText("Name", name);
    row.SetText("Network", network);
    return findRow<pxAPM4410>(row);
}

bool FindApm4420Row(const std::string &name, const std::string &network, pxAPM4420Record &row) {
    row.SetText("Name", name);
    row.SetText("Network", network);
    return findRow<pxAPM4420>(row);
}

bool FindApm4420pRow(const std::string &name, const std::string &network, pxAPM4420pRecord &row) {
    row.SetText("Name", name);
    row.SetText("Network", network);
    return findRow<pxAPM4420p>(row);
}

// Passes no expected old value, so any differing text is replaced; the result is false when the
// field already holds the wanted one.
bool ChangeApm4420pField(const std::string &name, const std::string &network, pxAPM4420pRecord::FieldName field,
                         const std::string &to) {
    pxAPM4420pRecord row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    pxAPM4420p table;
    return changeField(table, row, field.index, to, nullptr);
}

bool FindApm4420kRow(const std::string &name, const std::string &network, pxAPM4420kRecord &row) {
    row.SetText("Name", name);
    row.SetText("Network", network);
    return findRow<pxAPM4420k>(row);
}

bool ChangeApm4420kField(const std::string &name, const std::string &network, pxAPM4420kRecord::FieldName field,
                         const std::string &to) {
    pxAPM4420kRecord row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    pxAPM4420k table;
    return changeField(table, row, field.index, to, nullptr);
}

// One matching access point settles the question, so the panel's doors are not listed.
bool ApmHasDeniedDoor(const std::string &apm, const std::string &network) {
    const pxConditions conditions{{pxAccessPointRecord::Index("APM"), apm},
                                  {pxAccessPointRecord::Index("Network"), network},
                                  {pxAccessPointRecord::Index("Denied Access"), "Y"}};
    pxAccessPoint table;
    pxAccessPointRecord row;
    return table.FindWhere(row, conditions);
}

bool FindCardRow(const std::string &number, pxCardRecord &row) {
    row.SetText("Number", number);
    return findRow<pxCard>(row);
}

bool FindTimeIntervalRow(const std::string &name, pxTimeIntervalRecord &row) {
    // Keyed by name and schedule: the name alone finds the first of that name.
    row.SetText("Name", name);
    pxTimeInterval table;
    return table.FindByKeys(row, 1);
}

// The names keep the order in which the table yields them; a schedule without intervals gives an
// empty list.
std::vector<std::string> ScheduleIntervalNames(const std::string &schedule) {
    const pxConditions conditions{{pxTimeIntervalRecord::Index("Time Schedule Name"), schedule}};
    std::vector<std::string> names;
    for (const pxTimeIntervalRecord &row : selectRows<pxTimeInterval, pxTimeIntervalRecord>(conditions))
        names.emplace_back(row.Text("Name"));
    return names;
}

// Model 4 reads pxAPM4420p, while 5 and 6 share pxAPM4420k. Any other model, like a missing row,
// gives an empty text.
std::string ApmModulesField(int model, const std::string &name, const std::string &network, bool inputs) {
    if (model == 4) {
        pxAPM4420pRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        if (findRow<pxAPM4420p>(row))
            return inputs ? row.Text("Input Modules") : row.Text("Output Modules");
    } else if (model == 5 || model == 6) {
        pxAPM4420kRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        if (findRow<pxAPM4420k>(row))
            return inputs ? row.Text("Input Modules") : row.Text("Output Modules");
    }
    return {};
}

// A missing row gives an empty text, which ApmClassFor does not accept as a floor count, so a
// "4420k" then becomes the plain Apm4420k.
std::string ApmFloors(const std::string &name, const std::string &network) {
    pxAPM4420kRecord row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    return findRow<pxAPM4420k>(row) ? row.Text("Floors") : std::string();
}

// Leaves out rows whose "Reserved" is not "N".
std::vector<pxAPMRecord> ApmRowsOf(const std::string &network) {
    const pxConditions conditions{{pxAPMRecord::Index("Network"), network}, {pxAPMRecord::Index("Reserved"), "N"}};
    std::vector<pxAPMRecord> rows = selectRows<pxAPM, pxAPMRecord>(conditions);
    // Compares bytes, not numbers, so "A10" comes before "A2". Rows of equal name keep their table
    // order.
    std::stable_sort(rows.begin(), rows.end(), [](const pxAPMRecord &a, const pxAPMRecord &b) {
        return std::strcmp(a.Text("Name"), b.Text("Name")) < 0;
    });
    return rows;
}

std::vector<pxPointRecord> PointRowsOf(const std::string &apm, const std::string &network) {
    const pxConditions conditions{{pxPointRecord::Index("APM"), apm}, {pxPointRecord::Index("Network"), network}};
    std::vector<pxPointRecord> rows;
    // Only saves regrowth; a panel with more rows is still listed in full.
    rows.reserve(200);
    for (pxPointRecord &row : selectRows<pxPoint, pxPointRecord>(conditions))
        rows.push_back(row);
    return rows;
}

// Looks in the general point table, whatever the point's type. The three checks below look in the
// detail table of one type each.
bool PointRowExists(const std::string &name, const std::string &apm, const std::string &network) {
    return pointDetailExists<pxPoint, pxPointRecord>(name, apm, network);
}

// This and the next two are stored as function pointers in kPointKinds, so their parameter lists
// must stay alike.
bool InputPointRowExists(const std::string &name, const std::string &apm, const std::string &network) {
    return pointDetailExists<pxInputPoint, pxInputPointRecord>(name, apm, network);
}

bool OutputPointRowExists(const std::string &name, const std::string &apm, const std::string &network) {
    return pointDetailExists<pxOutputPoint, pxOutputPointRecord>(name, apm, network);
}

bool AccessPointRowExists(const std::string &name, const std::string &apm, const std::string &network) {
    return pointDetailExists<pxAccessPoint, pxAccessPointRecord>(name, apm, network);
}

// The key fields of row are overwritten even when no row is found.
bool FindInputPointRow(const std::string &name, const std::string &apm, const std::string &network,
                       pxInputPointRecord &row) {
    return findPointDetail<pxInputPoint>(name, apm, network, row);
}

bool FindOutputPointRow(const std::string &name, const std::string &apm, const std::string &network,
                        pxOutputPointRecord &row) {
    return findPointDetail<pxOutputPoint>(name, apm, network, row);
}

} // namespace orvessa
