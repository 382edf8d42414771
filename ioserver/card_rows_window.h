#pragma once
// The card rows a door or a floor group works off on table files, read a window at a time, and
// the rewrites of the rows worked, which wait to be kept together: passes that come fast (a short
// loop period) then share one commit, passes a server tick apart keep their rows about every
// other pass. The table's write lock is never held from pass to pass: rewrites are kept inside a
// pass, in one run of changes, and only after a check, under that run, that what they were worked
// from still stands (Check).
#include "ioserver/card_rights.h"
#include "tables/door_cards.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace orvessa {

class CardRowsWindow {
public:
    struct Worked {
        pxDoorCardRecord row; // as read
        std::int32_t value = 0;
    };

    // The next rows in key order, up to the first loaded ("I") one and past those skip names,
    // with their cards' rows read ahead: a window of them when the table is held open (the check
    // needs its connection) and the rights can be told, otherwise `batch` rows, whose rewrites
    // then do not wait. False when none is left. Inside a CardGroupPass.
    bool Read(pxDoorCard &table, bool held, int batch, const std::function<bool(const pxDoorCardRecord &)> &skip);
    bool Empty() const { return rows_.empty(); }
    const pxDoorCardRecord &Front() const { return rows_.front(); }
    void Pop() { rows_.pop_front(); }
    // Read again at the next Read, from the table as it is then.
    void Clear() { rows_.clear(); }
    // ReadCardStanding takes the window's card rows for the rest of the pass.
    void UseCards() const { UseCardRowsAhead(cards_); }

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
    bool Check(pxDoorCard &table, const std::vector<Worked> &rows, std::vector<bool> &asRead);

private:
    std::deque<pxDoorCardRecord> rows_;
    std::vector<Worked> worked_;
    CardRowsAhead cards_;
    std::vector<dbengine::FileVersion> rights_;
    long data_ = 0;
    bool checked_ = false;
    bool waiting_ = false;
    std::chrono::steady_clock::time_point waitingSince_;
};

} // namespace orvessa
