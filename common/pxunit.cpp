/*
 * Makes writes to several tables count as one. In SQL mode they share a transaction; on table
 * files Note keeps the rows needed for undoing in memory, and MakeDurable writes and syncs them to
 * the journal ahead of a table's own commit. Commit appends a record that turns the journal from
 * writes to undo into work to finish. Finish then removes the file, while Cancel runs the entries
 * backwards through Undo. Recover reads a journal left behind and chooses between undoing and
 * finishing by whether that record is whole. The file lock shows other programs that a journal's
 * owner is still running.
 */
#include "common/pxunit.h"

#include "common/pxmanager.h"
#include "platform/dbengine/dbengine.h"
#include "platform/paths/paths.h"
#include "platform/sqlclient/sqlclient.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace orvessa;

namespace {

constexpr const char *kHeader = "orvessa unit";
constexpr const char *kJournalEnding = ".jrn";

// The begun unit, owned by its caller. Finish, Cancel and LeavePending clear it, and the
// destructor calls one of the last two for a unit not yet ended, so the pointer does not outlive
// the object.
pxUnit *current = nullptr;
std::atomic<int> journalsMade{0};

// A static inside the function is built at first use, so a finisher can be registered from another
// file's static initialiser, whatever order those run in.
std::map<std::string, pxUnit::Finisher> &finishers() {
    static std::map<std::string, pxUnit::Finisher> registry;
    return registry;
}

// Appended in place: a rename notes a thousand rows a table.
void appendHex(std::string &text, const std::uint8_t *bytes, std::size_t size) {
    // Two digits for each byte value, built once: byte 47 (0x2f) has its pair at 94 and 95, '2'
    // and 'f'.
    static const auto pairs = [] {
        static const char digits[] = "0123456789abcdef";
        std::array<char, 512> table{};
        for (int b = 0; b < 256; ++b)
            table[2 * b] = digits[b >> 4], table[2 * b + 1] = digits[b & 15];
        return table;
    }();
    const std::size_t at = text.size();
    text.resize(at + size * 2);
    char *out = text.data() + at;
    for (std::size_t i = 0; i < size; ++i)
        std::memcpy(out + 2 * i, &pairs[2 * bytes[i]], 2);
}

// Reads back what appendHex wrote, so it takes lower-case digits alone: "2f" gives 2 * 16 + 15 =
// 47. An odd length or another character gives false, with bytes possibly half filled; empty text
// gives an empty row and true.
bool bytesOf(std::string_view hex, std::vector<std::uint8_t> &bytes) {
    if (hex.size() % 2)
        return false;
    auto value = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    bytes.resize(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = value(hex[2 * i]), low = value(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// Syncing a file's data does not by itself keep its name in the folder through a power cut; the
// folder has to be synced as well.
bool syncFolderOf(const std::string &file) {
    const int fd = ::open(fs::path(file).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Every field's text alike: the row as it stands is the row that was noted.
bool sameRow(const dbengine::Cursor &cursor, const std::uint8_t *a, const std::uint8_t *b) {
    // Text is compared rather than raw buffers, so bytes behind the end of a text do not count. A
    // field whose text cannot be read counts as a difference, which makes Undo keep an inserted
    // row and rewrite a changed one.
    char left[512], right[512];
    for (int field = 1; field <= cursor.properties().fieldCount; ++field) {
        if (cursor.getText(a, field, left, sizeof left) != dbengine::kOk ||
            cursor.getText(b, field, right, sizeof right) != dbengine::kOk || std::strcmp(left, right) != 0)
            return false;
    }
    return true;
}

sql::Connection *serverMain() { return pxSqlConnections().main.get(); }

} // namespace

pxUnit::pxUnit(std::string what) : what_(std::move(what)) {
    if (current) {
        std::fprintf(stderr, "orvessa: unit \"%s\" refused: another unit is open\n", what_.c_str());
        return;
    }
    if (UsingSql) {
        sql::Connection *main = serverMain();
        onServer_ = true;
        // A transaction already open is refused, because a ROLLBACK of this unit would throw away
        // that earlier work too.
        begun_ = main && !main->inTransaction() && main->execute("BEGIN") >= 0;
    } else {
        // Units left by dead programs are settled before this one notes anything; otherwise its
        // notes could record half-done rows as the state to go back to.
        RecoverUnits();
        const std::string folder = JournalFolder();
        std::error_code error;
        fs::create_directories(folder, error);
        // The process id and a counter give each unit of a program its own name, for example
        // unit-812-3.jrn. O_EXCL makes a name that already exists a failure to begin, not an
        // overwrite of somebody's undo data.
        journal_ = folder + "/unit-" + std::to_string(::getpid()) + "-" + std::to_string(++journalsMade) +
                   kJournalEnding;
        fd_ = ::open(journal_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
        begun_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0 && WriteAll(std::string(kHeader) + "\t" + what_ + "\n");
        // The header is synced with the first note: a journal left without notes undoes nothing.
        unsynced_ = false;
        if (!begun_ && fd_ >= 0) {
            ::close(fd_);
            ::unlink(journal_.c_str());
            fd_ = -1;
        }
    }
    if (begun_)
        current = this;
    else
        std::fprintf(stderr, "orvessa: unit \"%s\" could not begin\n", what_.c_str());
}

pxUnit::~pxUnit() {
    if (!begun_ || ended_)
        return;
    // A committed unit on table files must not be undone, so its journal is left for its finisher.
    // On the server nothing is kept until Finish sends COMMIT, so even a committed unit is rolled
    // back here.
    if (committed_ && !onServer_)
        LeavePending();
    else
        Cancel();
}

// Null once the unit is committed: the writes of its finishing work are repeated after a crash,
// not undone, and so need no notes.
pxUnit *pxUnit::Capturing() { return current && !current->onServer_ && !current->committed_ ? current : nullptr; }

bool pxUnit::OnServerOpen() { return current && current->onServer_; }

bool pxUnit::AnyOpen() { return current != nullptr; }

std::string pxUnit::JournalFolder() { return paths::joinPath(paths::hostPath(pxSettings().dataFolder), "units"); }

// A kind must be registered before the first recovery in the program, or a committed journal of
// that kind cannot be finished and stays. Registering a kind again replaces its finisher.
void pxUnit::RegisterFinisher(const std::string &kind, Finisher finisher) { finishers()[kind] = std::move(finisher); }

bool pxUnit::WriteAll(const std::string &text) {
    // One write may take part of the text or be interrupted by a signal, so the loop goes on from
    // what has been written.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    unsynced_ = unsynced_ || !text.empty();
    return true;
}

// Nothing reaches the file here; many notes share one write and sync in MakeDurable. The row is
// copied, so the caller may reuse its buffer. Kind 'P' with the bytes 00 2f becomes U, P, the path
// and 002f, parted by tabs.
void pxUnit::Note(const std::string &tablePath, char kind, const std::uint8_t *row, std::size_t size) {
    entries_.push_back({tablePath, kind, std::vector<std::uint8_t>(row, row + size)});
    pending_ += "U\t";
    pending_ += kind;
    pending_ += '\t';
    pending_ += tablePath;
    pending_ += '\t';
    appendHex(pending_, row, size);
    pending_ += '\n';
}

bool pxUnit::MakeDurable() {
    // The server's transaction needs no journal, so this counts as durable there; on table files a
    // missing journal is a failure.
    if (onServer_ || fd_ < 0)
        return onServer_;
    if (!pending_.empty()) {
        if (!WriteAll(pending_))
            return false;
        pending_.clear();
    }
    if (!unsynced_)
        return true;
    // The journal's folder entry once, then its data: before any table's commit can count on it.
    static thread_local std::string folderSynced;
    // Journal names differ within a program, so remembering the last one synced on this thread
    // spares a folder sync for each further table commit of the same unit.
    if (folderSynced != journal_) {
        if (!syncFolderOf(journal_))
            return false;
        folderSynced = journal_;
    }
    if (::fdatasync(fd_) != 0)
        return false;
    unsynced_ = false;
    return true;
}

bool pxUnit::Commit(const std::string &kind, const std::string &text) {
    if (!begun_ || ended_ || committed_)
        return false;
    // A unit that wrote nothing and has no finishing work needs no commit record: its journal,
    // left by a kill, undoes nothing.
    if (!onServer_ && !(kind.empty() && entries_.empty())) {
        // The length stands before the text because the text may hold line ends of its own: "12"
        // and "13" on two lines are written with length 5. It also lets Recover tell a torn record
        // from a whole one. Pending notes go into the same write, ahead of the record.
        pending_ += "C\t" + kind + "\t" + std::to_string(text.size()) + "\n" + text + "\n";
        if (!MakeDurable())
            return false;
    }
    committed_ = true;
    return true;
}

bool pxUnit::Finish() {
    if (!begun_ || ended_)
        return false;
    if (onServer_) {
        // The unit is over whatever the server answers, so a failed COMMIT is not followed by a
        // second try from the destructor.
        ended_ = true;
        current = nullptr;
        sql::Connection *main = serverMain();
        if (main && main->inTransaction() && !main->transactionFailed() && main->execute("COMMIT") >= 0)
            return true;
        if (main && main->alive())
            main->execute("ROLLBACK");
        std::fprintf(stderr, "orvessa: unit \"%s\": the server did not keep it\n", what_.c_str());
        return false;
    }
    // With the journal goes the means to undo or to finish, so on table files this comes after
    // Commit and after the finishing work.
    EndJournal(true);
    return true;
}

void pxUnit::Cancel() {
    if (!begun_ || ended_)
        return;
    if (onServer_) {
        ended_ = true;
        current = nullptr;
        if (sql::Connection *main = serverMain(); main && main->inTransaction())
            main->execute("ROLLBACK");
        return;
    }
    current = nullptr; // the undo's own writes are no part of the unit
    const bool undone = Undo(entries_);
    if (!undone)
        std::fprintf(stderr, "orvessa: unit \"%s\" could not be undone; it is undone when the tables are next opened\n",
                     what_.c_str());
    EndJournal(undone);
}

void pxUnit::LeavePending() {
    if (!begun_ || ended_)
        return;
    std::fprintf(stderr, "orvessa: unit \"%s\" is finished when the tables are next opened\n", what_.c_str());
    EndJournal(false);
}

void pxUnit::EndJournal(bool remove) {
    ended_ = true;
    if (current == this)
        current = nullptr;
    // The name is removed while the lock is still held; closed first, the journal could be taken
    // up as an abandoned unit.
    if (remove)
        ::unlink(journal_.c_str());
    if (fd_ >= 0)
        ::close(fd_); // lets go of the lock: a journal left is taken up by the next unit
    fd_ = -1;
}

// ---- undoing and recovering ----

bool pxUnit::Undo(const std::vector<Entry> &entries) {
    std::unique_ptr<dbengine::Database> db;
    if (dbengine::Database::open(dbengine::OpenMode::readWrite, db) != dbengine::kOk)
        return false;
    std::map<std::string, std::unique_ptr<dbengine::Cursor>> tables;
    bool undone = true;
    // Backwards, since later notes build on earlier ones. If a unit inserts a row and then changes
    // it, the notes are I(v1) and P(v1): the last puts v1 back, then the first finds v1 and
    // deletes it. Forwards, the first would find v2 and leave it, and the row would stay.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        auto &cursor = tables[entry->path];
        if (!cursor && db->openTable(entry->path, dbengine::OpenMode::readWrite, cursor) != dbengine::kOk) {
            undone = false;
            continue;
        }
        const auto size = static_cast<std::size_t>(cursor->properties().recordSize);
        // A row noted with another record size cannot be put into this table. The failure keeps
        // the journal, while the remaining entries are still tried.
        if (entry->row.size() != size) {
            undone = false;
            continue;
        }
        std::vector<std::uint8_t> found(size);
        // A note is made before its write, so the write may never have happened, or an earlier
        // undo may have got this far. Looking first makes both harmless: a missing inserted row
        // and an unchanged old row need no write.
        const dbengine::Result seek = cursor->seekKey(0, entry->row.data(), found.data());
        dbengine::Result r = dbengine::kOk;
        if (seek != dbengine::kOk && seek != dbengine::kRowNotFound)
            r = seek;
        else if (entry->kind == 'I')
            // The row the unit inserted goes, unless another program has changed it since.
            r = seek == dbengine::kOk && sameRow(*cursor, found.data(), entry->row.data()) ? cursor->deleteCurrent()
                                                                                           : dbengine::kOk;
        else if (seek == dbengine::kRowNotFound)
            r = cursor->insert(entry->row.data());
        else if (!sameRow(*cursor, found.data(), entry->row.data()))
            r = cursor->modifyCurrent(entry->row.data());
        if (r != dbengine::kOk) {
            std::fprintf(stderr, "orvessa: undoing a unit's write to %s failed: %s\n", entry->path.c_str(),
                         dbengine::lastError().message.c_str());
            undone = false;
        }
    }
    return undone;
}

bool pxUnit::Recover(const std::string &journal) {
    const int fd = ::open(journal.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return true; // taken up by another program meanwhile
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return true; // its program is still at it
    }
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    std::vector<Entry> entries;
    bool finished = false, handled = true;
    std::size_t at = text.find('\n');
    if (at != std::string::npos && text.compare(0, std::strlen(kHeader), kHeader) == 0) {
        ++at;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            if (end == std::string::npos)
                break; // a line the killed program did not finish: its write was not committed
            const std::string_view line(text.data() + at, end - at);
            if (line.rfind("C\t", 0) == 0) {
                // The text begins after this line and is measured by its length, not by the next
                // line end. Fewer bytes than promised mean that the program died while committing,
                // and the notes read so far are undone.
                const std::size_t tab = line.find('\t', 2);
                const std::string kind(line.substr(2, tab == std::string_view::npos ? 0 : tab - 2));
                const std::size_t length = tab == std::string_view::npos ? 0 : std::strtoul(line.data() + tab + 1, nullptr, 10);
                if (tab == std::string_view::npos || end + 1 + length > text.size())
                    break; // the commit record is torn: the unit was not committed
                const auto finisher = finishers().find(kind);
                finished = true;
                // A unit without finishing work was whole at its commit.
                handled = kind.empty() ||
                          (finisher != finishers().end() && finisher->second(text.substr(end + 1, length)));
                if (!handled)
                    std::fprintf(stderr, "orvessa: a committed unit (%s) could not be finished: %s\n", kind.c_str(),
                                 journal.c_str());
                break;
            }
            // A note has tabs at 1 and 3 because its kind is one character. A missing second tab
            // gives npos, which the test for 3 turns away before t3 is used.
            const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1), t3 = line.find('\t', t2 + 1);
            Entry entry;
            if (line.rfind("U\t", 0) == 0 && t2 == 3 && t3 != std::string_view::npos &&
                bytesOf(line.substr(t3 + 1), entry.row)) {
                entry.kind = line[2];
                entry.path = std::string(line.substr(t2 + 1, t3 - t2 - 1));
                entries.push_back(std::move(entry));
            }
            at = end + 1;
        }
    }
    // The finisher or the undo runs while this program holds the journal's lock, so another
    // program trying the journal meanwhile passes it by.
    if (!finished)
        handled = Undo(entries);
    if (handled)
        ::unlink(journal.c_str());
    ::close(fd);
    return handled;
}

bool pxUnit::DropJournalsForRestore(const std::string &dataFolder) {
    std::error_code error;
    const std::string folder = paths::joinPath(paths::hostPath(dataFolder), "units");
    // Each descriptor is listed before its lock is tried, so the loop below also closes the one
    // whose lock was refused.
    std::vector<std::pair<std::string, int>> journals;
    bool held = false;
    for (const auto &item : fs::directory_iterator(folder, error)) {
        if (item.path().extension() != kJournalEnding)
            continue;
        const int fd = ::open(item.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // taken up meanwhile
        // Every lock is held until all are gone, so none is taken up in between.
        journals.emplace_back(item.path().string(), fd);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            std::fprintf(stderr, "orvessa: a program's unit of work is running: %s\n", item.path().c_str());
            held = true;
            break;
        }
    }
    for (const auto &[journal, fd] : journals) {
        if (!held)
            ::unlink(journal.c_str());
        ::close(fd);
    }
    // The removals are synced so that a power cut does not bring an old journal back beside the
    // restored tables.
    if (!held && !journals.empty())
        syncFolderOf(journals.front().first);
    return !held;
}

int pxUnit::RecoverUnits() {
    if (UsingSql)
        return 0;
    std::error_code error;
    // Names are gathered first because Recover deletes files from the folder being listed.
    std::vector<std::string> journals;
    for (const auto &item : fs::directory_iterator(JournalFolder(), error))
        if (item.path().extension() == kJournalEnding)
            journals.push_back(item.path().string());
    int left = 0;
    for (const std::string &journal : journals)
        if (!Recover(journal))
            ++left;
    return left;
}
