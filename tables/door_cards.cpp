#include "tables/door_cards.h"

#include "platform/ini/ini.h"
#include "platform/msgbox/msgbox.h"
#include "platform/paths/paths.h"
#include "tables/card_table_names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

// ---- pxDoorCard ----

pxDoorCard::pxDoorCard(int door, const char *folder) : pxTableOf(folder) { pxDoorCard::SetDoor(door, nullptr); }

pxDoorCard::pxDoorCard(const char *folder) : pxTableOf(folder) {}

void pxDoorCard::SetDoor(int door, const char *folder) {
    const std::string dir = folder && *folder ? std::string(folder) : pxFolderOf(FullPath());
    const std::string name = orvessa::DoorTableName(door);
    SetTableFile(orvessa::paths::joinPath(dir, name + ".db"), name);
    door_ = door;
}

bool pxDoorCard::ChangeFlags(const char *from, const char *to) {
    if (!from || !to)
        return false;
    const int flags = pxDoorCardRecord::Index("Flags");
    if (pxClass::ChangeFieldValue(flags, from, to))
        return true;
    // Row by row: the row of a card flagged both ways goes, the others change.
    const pxConditions flagged{{flags, from}};
    std::vector<pxDoorCardRecord> rows;
    pxDoorCardRecord read;
    for (bool found = SelectWhere(read, flagged); found; found = SelectNext(read, flagged))
        rows.push_back(read);
    SelectEnd();
    bool changed = true;
    for (pxDoorCardRecord &row : rows) {
        pxDoorCardRecord again(row);
        again.SetText("Flags", to);
        pxDoorCardRecord existing(again);
        changed = (Find(existing) ? Delete(row) : Replace(row, again)) && changed;
    }
    return changed;
}

pxDoorCardRecord::pxDoorCardRecord(const pxAPCardRecord &row) {
    SetText("Flags", row.Flags());
    SetText("Card", row.Card());
    SetNumber("Intervals", row.Intervals());
}

// ---- pxAPCard ----

pxAPCard::pxAPCard(const char *folder, bool checkSwitch) : pxTableOf(folder) {
    check_ = checkSwitch && orvessa::ini::profileInt("Database Prefs", "Check Database Calls", 0) != 0;
}

pxAPCard::~pxAPCard() { pxAPCard::CloseAll(); }

bool pxAPCard::CloseAll() {
    EndDoorChanges();
    for (int slot = 0; slot < cachedDoors && slots_[slot]; ++slot)
        CloseSlot(slot);
    return true;
}

void pxAPCard::CloseSlot(int slot) {
    if (slots_[slot].get() == grouped_)
        EndDoorChanges();
    slots_[slot]->UnlockAndClose();
    slots_[slot].reset();
}

pxDoorCard *pxAPCard::OpenDoorTable(int slot, int door) {
    const std::string folder = pxFolderOf(FullPath());
    slots_[slot] = std::make_unique<pxDoorCard>(door, folder.c_str());
    // Made only when missing: the engine's "table exists" would stand as the last error.
    slots_[slot]->CreateWhenMissing();
    slots_[slot]->OpenAndLock();
    lastUse_[slot] = ++uses_;
    lastSlot_ = slot;
    return slots_[slot].get();
}

pxDoorCard *pxAPCard::GetDoorTable(int door) {
    // Runs write door after door: the table of the last call first.
    if (slots_[lastSlot_] && slots_[lastSlot_]->Door() == door) {
        lastUse_[lastSlot_] = ++uses_;
        return slots_[lastSlot_].get();
    }
    int slot = 0;
    for (; slot < cachedDoors && slots_[slot]; ++slot)
        if (slots_[slot]->Door() == door) {
            lastUse_[slot] = ++uses_;
            lastSlot_ = slot;
            return slots_[slot].get();
        }
    if (slot < cachedDoors)
        return OpenDoorTable(slot, door);
    // Every slot is taken: the table used longest ago makes room. Runs that visit each door
    // once keep reopening nothing; the last slot alone would reopen a table per door.
    const int oldest = static_cast<int>(std::min_element(lastUse_.begin(), lastUse_.end()) - lastUse_.begin());
    CloseSlot(oldest);
    return OpenDoorTable(oldest, door);
}

pxDoorCard *pxAPCard::DoorTableOf(const pxAPCardRecord &row, const char *operation) {
    const auto door = orvessa::DoorOfRow(row.Door());
    if (!door) {
        std::fprintf(stderr, "pxAPCard %s: refused a row for card \"%s\" whose door \"%s\" is not a door number\n",
                     operation, row.Card(), row.Door());
        return nullptr;
    }
    return GetDoorTable(*door);
}

pxDoorCard *pxAPCard::WriteTableOf(const pxAPCardRecord &row, const char *operation) {
    pxDoorCard *table = DoorTableOf(row, operation);
    if (!table || !grouping_)
        return table;
    if (failedDoors_.count(table->Door()))
        return nullptr;
    if (table == grouped_)
        return table;
    EndDoorChanges();
    if (!table->BeginChanges()) {
        GroupFailed(*table);
        return nullptr;
    }
    grouped_ = table;
    return table;
}

bool pxAPCard::EndDoorChanges() {
    pxDoorCard *table = std::exchange(grouped_, nullptr);
    if (!table || table->EndChanges())
        return true;
    GroupFailed(*table);
    return false;
}

// What the group held is undone (a commit that fails takes nothing with it); the door is left
// alone for the rest of this object's life rather than have each later write wait and fail.
void pxAPCard::GroupFailed(pxDoorCard &table) {
    failedDoors_.insert(table.Door());
    const std::string text = "The card changes for " + table.TableName() + " could not be saved and were undone.";
    std::fprintf(stderr, "pxAPCard: %s\n", text.c_str());
    orvessa::msgbox::showMessage(text, "Card Update Error");
}

// The door table's own lookup matches its two keys; the intervals must match as well. A box
// waits for the operator: the open group is kept first, so no other program waits meanwhile.
void pxAPCard::ReportIfNot(bool wantPresent, pxDoorCard &table, pxDoorCardRecord &row, const char *message) {
    pxDoorCardRecord found(row);
    const bool present = table.pxClass::FindByKeys(found, 2) && found.Number("Intervals") == row.Number("Intervals");
    if (present == wantPresent)
        return;
    EndDoorChanges();
    orvessa::msgbox::showMessage(message + table.TableName(), "Card Update Error");
}

bool pxAPCard::Delete(pxAPCardRecord &row) {
    pxDoorCard *table = WriteTableOf(row, "Delete");
    if (!table)
        return false;
    pxDoorCardRecord doorRow(row);
    const bool deleted = table->Delete(doorRow);
    if (check_)
        ReportIfNot(false, *table, doorRow, "pxDCCard Delete fail: ");
    return deleted;
}

bool pxAPCard::Insert(pxAPCardRecord &row) {
    pxDoorCard *table = WriteTableOf(row, "Insert");
    if (!table)
        return false;
    pxDoorCardRecord doorRow(row);
    const bool inserted = table->Insert(doorRow);
    if (check_)
        ReportIfNot(true, *table, doorRow, "pxDCCard Insert fail: ");
    return inserted;
}

bool pxAPCard::FindByKeys(pxAPCardRecord &row, int keyCount) {
    if (keyCount < 2)
        return false;
    pxDoorCard *table = DoorTableOf(row, "FindByKeys");
    if (!table)
        return false;
    pxDoorCardRecord doorRow(row);
    // The door is the first key of "apcard" and no field of the door table.
    const bool found = table->pxClass::FindByKeys(doorRow, keyCount - 1);
    row.SetFlags(doorRow.Text("Flags"));
    row.SetCard(doorRow.Text("Card"));
    row.SetIntervals(static_cast<std::int32_t>(std::trunc(doorRow.Number("Intervals"))));
    return found;
}

// One statement, whole or not at all by itself: it goes outside any group.
bool pxAPCard::ChangeFieldValue(pxAPCardRecord &row, int field, const char *oldText, const char *newText) {
    pxDoorCard *table = DoorTableOf(row, "ChangeFieldValue");
    if (!table || failedDoors_.count(table->Door()))
        return false;
    EndDoorChanges();
    if (field == pxDoorCardRecord::Index("Flags"))
        return table->ChangeFlags(oldText, newText);
    return table->pxClass::ChangeFieldValue(field, oldText, newText);
}
