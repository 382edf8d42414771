// The table object: construction, opening and closing, locking, creation, field names.
#include "common/pxclass.h"

#include "common/assertion.h"
#include "common/pxclass_detail.h"
#include "common/pxmanager.h"
#include "common/pxunit.h"
#include "platform/ini/ini.h"
#include "platform/msgbox/msgbox.h"
#include "platform/paths/paths.h"
#include "platform/resources/resources.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace orvessa;
using dbengine::OpenMode;
using dbengine::Result;

namespace pxdetail {

Result OpenWithRetries(const std::function<Result()> &open, const std::string &path) {
    for (int attempt = 0; attempt < kTableOpenAttempts; ++attempt) {
        try {
            return open();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "Table Open Exception on %s: %s\n", path.c_str(), e.what());
            msgbox::showMessage("Table Open Exception", path);
        }
    }
    return dbengine::kFailure;
}

std::string Cut(const std::string &text, std::size_t max) { return text.size() <= max ? text : text.substr(0, max); }

} // namespace pxdetail

using namespace pxdetail;

namespace {
constexpr std::size_t kTableNameMax = 9;
constexpr std::size_t kFieldNameMax = 25;
constexpr std::size_t kDisplayNameMax = 24;
constexpr int kReopenEvery = 50;
} // namespace

_pxClass::_pxClass(int stringId, int fieldCount, int keyCount, const char *folder)
    : FieldCount(fieldCount), KeyIndexes(keyCount), FieldTypes(std::max(fieldCount, 0), 0),
      FieldIds(std::max(fieldCount, 0), 0), FieldSizes(std::max(fieldCount, 0), 0),
      FieldNames(std::max(fieldCount, 0)) {
    const std::string dir = folder ? folder : pxSettings().dataFolder;
    const int nameId = UsingSql ? stringId + 2000 : stringId;
    tableName_ = Cut(res::loadString(nameId), kTableNameMax);
    sqlFlag_ = UsingSql && tableName_ != "badge";
    // One separator between folder and name whichever way the folder is written.
    fullPath_ = paths::joinPath(dir, tableName_ + ".db");
    for (int i = 0; i < FieldCount; ++i)
        FieldNames[i] = Cut(res::loadString(nameId + i + 1), kFieldNameMax);
}

_pxClass::~_pxClass() {
    if (sqlFlag_)
        SqlSelectEnd(); // an iteration left running gives its query slot back
    if (sqlFlag_ && inChanges_)
        SqlEndChanges(false); // as on a table file, a run not ended is undone
    cursor_.reset();
    savedCursor_.reset();
    statement_.reset();
    database_.reset();
}

pxClass::~pxClass() = default;

void _pxClass::SetField(int i, int stringId, char type, int size) {
    if (!(i >= 0 && i < FieldCount))
        stopOnAssertion("pxclass", "i>=0 && i<FieldCount");
    FieldIds[i] = stringId;
    FieldTypes[i] = type;
    FieldSizes[i] = size;
}

char *_pxClass::GetFieldName(int i, char *buffer) {
    if (!(i >= 0 && i < FieldCount))
        stopOnAssertion("pxclass", "i>=0 && i<FieldCount");
    if (FieldIds[i]) {
        const std::string name = Cut(res::loadString(FieldIds[i]), kDisplayNameMax);
        std::memcpy(buffer, name.c_str(), name.size() + 1);
    }
    return buffer;
}

namespace {

std::atomic<Result> lastDbError{0};

} // namespace

int TakeLastDbError() { return lastDbError.exchange(0); }

void pxdetail::NoteLastDbError(Result result) { lastDbError = result; }

bool _pxClass::NoteSqlOutcome(bool ok) {
    if (!ok)
        lastDbError = lastResult_ != 0 ? lastResult_ : dbengine::kFailure;
    return ok;
}

bool _pxClass::Check(Result result, int callSite) {
    lastResult_ = result;
    // Running off either end of a table is how a walk ends, not a failure.
    if (result != 0 && result != dbengine::kAtEnd && result != dbengine::kAtBeginning)
        lastDbError = result;
    // A damaged table is reported once while it is open, not again for every row tried.
    if (result == dbengine::kIndexOutOfDate) {
        if (damageReported_)
            return false;
        damageReported_ = true;
    }
    return CheckTableResult(*this, result, callSite) == 0;
}

// ---- opening and closing ----

bool _pxClass::OpenTableCursor(OpenMode mode) {
    damageReported_ = false;
    const Result r = OpenWithRetries([&] { return database_->openTable(fullPath_, mode, cursor_); }, fullPath_);
    return Check(r, __LINE__);
}

void _pxClass::AllocateRecordBuffer() {
    const auto size = static_cast<std::size_t>(cursor_->properties().recordSize) + 1;
    if (recordBuffer_.size() != size)
        recordBuffer_.assign(size, 0);
    record_ = recordBuffer_.data();
}

bool _pxClass::OpenEngine(int mode) {
    const OpenMode openMode = mode == 1 ? OpenMode::readOnly : OpenMode::readWrite;
    // A session that Close kept serves the next open of its mode (it holds no lock).
    if (database_ && !keepOpen_ && database_->mode() != openMode)
        database_.reset();
    if (!database_ && !Check(dbengine::Database::open(openMode, database_), __LINE__))
        return false;
    if (!OpenTableCursor(openMode))
        return false;
    AllocateRecordBuffer();
    return lastResult_ == 0;
}

bool _pxClass::CloseEngine(bool keepDatabase) {
    recordBuffer_.clear();
    record_ = nullptr;
    cursor_.reset();
    savedCursor_.reset();
    statement_.reset();
    if (!keepDatabase)
        database_.reset();
    block_.clear();
    blockNext_ = blockRows_ = blockRowSize_ = 0;
    return true;
}

// A table on the SQL server has no file to open: it is as open as the server connection.
bool _pxClass::Open(int mode) {
    if (sqlFlag_)
        return MainConnection("Open") != nullptr;
    if (keepOpen_) {
        if (++openCounter_ >= kReopenEvery && !inChanges_) {
            // A table kept open for long is closed and opened afresh now and then. Its
            // session (and with it the table lock) stays, and it stays writable: it is kept
            // open for a run of changes.
            openCounter_ = 0;
            CloseEngine(true);
            return OpenEngine(0);
        }
        return cursor_ != nullptr;
    }
    if (cursor_) {
        if (ini::profileInt("Commander", "Debug", 0) != 0 && ini::profileInt("Commander", "Reopened", 0) != 0)
            msgbox::showMessage("ReOpened", fullPath_);
        return true;
    }
    return OpenEngine(mode);
}

bool _pxClass::Close() {
    if (sqlFlag_)
        return true;
    if (keepOpen_) {
        if (!cursor_) {
            if (!database_)
                Check(dbengine::Database::open(OpenMode::readWrite, database_), __LINE__);
            if (database_ && OpenTableCursor(OpenMode::readWrite))
                AllocateRecordBuffer();
        }
        return true;
    }
    // The session stays for the next open: a table opened for every operation makes no new one.
    return CloseEngine(true);
}

bool _pxClass::OpenAndLock() {
    if (sqlFlag_) {
        keepOpen_ = true;
        return MainConnection("OpenAndLock") != nullptr;
    }
    if (cursor_) {
        keepOpen_ = true;
        return true;
    }
    // Each step is reported on its own and the sequence goes on, so the table is kept open
    // (and Close retries the open) even when opening failed; the answer says whether it did.
    bool opened = Check(dbengine::Database::open(OpenMode::readWrite, database_), __LINE__);
    opened = opened && OpenTableCursor(OpenMode::readWrite);
    if (database_)
        Check(database_->acquirePersistentLock(fullPath_), __LINE__);
    if (cursor_)
        AllocateRecordBuffer();
    keepOpen_ = true;
    return opened;
}

bool _pxClass::UnlockAndClose() {
    if (sqlFlag_) {
        keepOpen_ = false;
        return true;
    }
    if (database_)
        lastResult_ = database_->releasePersistentLock(fullPath_);
    keepOpen_ = false;
    openCounter_ = 0;
    return CloseEngine();
}

bool _pxClass::BeginChanges() {
    if (inChanges_)
        return false;
    if (sqlFlag_)
        return inChanges_ = SqlBeginChanges();
    changesOpenedTable_ = !keepOpen_;
    if (changesOpenedTable_ && !OpenAndLock()) {
        EndRun();
        return false;
    }
    inChanges_ = cursor_ && Check(cursor_->beginTransaction(), __LINE__);
    if (!inChanges_)
        EndRun();
    return inChanges_;
}

bool _pxClass::EndChanges() {
    if (!inChanges_)
        return false;
    inChanges_ = false;
    if (sqlFlag_)
        return SqlEndChanges(true);
    // Within a unit of work the run's undo is in the unit's journal before the run commits.
    if (pxUnit *unit = pxUnit::Capturing(); cursor_ && unit && !unit->MakeDurable()) {
        Check(dbengine::kFailure, __LINE__);
        cursor_->rollback();
        EndRun();
        return false;
    }
    const bool committed = cursor_ && Check(cursor_->commit(), __LINE__);
    EndRun();
    return committed;
}

bool _pxClass::CancelChanges() {
    if (!inChanges_)
        return false;
    inChanges_ = false;
    if (sqlFlag_) {
        SqlEndChanges(false);
        return true;
    }
    const bool undone = cursor_ && Check(cursor_->rollback(), __LINE__);
    EndRun();
    return undone;
}

// A table the run opened is closed again; the run's own result stays the answer.
void _pxClass::EndRun() {
    if (!changesOpenedTable_)
        return;
    changesOpenedTable_ = false;
    const auto result = lastResult_;
    UnlockAndClose();
    lastResult_ = result;
}

// ---- creation ----

bool _pxClass::Create() {
    if (sqlFlag_)
        return SqlCreate();
    const bool ownDatabase = !database_;
    if (ownDatabase && !Check(dbengine::Database::open(OpenMode::readWrite, database_), __LINE__))
        return false;
    dbengine::TableDesc desc;
    desc.keyCount = KeyIndexes;
    desc.indexName = "Full Name";
    for (int i = 0; i < FieldCount; ++i) {
        const int nameId = UsingSql ? FieldIds[i] + 2000 : FieldIds[i];
        desc.fields.push_back({Cut(res::loadString(nameId), kFieldNameMax), FieldTypes[i], FieldSizes[i]});
    }
    // By the table's name, not the file's: the badge table lives in the designer's database file.
    if (!Check(dbengine::createTable(fullPath_, desc, tableName_), __LINE__) && lastResult_ == dbengine::kTableExists)
        CheckExistingTable();
    if (ownDatabase && !cursor_)
        database_.reset();
    return lastResult_ == 0;
}

bool _pxClass::CreateWhenMissing() {
    if (sqlFlag_ || ::access(paths::hostPath(fullPath_).c_str(), F_OK) != 0)
        return Create();
    lastResult_ = 0;
    return true;
}

// An existing table is looked at: too few or too many fields, or a damaged file, is reported
// so the operator can convert or repair it.
void _pxClass::CheckExistingTable() {
    const msgbox::Style warning{msgbox::Buttons::ok, msgbox::Icon::warning};
    std::unique_ptr<dbengine::Cursor> existing;
    auto openExisting = [&] {
        return Check(database_->openTable(fullPath_, OpenMode::readOnly, existing), __LINE__);
    };
    auto checkFieldCount = [&] {
        if (existing->properties().fieldCount != FieldCount)
            msgbox::showMessage(fullPath_ + " is out of date. Please run the convert and rebuild the database files.",
                                "Warning", warning);
        existing.reset();
    };
    if (openExisting())
        return checkFieldCount();
    if (lastResult_ != dbengine::kIndexOutOfDate) {
        msgbox::showMessage(fullPath_ + " has error " + std::to_string(lastResult_) + ". Please run vosker.exe on the file.",
                            "Warning", warning);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (openExisting())
        return checkFieldCount();
    const std::string error =
        lastResult_ == dbengine::kIndexOutOfDate ? std::string("Index Out Of Date") : std::to_string(lastResult_);
    msgbox::showMessage(fullPath_ + " has error " + error + ". Please run vosker.exe on the file.", "Warning", warning);
}
