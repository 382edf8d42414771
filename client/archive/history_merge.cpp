#include "client/archive/history_merge.h"

#include "client/events/day_of_event.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ui/dialog.h"

#include <QVariant>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace orvessa::client {

std::function<void(const char *)> File::StepHook;

namespace {

constexpr int FileTextId = 251, PercentId = 252;

void setText(QWidget *owner, int id, const std::string &text) { ShowProgressText(owner, id, text); }

std::string fileName(const std::string &path) { return std::filesystem::path(path).filename().string(); }
std::string folderOf(const std::string &path) { return std::filesystem::path(path).parent_path().string(); }

} // namespace

void ShowProgressText(QWidget *owner, int id, const std::string &text) {
    if (!owner)
        return;
    QWidget *w = ui::findControl(owner, id);
    const QString value = QString::fromStdString(text);
    if (!w || w->property("text").toString() == value)
        return;
    w->setProperty("text", value);
    if (w->isVisible())
        w->repaint();
}

namespace {

// Opens a daily table object on a file of the history folder.
template <typename Table> std::unique_ptr<Table> tableOn(const std::string &path) {
    return std::make_unique<Table>(fileName(path), folderOf(path).c_str());
}

constexpr int kBlockRows = 512;

// The engine's handles of one merge: both tables marked in use, the target's cursor writing.
struct MergeTables {
    std::unique_ptr<dbengine::Database> db;
    std::unique_ptr<dbengine::Cursor> into, from;
    std::string target, source;

    bool open(const std::string &targetPath, const std::string &sourcePath) {
        target = targetPath;
        source = sourcePath;
        using dbengine::kOk;
        return dbengine::Database::open(dbengine::OpenMode::readWrite, db) == kOk &&
               db->acquirePersistentLock(target) == kOk && db->acquirePersistentLock(source) == kOk &&
               db->openTable(target, dbengine::OpenMode::readWrite, into) == kOk &&
               db->openTable(source, dbengine::OpenMode::readOnly, from) == kOk &&
               into->properties().recordSize == from->properties().recordSize &&
               into->properties().fieldCount == from->properties().fieldCount;
    }
    ~MergeTables() {
        into.reset();
        from.reset();
        if (db) {
            db->releasePersistentLock(source);
            db->releasePersistentLock(target);
        }
    }
};

// Sees a source row that replaces a target row (the target's row first) and may change it.
using KeepFromTarget = std::function<void(const dbengine::Cursor &, const std::uint8_t *held, std::uint8_t *row)>;

// Puts one source row into the target: inserted, or replacing the row with its key. Inside the
// merge's transaction, a replace whose insert fails puts the old row back.
dbengine::Result putRow(dbengine::Cursor &into, std::uint8_t *row, std::vector<std::uint8_t> &old,
                        const KeepFromTarget &keep) {
    using namespace dbengine;
    Result r = into.insert(row);
    if (r != kDuplicateKey)
        return r;
    if ((r = into.seekKey(0, row, old.data())) != kOk)
        return r;
    if (keep)
        keep(into, old.data(), row);
    if ((r = into.deleteCurrent()) != kOk)
        return r;
    if ((r = into.insert(row)) != kOk)
        into.insert(old.data());
    return r;
}

// The merge shared by both kinds: both tables made when missing, the source's rows copied as
// record buffers (the two tables have the same fields) in one transaction on the target;
// checkRow sees each row first. A row that cannot go in fails the merge and none of it is kept:
// the live table that row came from may be deleted once its day is archived.
template <typename Table>
bool mergeRows(File &target, File &source, WindowsMessage *progress,
               const std::function<void(dbengine::Cursor &, const std::uint8_t *)> &checkRow,
               const std::function<void(const char *)> &step, const KeepFromTarget &keep = {}) {
    tableOn<Table>(target.Path())->CreateWhenMissing();
    tableOn<Table>(source.Path())->CreateWhenMissing();
    MergeTables t;
    if (!t.open(target.Path(), source.Path()) || t.into->beginTransaction() != dbengine::kOk) {
        std::fprintf(stderr, "archive: cannot merge %s into %s: %s\n", source.Path().c_str(), target.Path().c_str(),
                     dbengine::lastError().message.c_str());
        return false;
    }
    const int size = t.from->properties().recordSize;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size) * kBlockRows), old(static_cast<std::size_t>(size));
    dbengine::Result r = t.from->setToBegin();
    bool first = true;
    while (r == dbengine::kOk) {
        int rows = 0;
        r = t.from->readBlock(kBlockRows, block.data(), rows);
        if (r != dbengine::kOk && r != dbengine::kAtEnd)
            break;
        const dbengine::Result read = r;
        for (int i = 0; i < rows && (r == dbengine::kOk || r == dbengine::kAtEnd); ++i) {
            std::uint8_t *row = block.data() + static_cast<std::size_t>(i) * size;
            if (first && progress)
                progress->ShowFile("Merging " + target.Path());
            first = false;
            if (checkRow)
                checkRow(*t.from, row);
            r = putRow(*t.into, row, old, keep);
            r = r == dbengine::kOk ? read : r;
            if (progress)
                progress->RowDone();
            step("merge row");
        }
    }
    if (r != dbengine::kAtEnd) {
        std::fprintf(stderr, "archive: merging %s into %s failed: %s\n", source.Path().c_str(), target.Path().c_str(),
                     dbengine::lastError().message.c_str());
        t.into->rollback();
        return false;
    }
    return t.into->commit() == dbengine::kOk;
}

} // namespace

void WindowsMessage::ShowFile(const std::string &text) {
    setText(owner_, FileTextId, text);
    if (shown_ < 0)
        ShowPercent(0);
}

void WindowsMessage::RowDone() {
    ++done_;
    const int percent = total_ > 0 ? static_cast<int>(std::min(done_, total_) * 100 / total_) : 0;
    while (shown_ < percent)
        ShowPercent(shown_ + 1);
}

void WindowsMessage::ShowPercent(int percent) {
    shown_ = percent;
    setText(owner_, PercentId, std::to_string(percent) + "%");
}

bool File::Exists() const { return ::access(path_.c_str(), R_OK) == 0; }

bool File::Merge(File &, WindowsMessage *) { return true; }

namespace {

// Cursor field numbers count from 1.
int fieldNo(const char *name) { return orvessa::schema::fieldIndex(orvessa::schema::historyTable.fields, name) + 1; }

std::string textOf(const dbengine::Cursor &c, const std::uint8_t *row, int field) {
    char text[32] = "";
    c.getText(row, field, text, sizeof text);
    return text;
}

// The marks the target's row was given after the source's rows were set aside: an
// acknowledgement later than the source row's (with its time and operator), the comment mark.
void keepLaterMarks(const dbengine::Cursor &c, const std::uint8_t *held, std::uint8_t *row) {
    static const int ackTime = fieldNo("hisTimeStampAck"), comment = fieldNo("hisComment");
    const auto seconds = [&](const std::uint8_t *r) { return std::strtoll(textOf(c, r, ackTime).c_str(), nullptr, 10); };
    if (seconds(held) > seconds(row))
        for (const int field : {ackTime, fieldNo("hisDateTimeAck"), fieldNo("hisOpAck")})
            c.putText(row, field, textOf(c, held, field));
    if (textOf(c, held, comment) == "Y")
        c.putText(row, comment, "Y");
}

bool mergeHistory(File &target, File &source, WindowsMessage *progress, const KeepFromTarget &keep,
                  const std::function<void(const char *)> &step) {
    std::unique_ptr<pxEvHistory> table;
    if (HistoryDebugSwitch())
        table = tableOn<pxEvHistory>(target.Path());
    return mergeRows<pxEvHistory>(
        target, source, progress,
        [&table](dbengine::Cursor &c, const std::uint8_t *row) {
            // The inserts of the history rows are DayOfEvent's, day check included.
            if (!table)
                return;
            CheckHistoryDay(*table, textOf(c, row, 1).c_str(), textOf(c, row, 2).c_str());
        },
        step, keep);
}

} // namespace

bool HistoryFile::Merge(File &source, WindowsMessage *progress) {
    return mergeHistory(*this, source, progress, {}, [](const char *step) { Step(step); });
}

bool HistoryFile::MergeBack(File &source) {
    return mergeHistory(*this, source, nullptr, keepLaterMarks, [](const char *step) { Step(step); });
}

bool CommentFile::Merge(File &source, WindowsMessage *progress) {
    return mergeRows<pxEvComment>(*this, source, progress, {}, [](const char *step) { Step(step); });
}

long CountRows(const std::string &path, bool history) {
    if (::access(path.c_str(), R_OK) != 0)
        return 0;
    std::unique_ptr<pxClass> table;
    if (history)
        table = tableOn<pxEvHistory>(path);
    else
        table = tableOn<pxEvComment>(path);
    if (!table->Open(1))
        return 0;
    const long n = table->RecordCount();
    table->Close();
    return n;
}

} // namespace orvessa::client
