#pragma once
// The card rows a door or a floor group works off, read a window at a time, and the rewrites
// of the rows worked, which wait to be kept together: passes that come fast (a short loop
// period) then share one commit, passes a server tick apart keep their rows about every other
// pass. No lock is held from pass to pass: rewrites are kept inside a pass, in one run of
// changes (on the SQL server one statement), and only after a check, under that run, that what
// they were worked from still stands (Check). On table files the window is read from the table in key order; on the SQL
// server the pending rows are read once, flag by flag in the order the loader names, and taken
// a window at a time, with their cards' rows and access groups read together.
#include "ioserver/points/card_rights.h"
#include "tables/door_cards.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace orvessa {

class CardRowsWindow {
public:
    // flagOrder: on the SQL server, the flags of the pending rows in the order they are worked.
    explicit CardRowsWindow(std::vector<std::string> flagOrder) : flagOrder_(std::move(flagOrder)) {}

    struct Worked {
        pxDoorCardRecord row; // as read
        std::int32_t value = 0;
    };

    // The next rows past those skip names, with their cards' rows read ahead: on table files
    // in key order, up to the first loaded ("I") one, a window of them when the table is held
    // open (the check needs its connection) and the rights can be told, otherwise `batch` rows,
    // whose rewrites then do not wait; on the SQL server the next pending rows. False when none
    // is left. Inside a CardGroupPass.
    bool Read(pxDoorCard &table, bool held, int batch, const std::function<bool(const pxDoorCardRecord &)> &skip);
    bool Empty() const { return rows_.empty(); }
    const pxDoorCardRecord &Front() const { return rows_.front(); }
    void Pop() { rows_.pop_front(); }
    // Read again at the next Read, from the table as it is then.
    void Clear() {
        rows_.clear();
        pending_.clear();
    }
    // ReadCardStanding and CardAccessGroups take the window's card rows and groups for the
    // rest of the pass.
    void UseCards() const {
        if (server_) {
            UseCardRowsAhead(server_->rows);
            UseCardGroupsAhead(server_->groups);
        } else {
            UseCardRowsAhead(cards_);
        }
    }

    void Add(const pxDoorCardRecord &row, std::int32_t value);
    bool Waiting() const { return !worked_.empty(); }
    // At the end of a pass: whether the rewrites are to be kept now (ending: loading ends or
    // the server closes). They wait at most kKeepRows rows, or 250 ms after the end of the first
    // pass that left them waiting.
    bool KeepDue(bool ending);
    // The rows worked, handed over to be kept.
    std::vector<Worked> Take();

    // Inside the keep's run of changes on table, for the rows taken: false when a card's rights
    // changed since the window was read (a card program marking a pending row again leaves it
    // as it is, so only the rights tell): none is to be written, they are worked again; else
    // asRead tells for each row whether it still stands as read (all do when no other
    // connection wrote the table meanwhile). The window is cleared when anything changed.
    // On the SQL server the rights are the cards' rows and groups: a digest of the window's
    // on the server compared with the one they were read with, and when it differs, the rows
    // taken read again and compared with those they were worked with, just before the rows are
    // written;
    // without rowsToo the rows are left for RewriteTogether's delete to tell (asRead all true).
    bool Check(pxDoorCard &table, const std::vector<Worked> &rows, std::vector<bool> &asRead, bool rowsToo = true);

private:
    bool readFromServer(pxDoorCard &table, const std::function<bool(const pxDoorCardRecord &)> &skip);
    bool rightsStandOnServer(const std::vector<Worked> &rows) const;

    std::vector<std::string> flagOrder_;
    std::deque<pxDoorCardRecord> rows_;
    std::deque<pxDoorCardRecord> pending_; // SQL server: the pending rows not yet in the window
    std::vector<Worked> worked_;
    CardRowsAhead cards_;                            // on table files
    std::shared_ptr<const ServerCardRights> server_; // on the SQL server
    std::vector<dbengine::FileVersion> rights_;
    long data_ = 0;
    bool checked_ = false;
    bool waiting_ = false;
    std::chrono::steady_clock::time_point waitingSince_;
};

// The rows taken that still stand as read go (asRead; on the SQL server only those the table
// still holds as read) and their loaded rows come, over the earlier loaded rows of their cards.
// On table files two statements inside the keep's run of changes, false when one was refused
// (the run is then to be undone); on the SQL server one statement that stands alone (no run is
// needed: refused, it kept nothing).
bool RewriteTogether(pxDoorCard &table, const std::vector<CardRowsWindow::Worked> &rows, const std::vector<bool> &asRead);

} // namespace orvessa
