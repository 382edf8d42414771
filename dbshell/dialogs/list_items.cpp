/*
 * Gives list items their neutral defaults and implements the network item. A NetworkData keeps its
 * name and type code for its whole life, while the row and the transfer buffer exist only between
 * Allocate and Release. In between, Store either puts defaults into the row or copies the row's
 * texts into the buffer.
 */
#include "dbshell/dialogs/list_items.h"

#include "common/pxtables/pxtables.h"

#include <algorithm>
#include <cstring>

int XItemData::Store(bool) { return 0; }
nstring &XItemData::GetKey(nstring &out) const { return out; }
// The -1 ends the column loop of ItemDataEqual before its first pass, just as 0 would.
int XItemData::ColumnCount() const { return -1; }
nstring &XItemData::GetColumnText(nstring &out, int) const { return out; }
nstring &XItemData::GetName(nstring &out) const { return out; }
int XItemData::Allocate() { return 0; }
int XItemData::Release() { return 0; }

// Only the first item's column count bounds the loop, so the second may be asked for a column it
// does not have.
bool ItemDataEqual(const XItemData &a, const XItemData &b) {
    for (int column = 0; column < a.ColumnCount(); ++column) {
        nstring first, second;
        if (!a.GetColumnText(first, column).IsEqual(b.GetColumnText(second, column)))
            return false;
    }
    return true;
}

namespace {

// The comparison is exact, so "dialup" in small letters gives 0.
int typeCodeOf(const char *type) {
    if (std::strcmp(type, "Direct") == 0)
        return NetworkData::kDirect;
    if (std::strcmp(type, "Dialup") == 0)
        return NetworkData::kDialup;
    return 0;
}

// The field's text with its terminator; the field's width keeps it within its place.
void copyField(NetworkData::TransferBuffer &buffer, std::size_t at, std::size_t size, const char *text) {
    // Copies at most size - 1 bytes and writes no terminator itself; the zeros Store filled in
    // before serve as one. A name of 40 bytes keeps its first 30.
    std::memcpy(buffer.data() + at, text, std::min(std::strlen(text), size - 1));
}

} // namespace

NetworkData::NetworkData(const pxNetworkRecord &row) : name_(row.Text("Name")), typeCode_(typeCodeOf(row.Text("Type"))) {}

NetworkData::NetworkData(int typeCode) : typeCode_(typeCode) {}

// Defined here because the header only declares pxNetworkRecord, and deleting the row needs the
// full type.
NetworkData::~NetworkData() = default;

int NetworkData::Store(bool defaults) {
    if (!row_ || !buffer_)
        return 0;
    if (defaults) {
        row_->SetText("Time Area", " 0");
        row_->SetText("Modified", "Y");
        row_->SetText("In Use", "N");
        return 0;
    }
    // Clears what an earlier Store left: "North" copied over "Northern" would otherwise still read
    // "Northern".
    buffer_->fill('\0');
    copyField(*buffer_, kNameAt, kNameSize, row_->Text("Name"));
    copyField(*buffer_, kDescriptionAt, kDescriptionSize, row_->Text("Description"));
    copyField(*buffer_, kSiteCodeAt, kSiteCodeSize, row_->Text("Site Code"));
    copyField(*buffer_, kPhoneNumberAt, kPhoneNumberSize, row_->Text("Phone Number"));
    return 0;
}

nstring &NetworkData::GetKey(nstring &out) const { return out = name_; }

nstring &NetworkData::GetName(nstring &out) const { return out = name_; }

nstring &NetworkData::GetColumnText(nstring &out, int column) const {
    return out = column == 0 ? name_ : nstring();
}

// What already exists is kept, so a second call loses no edits in the row or buffer.
int NetworkData::Allocate() {
    if (!row_)
        row_ = std::make_unique<pxNetworkRecord>();
    if (!buffer_)
        buffer_ = std::make_unique<TransferBuffer>();
    return 1;
}

// Pointers got earlier from Row or Buffer are invalid after this; the name and type code remain.
int NetworkData::Release() {
    row_.reset();
    buffer_.reset();
    return 1;
}
