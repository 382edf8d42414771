/*
 * Turns a model code into its table or into a new row of its type, through two switches that must
 * list the same models. A code they do not know gives null, which the caller has to test for.
 */
#include "hardware/apm/apm_tables.h"

#include "dbshell/zones/apm_model.h"

namespace orvessa {

// The pointer is to a member of this struct, so it lives as long as the struct and must not be
// deleted.
pxClass *APMTables::ModelTable(int model) {
    switch (model) {
    case kModel4410: return &apm4410;
    case kModel4420: return &apm4420;
    case kModel4420e: return &apm4420e;
    case kModel4420p: return &apm4420p;
    case kModel4420k: return &apm4420k;
    default: return nullptr;
    }
}

namespace {

template <typename Row> std::unique_ptr<pxRecord> make(const pxRecord *from) {
    auto row = std::make_unique<Row>();
    // Without a source the row stays as constructed.
    if (from)
        row->Assign(*from);
    return row;
}

std::unique_ptr<pxRecord> modelRow(int model, const pxRecord *from) {
    switch (model) {
    case kModel4410: return make<pxAPM4410Record>(from);
    case kModel4420: return make<pxAPM4420Record>(from);
    case kModel4420e: return make<pxAPM4420eRecord>(from);
    case kModel4420p: return make<pxAPM4420pRecord>(from);
    case kModel4420k: return make<pxAPM4420kRecord>(from);
    default: return nullptr;
    }
}

} // namespace

std::unique_ptr<pxRecord> NewModelRow(int model) { return modelRow(model, nullptr); }
std::unique_ptr<pxRecord> CopyModelRow(int model, const pxRecord &row) { return modelRow(model, &row); }

} // namespace orvessa
