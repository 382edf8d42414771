// Updates that lose nothing: a row is written back only while the table still holds it as
// it was read, and Modify reads and writes a row under the table's write lock.
#include "common/pxclass.h"
#include "common/pxunit.h"
#include "common/pxclass_detail.h"
#include "common/pxrecord.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

using namespace orvessa;
using namespace pxdetail;

namespace {

// Where a text may be cut to max bytes without splitting a UTF-8 character.
std::size_t Utf8Cut(const char *text, std::size_t length, std::size_t max) {
    if (length <= max)
        return length;
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// One number per table named, from 1; numbers are never given back (a process names a few
// tables a day).
std::uint32_t OriginNumber(const std::string &origin) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::uint32_t> numbers;
    std::lock_guard lock(mutex);
    return numbers.try_emplace(origin, static_cast<std::uint32_t>(numbers.size() + 1)).first->second;
}

} // namespace

// The table a row is read from, as a number shared by every table object of the process that
// names the same table on the same engine, so a row read through one object is held to its
// read by another.
std::uint32_t _pxClass::ReadOrigin() const {
    if (readOrigin_ == 0)
        readOrigin_ = OriginNumber((sqlFlag_ ? "sql:" : "file:") + fullPath_ + "|" + tableName_);
    return readOrigin_;
}

// Texts as either engine gives them back (cut to the field, no trailing blanks), numbers by
// their bytes; each field ends where the next begins, so the key's image starts the row's.
void _pxClass::RowImage(const pxRecord &record, int fields, std::string &image) const {
    image.clear();
    for (int i = 0; i < fields && i < record.numrecs; ++i) {
        const void *buffer = record.Field(i);
        if (!buffer)
            continue;
        switch (record.TypeOf(i)) {
        case 'A': {
            const auto *text = static_cast<const char *>(buffer);
            std::size_t length = strnlen(text, static_cast<std::size_t>(record.SizeOf(i)));
            if (i < FieldCount && FieldSizes[i] > 0)
                length = Utf8Cut(text, length, static_cast<std::size_t>(FieldSizes[i]));
            while (length > 0 && text[length - 1] == ' ')
                --length;
            image.append(text, length);
            image.push_back('\0');
            break;
        }
        case 'N': image.append(static_cast<const char *>(buffer), sizeof(double)); break;
        default: image.append(static_cast<const char *>(buffer), sizeof(std::int32_t));
        }
    }
}

// Every row read notes its buffers as they are, the cheapest copy there is (a walk reads
// many rows and updates few); the row's own strings keep their room from read to read.
void _pxClass::NoteRead(pxRecord &record) const {
    record.readFrom_ = ReadOrigin();
    // Every read of a row comes here: the field vectors directly, not through the checked calls.
    const auto fields = static_cast<std::size_t>(std::max(record.numrecs, 0));
    std::size_t total = 0;
    for (std::size_t i = 0; i < fields; ++i)
        total += static_cast<std::size_t>(record.fields_[i].size);
    record.readImage_.resize(total);
    std::size_t at = 0;
    for (std::size_t i = 0; i < fields; ++i) {
        const auto size = static_cast<std::size_t>(record.fields_[i].size);
        if (record.fields_[i].buffer)
            std::memcpy(record.readImage_.data() + at, record.fields_[i].buffer, size);
        at += size;
    }
}

// The row as it was read, in the form RowImage gives.
std::string _pxClass::ImageAsRead(const pxRecord &record) const {
    pxScratchRecord asRead(record);
    std::size_t at = 0;
    for (int i = 0; i < record.numrecs; ++i) {
        const auto size = static_cast<std::size_t>(record.SizeOf(i));
        std::memcpy(asRead.Field(i), record.readImage_.data() + at, size);
        at += size;
    }
    std::string image;
    RowImage(asRead, FieldCount, image);
    return image;
}

// Only a row read from this table, and still naming the same key, is held to what was read.
bool _pxClass::ReadImageApplies(const pxRecord &record) const {
    if (record.readImage_.empty() || record.readFrom_ != ReadOrigin())
        return false;
    std::string key;
    RowImage(record, KeyIndexes, key);
    return ImageAsRead(record).compare(0, key.size(), key) == 0;
}

bool _pxClass::SameAsRead(const pxRecord &current, const pxRecord &record) {
    std::string now;
    RowImage(current, FieldCount, now);
    if (now == ImageAsRead(record))
        return true;
    lastResult_ = dbengine::kRecordChanged;
    NoteLastDbError(lastResult_);
    std::fprintf(stderr, "pxclass: Update on %s: the row was changed by another user since it was read\n",
                 fullPath_.c_str());
    return false;
}

// ---- engine path ----

bool _pxClass::LockCurrentRecord() { return Check(cursor_->current(record_, true), __LINE__); }

bool _pxClass::WriteLockedRecord() { return Check(cursor_->modifyCurrent(record_, true), __LINE__); }

void _pxClass::ReleaseRecordLock() {
    bool locked = false;
    cursor_->recordLocked(locked);
    if (locked) {
        const auto kept = lastResult_; // the failure that let go of the lock is the answer
        Check(cursor_->releaseRecordLock(), __LINE__);
        lastResult_ = kept;
    }
}

bool _pxClass::Update(pxRecord &record) {
    if (sqlFlag_)
        return NoteSqlOutcome(SqlUpdate(record));
    // The blank-row question comes before the lock, so no other program waits on the answer.
    if (!ConfirmNotBlank(record) || !Open(0))
        return false;
    bool updated = Seek(record, -1) && LockCurrentRecord();
    const std::vector<std::uint8_t> was(record_, record_ + (updated ? cursor_->properties().recordSize : 0));
    if (updated && ReadImageApplies(record)) {
        pxScratchRecord current(record);
        updated = GetRecordFields(current) && SameAsRead(current, record);
    }
    updated = updated && PutFieldsOf(record, FieldCount) &&
              UnitWrite([this] { return WriteLockedRecord(); }, [this, &was](pxUnit &unit) { NoteRow(unit, 'P', was.data()); });
    if (cursor_)
        ReleaseRecordLock();
    if (updated)
        NoteRead(record);
    Close();
    return updated;
}

bool _pxClass::Modify(pxRecord &record, const std::function<bool(pxRecord &)> &change) {
    if (sqlFlag_)
        return NoteSqlOutcome(SqlModify(record, change));
    if (!Open(0))
        return false;
    bool modified = Seek(record, -1) && LockCurrentRecord();
    const std::vector<std::uint8_t> was(record_, record_ + (modified ? cursor_->properties().recordSize : 0));
    modified = modified && GetRecordFields(record) && change(record) && ConfirmNotBlank(record) &&
               PutFieldsOf(record, FieldCount) &&
               UnitWrite([this] { return WriteLockedRecord(); }, [this, &was](pxUnit &unit) { NoteRow(unit, 'P', was.data()); });
    if (cursor_)
        ReleaseRecordLock();
    if (modified)
        NoteRead(record);
    Close();
    return modified;
}
