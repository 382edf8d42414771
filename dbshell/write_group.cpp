/*
 * Makes several table writes succeed or be taken back together. On the SQL server BeginChanges
 * starts the group and EndChanges or CancelChanges ends it; on table files each successful step
 * leaves an undo for Cancel. A failed step blocks the later ones and turns Commit into Cancel.
 */
#include "dbshell/write_group.h"

#include <cstdio>
#include <utility>

namespace orvessa {

WriteGroup::WriteGroup() : sql_(runTable_.UsesSql()) {
    // Table files need no opening call, so there the group has begun at once.
    begun_ = !sql_ || runTable_.BeginChanges();
    open_ = begun_;
    if (!begun_) {
        failedTable_ = "point";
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
    if (!sql_)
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
    if (sql_) {
        runTable_.CancelChanges();
        return;
    }
    // Last first, because a later step may build on an earlier one: a row inserted and then
    // replaced must get its old key back before the insert's undo can find it.
    for (auto undo = undos_.rbegin(); undo != undos_.rend(); ++undo)
        (*undo)();
    undos_.clear();
}

} // namespace orvessa
