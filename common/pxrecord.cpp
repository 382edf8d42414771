/*
 * Lets rows be copied and compared field by field without knowledge of the row class. The buffers
 * belong to the derived class: nothing here allocates or frees them, and a field has none until
 * SetField enters it.
 */
#include "common/pxrecord.h"

#include "common/assertion.h"

#include <algorithm>
#include <cstring>

// A negative count makes no slots, and the range checks and loops over numrecs then find no field.
pxRecord::pxRecord(int n)
    : numrecs(n), fields_(static_cast<std::size_t>(std::max(n, 0))) {}

pxRecord::pxRecord(const pxRecord &other)
    : numrecs(other.numrecs), readFrom_(other.readFrom_), readImage_(other.readImage_), fields_(other.fields_) {
    for (FieldSlot &field : fields_)
        field.buffer = nullptr; // the row class enters its own
}

pxRecord::~pxRecord() = default;

void pxRecord::Assign(const pxRecord &other) {
    if (&other == this)
        return;
    // The note of the last read goes along, so an update made through the copy is still compared
    // with the row as it was read.
    readFrom_ = other.readFrom_;
    readImage_ = other.readImage_;
    const int n = std::min(numrecs, other.numrecs);
    // The smaller size limits the copy: 21 bytes put into a field of 31 leave its last 10 bytes as
    // they were.
    for (int i = 0; i < n; ++i)
        if (fields_[i].buffer && other.fields_[i].buffer)
            std::memmove(fields_[i].buffer, other.fields_[i].buffer, std::min(fields_[i].size, other.fields_[i].size));
}

void pxRecord::Assign(const pxRecord *other) {
    if (other)
        Assign(*other);
}

pxRecord &pxRecord::operator=(const pxRecord &other) {
    Assign(other);
    return *this;
}

bool pxRecord::IsEqual(const pxRecord &other) const {
    if (numrecs != other.numrecs)
        return false;
    for (int i = 0; i < numrecs; ++i) {
        const FieldSlot &mine = fields_[i], &theirs = other.fields_[i];
        if (mine.size != theirs.size)
            return false;
        // Bytes behind a text's terminating zero count too, so two texts that read alike can
        // differ here.
        if (mine.buffer != theirs.buffer &&
            (!mine.buffer || !theirs.buffer || std::memcmp(mine.buffer, theirs.buffer, mine.size) != 0))
            return false;
    }
    return true;
}

void *pxRecord::Field(int i) const { return i >= 0 && i < numrecs ? fields_[i].buffer : nullptr; }
char pxRecord::TypeOf(int i) const { return i >= 0 && i < numrecs ? fields_[i].type : 0; }
int pxRecord::SizeOf(int i) const { return i >= 0 && i < numrecs ? fields_[i].size : 0; }

void pxRecord::SetField(int i, void *buffer, int size, char type) {
    if (!(i >= 0 && i < numrecs))
        stopOnAssertion("pxclass", "i>=0 && i<numrecs");
    fields_[i] = {buffer, size, type};
}
