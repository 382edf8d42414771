#include "common/pxrecord.h"

#include "common/assertion.h"

#include <algorithm>
#include <cstring>

pxRecord::pxRecord(int n)
    : numrecs(n), fieldBuffers_(std::max(n, 0), nullptr), fieldSizes_(std::max(n, 0), 0),
      typeLetters_(std::max(n, 0), 0) {}

pxRecord::pxRecord(const pxRecord &other)
    : numrecs(other.numrecs), readFrom_(other.readFrom_), readImage_(other.readImage_), fieldBuffers_(other.fieldBuffers_.size(), nullptr), fieldSizes_(other.fieldSizes_),
      typeLetters_(other.typeLetters_) {}

pxRecord::~pxRecord() = default;

void pxRecord::Assign(const pxRecord &other) {
    if (&other == this)
        return;
    readFrom_ = other.readFrom_;
    readImage_ = other.readImage_;
    const int n = std::min(numrecs, other.numrecs);
    for (int i = 0; i < n; ++i)
        if (fieldBuffers_[i] && other.fieldBuffers_[i])
            std::memmove(fieldBuffers_[i], other.fieldBuffers_[i], std::min(fieldSizes_[i], other.fieldSizes_[i]));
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
        if (fieldSizes_[i] != other.fieldSizes_[i])
            return false;
        if (fieldBuffers_[i] != other.fieldBuffers_[i] &&
            (!fieldBuffers_[i] || !other.fieldBuffers_[i] ||
             std::memcmp(fieldBuffers_[i], other.fieldBuffers_[i], fieldSizes_[i]) != 0))
            return false;
    }
    return true;
}

void *pxRecord::Field(int i) const { return i >= 0 && i < numrecs ? fieldBuffers_[i] : nullptr; }
char pxRecord::TypeOf(int i) const { return i >= 0 && i < numrecs ? typeLetters_[i] : 0; }
int pxRecord::SizeOf(int i) const { return i >= 0 && i < numrecs ? fieldSizes_[i] : 0; }

void pxRecord::SetField(int i, void *buffer, int size, char type) {
    if (!(i >= 0 && i < numrecs))
        stopOnAssertion("pxclass", "i>=0 && i<numrecs");
    fieldBuffers_[i] = buffer;
    fieldSizes_[i] = size;
    typeLetters_[i] = type;
}
