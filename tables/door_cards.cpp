#include "tables/door_cards.h"

#include "platform/ini/ini.h"
#include "platform/msgbox/msgbox.h"
#include "platform/paths/paths.h"
#include "tables/card_table_names.h"

#include <cmath>
#include <cstdio>

// ---- pxDoorCard ----

pxDoorCard::pxDoorCard(int door, const char *folder) : pxTableOf(folder) { pxDoorCard::SetDoor(door, nullptr); }

pxDoorCard::pxDoorCard(const char *folder) : pxTableOf(folder) {}

void pxDoorCard::SetDoor(int door, const char *folder) {
    const std::string dir = folder && *folder ? std::string(folder) : pxFolderOf(FullPath());
    const std::string name = orvessa::DoorTableName(door);
    SetTableFile(orvessa::paths::joinPath(dir, name + ".db"), name);
    door_ = door;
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
    for (auto &slot : slots_) {
        if (!slot)
            break;
        slot->UnlockAndClose();
        slot.reset();
    }
    return true;
}

pxDoorCard *pxAPCard::OpenDoorTable(int slot, int door) {
    slots_[slot] = std::make_unique<pxDoorCard>(door);
    slots_[slot]->Create();
    slots_[slot]->OpenAndLock();
    return slots_[slot].get();
}

pxDoorCard *pxAPCard::GetDoorTable(int door) {
    int slot = 0;
    for (; slot < cachedDoors && slots_[slot]; ++slot)
        if (slots_[slot]->Door() == door)
            return slots_[slot].get();
    if (slot < cachedDoors)
        return OpenDoorTable(slot, door);
    // Every slot is taken: the doors beyond the first 99 share the last one.
    slots_[cachedDoors - 1]->UnlockAndClose();
    slots_[cachedDoors - 1].reset();
    return OpenDoorTable(cachedDoors - 1, door);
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

// The door table's own lookup matches its two keys; the intervals must match as well.
void pxAPCard::ReportIfNot(bool wantPresent, pxDoorCard &table, pxDoorCardRecord &row, const char *message) {
    pxDoorCardRecord found(row);
    const bool present = table.pxClass::FindByKeys(found, 2) && found.Number("Intervals") == row.Number("Intervals");
    if (present != wantPresent)
        orvessa::msgbox::showMessage(message + table.TableName(), "Card Update Error");
}

bool pxAPCard::Delete(pxAPCardRecord &row) {
    pxDoorCard *table = DoorTableOf(row, "Delete");
    if (!table)
        return false;
    pxDoorCardRecord doorRow(row);
    const bool deleted = table->Delete(doorRow);
    if (check_)
        ReportIfNot(false, *table, doorRow, "pxDCCard Delete fail: ");
    return deleted;
}

bool pxAPCard::Insert(pxAPCardRecord &row) {
    pxDoorCard *table = DoorTableOf(row, "Insert");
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

bool pxAPCard::ChangeFieldValue(pxAPCardRecord &row, int field, const char *oldText, const char *newText) {
    pxDoorCard *table = DoorTableOf(row, "ChangeFieldValue");
    return table && table->pxClass::ChangeFieldValue(field, oldText, newText);
}
