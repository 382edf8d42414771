/*
 * Carries a group of writes by one of three routes, chosen in the constructor: a unit of its own,
 * a savepoint inside a unit already open, or a list of undos on table files. open_ says whether
 * the group can still be ended, and a filled failedTable_ makes Step refuse and Commit cancel.
 */
#include "dbshell/shell/write_group.h"

#include "common/pxunit.h"

#include <cstdio>
#include <utility>

namespace orvessa {

// runTable_ is declared before sql_ and so is already built when asked here.
WriteGroup::WriteGroup(std::string what) : sql_(runTable_.UsesSql()) {
    if (pxUnit::AnyOpen()) {
        begun_ = !sql_ || runTable_.BeginChanges();
    } else {
        unit_ = std::make_unique<pxUnit>(std::move(what));
        begun_ = unit_->Begun();
    }
    open_ = begun_;
    if (!begun_) {
        failedTable_ = sql_ ? "point" : "the unit's journal";
        std::fprintf(stderr, "orvessa: a group of writes could not begin\n");
    }
}

WriteGroup::~WriteGroup() {
    if (open_)
        Cancel();
}

bool WriteGroup::Step(const char *table, const std::function<bool()> &change, std::function<void()> undo) {
    if (!open_ || Failed())
        return false;
    if (!change()) {
        failedTable_ = table;
        std::fprintf(stderr, "orvessa: a group of writes failed in table \"%s\"\n", table);
        return false;
    }
    // An empty undo is not kept, since calling an empty std::function throws.
    if (!sql_ && !unit_ && undo)
        undos_.push_back(std::move(undo));
    return true;
}

bool WriteGroup::Commit() {
    if (!open_)
        return false;
    if (Failed()) {
        Cancel();
        return false;
    }
    if (unit_) {
        // Every write is made by now: the commit has no finishing work.
        if (!unit_->Commit("", "")) {
            failedTable_ = "the unit's journal";
            // open_ is still true here; were it cleared earlier, Cancel would return without
            // undoing anything.
            Cancel();
            return false;
        }
        open_ = false;
        if (unit_->Finish())
            return true;
        failedTable_ = "the SQL server";
        return false;
    }
    open_ = false;
    undos_.clear();
    if (!sql_ || runTable_.EndChanges())
        return true;
    failedTable_ = "the SQL server";
    return false;
}

void WriteGroup::Cancel() {
    if (!open_)
        return;
    open_ = false;
    if (unit_) {
        unit_->Cancel();
        return;
    }
    if (sql_) {
        runTable_.CancelChanges();
        return;
    }
    for (auto undo = undos_.rbegin(); undo != undos_.rend(); ++undo)
        (*undo)();
    undos_.clear();
}

} // namespace orvessa
