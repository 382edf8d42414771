/*
 * Picks one APM's rows out of a table walk: the walk applies the APM and the further conditions,
 * the callback tests the network, and take gets only the fields asked for.
 */
#include "hardware/apm/apm_rows.h"

#include "common/nstring.h"
#include "common/strlist.h"

#include <string_view>

namespace orvessa {

namespace {

constexpr int NameField = 0, NetworkField = 1, ApmField = 2;

// Texts equal as a table condition compares them: without trailing blanks.
std::string_view withoutTrailingBlanks(std::string_view text) {
    // So "N1  " equals "N1", and a text of blanks alone counts as empty.
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

bool ReadApmRows(_pxClass &table, const std::string &network, const std::string &apm, const std::vector<int> &fields,
                 const pxConditions &more, const std::function<void(const std::vector<std::string> &)> &take) {
    pxConditions where{{ApmField, apm}};
    where.insert(where.end(), more.begin(), more.end());
    std::vector<int> read = fields;
    // The network goes last, so it is texts.back() whatever fields holds: fields {0} reads {0, 1},
    // and take gets the first alone.
    read.push_back(NetworkField);
    const std::string_view wanted = withoutTrailingBlanks(network);
    // One buffer serves every row, so take must copy what it wants to keep.
    std::vector<std::string> row(fields.size());
    bool any = false;
    table.GetFieldRowsWhere(read, where, [&](const std::vector<std::string> &texts) {
        if (withoutTrailingBlanks(texts.back()) != wanted)
            return;
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = texts[i];
        any = true;
        take(row);
    });
    return any;
}

void ReadApmNames(_pxClass &table, const std::string &network, const std::string &apm, StringList &names) {
    ReadApmRows(table, network, apm, {NameField}, {},
                [&names](const std::vector<std::string> &row) { names.Add(nstring(row[0].c_str())); });
}

} // namespace orvessa
