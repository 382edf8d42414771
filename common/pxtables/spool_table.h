#pragma once
// The table of daily-table writes that wait: while an archive runs (its lock
// "Archiving" is held) no daily table is touched, and a write that failed is tried again
// later; both wait here, in order, with the whole row they write. Kinds: "H" a history row is
// made, "A" its acknowledgement fields are filled, "C" a comment row is made and the history
// row marked as commented.
#include "common/pxtables/pxtable_of.h"

namespace orvessa {

namespace layout {
using namespace orvessa::schema::decl;
using orvessa::schema::FieldLayout;
using orvessa::schema::Folder;
using orvessa::schema::TableLayout;

inline constexpr FieldLayout spoolFields[] = {
    A("Seq", 11), A("Kind", 1),
    A("hisTimeStampTrig", 11), A("hisEHandle", 8), A("hisDateTimeTrig", 22), A("hisNet", 30), A("hisApm", 30),
    A("hisPoint", 30), A("hisState", 30), A("hisEntryExit", 1), A("hisAncData", 30), A("hisCard", 16),
    A("hisCardHolder", 30), A("hisTimeStampAck", 11), A("hisDateTimeAck", 22), A("hisOpAck", 15),
    A("hisComment", 1), A("CommentText", 250),
};
// The string ids of this table, beyond the suite's.
inline constexpr TableLayout spoolTable{9900, "evspool", spoolFields, 1, Folder::Data, {{{"SpoolTable", "SpoolRecord"}}}};
} // namespace layout

// The table's name strings, registered once before the first table object.
void RegisterSpoolNames();

class SpoolTable : public pxTableOf<layout::spoolTable> {
public:
    SpoolTable() : pxTableOf(Registered()) {}

private:
    static const char *Registered() {
        RegisterSpoolNames();
        return nullptr; // the data folder
    }
};
class SpoolRecord : public pxRecordOf<layout::spoolTable> {};

} // namespace orvessa
