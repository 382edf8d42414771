#pragma once
// pxUnit: a unit of work that spans tables and would be wrong half-done (an access group's
// save: its rows, the interval counts and every door's card rows), made whole across table
// files, each of which commits on its own (docs/architecture.md, "Units of work").
//
// On the SQL server the unit is one transaction on the program's main connection: every write
// of the program meanwhile belongs to it, and a run of changes begun inside it is a savepoint.
//
// On table files the unit keeps a journal in the folder "units" beside the tables, locked by
// its program while it runs:
//  - before each write of the unit reaches its table's commit, what undoes it (the row as it
//    was, or the key that was not there) is in the journal and synced;
//  - Commit writes the unit's finishing work (a kind and a text, say every door's card
//    changes) and syncs it: from then on the unit is done, and what is left is made by that
//    work, which must give the same rows however often it runs;
//  - Finish removes the journal.
// A journal whose program is gone (killed, a power cut) is taken up by the next unit or by
// RecoverUnits: before its commit its writes are undone, last first; after it its finishing
// work is run again. A unit not committed when it goes is undone in the same way.
//
// One unit at a time in a program.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class pxUnit {
public:
    explicit pxUnit(std::string what);
    ~pxUnit();
    pxUnit(const pxUnit &) = delete;
    pxUnit &operator=(const pxUnit &) = delete;

    // False when the unit could not begin (its journal, the server's transaction); nothing
    // has been written then.
    bool Begun() const { return begun_; }
    bool OnServer() const { return onServer_; }

    // The commit point: kind names the finishing work (RegisterFinisher), text is its input;
    // an empty kind is a unit whose writes are all made by then.
    bool Commit(const std::string &kind, const std::string &text);
    // Ends the unit: on the server the transaction commits (false: it did not, and none of the
    // unit is kept); on table files the journal goes.
    bool Finish();
    // Undoes the unit (before Commit, or on the server before Finish).
    void Cancel();
    // Committed on table files, but its finishing work could not be done: the journal stays,
    // and the next unit or RecoverUnits finishes it.
    void LeavePending();

    // The open unit that notes the writes of table files, or null.
    static pxUnit *Capturing();
    // True while a unit's transaction is open on the SQL server.
    static bool OnServerOpen();
    // True while a unit of the program has begun and not ended (committed or not).
    static bool AnyOpen();
    // A write of a table file within the unit: what undoes it. kind 'I': the row was inserted
    // (undone by deleting it); 'P': the row was there so before it was changed or deleted
    // (undone by putting it back). row is the engine's record buffer.
    void Note(const std::string &tablePath, char kind, const std::uint8_t *row, std::size_t size);
    // Makes every note so far durable; called before a table's commit. False when the journal
    // could not be written (the write must then not be committed).
    bool MakeDurable();

    using Finisher = std::function<bool(const std::string &text)>;
    static void RegisterFinisher(const std::string &kind, Finisher finisher);
    // Takes up the journals in the data folder whose programs are gone; the number of units
    // that could not be finished or undone (their journals stay for the next try).
    static int RecoverUnits();
    // The folder of the journals (in the data folder).
    static std::string JournalFolder();
    // Before table files are put back into dataFolder from an archive: the journals of
    // programs gone are removed, since the restored tables are a whole earlier state that an
    // undo or a finishing work taken up afterwards would write old rows into. False, and none
    // removed, while a live program holds one (its unit is still running).
    static bool DropJournalsForRestore(const std::string &dataFolder);

private:
    struct Entry {
        std::string path;
        char kind;
        std::vector<std::uint8_t> row;
    };
    static bool Undo(const std::vector<Entry> &entries);
    static bool Recover(const std::string &journal);
    bool WriteAll(const std::string &text);
    void EndJournal(bool remove);

    std::string what_;
    bool begun_ = false;
    bool onServer_ = false;
    bool committed_ = false;
    bool ended_ = false;
    int fd_ = -1;
    std::string journal_;
    std::vector<Entry> entries_;
    std::string pending_; // noted, not yet written to the journal
    bool unsynced_ = false;
};
