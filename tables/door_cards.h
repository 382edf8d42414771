#pragma once
// The cards that belong in each door's controller: one table per door ("dc" and the door
// number), and the logical table "apcard" that routes a row naming its door to that door's
// table, keeping up to 100 door tables open between operations (when all are open, the one
// used longest ago makes room).
#include "common/pxtables/pxtable_of.h"
#include "common/schema/card_lists.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string_view>

class pxAPCardRecord;

class pxDoorCard : public pxTableOf<orvessa::schema::doorcardTable> {
public:
    // The table of that door; a null folder is the data folder.
    explicit pxDoorCard(int door, const char *folder = nullptr);
    // The table under its own name "doorcard", with no door.
    explicit pxDoorCard(const char *folder);
    ~pxDoorCard() override = default;

    // Makes this the table of that door; a null or empty folder keeps the current one.
    virtual void SetDoor(int door, const char *folder);
    int Door() const { return door_; }
    // Every row flagged from is flagged to. A card with rows of both flags keeps the one
    // flagged to, as one statement cannot rewrite the table then.
    bool ChangeFlags(const char *from, const char *to);

private:
    int door_ = 0;
};

class pxDoorCardRecord : public pxRecordOf<orvessa::schema::doorcardTable> {
public:
    pxDoorCardRecord() = default;
    // Flags and card as they are, the intervals as a real.
    explicit pxDoorCardRecord(const pxAPCardRecord &row);
};

// A row of "apcard": the door number as text, then the door table's flags, card and intervals.
// Its name strings are not those of its fields, so fields are reached by these accessors.
class pxAPCardRecord : public pxRecordOf<orvessa::schema::apcardTable> {
public:
    static constexpr int DoorField = 0, FlagsField = 1, CardField = 2, IntervalsField = 3;

    const char *Door() const { return pxText(*this, DoorField); }
    const char *Flags() const { return pxText(*this, FlagsField); }
    const char *Card() const { return pxText(*this, CardField); }
    std::int32_t Intervals() const { return *static_cast<const std::int32_t *>(Field(IntervalsField)); }
    void SetDoor(std::string_view door) { pxSetText(*this, DoorField, door); }
    void SetFlags(std::string_view flags) { pxSetText(*this, FlagsField, flags); }
    void SetCard(std::string_view card) { pxSetText(*this, CardField, card); }
    void SetIntervals(std::int32_t intervals) { *static_cast<std::int32_t *>(Field(IntervalsField)) = intervals; }

private:
    using pxRecordOf::SetText;
    using pxRecordOf::Text;
};

class pxAPCard : public pxTableOf<orvessa::schema::apcardTable> {
public:
    static constexpr int cachedDoors = 100;

    // checkSwitch: read [Database Prefs] "Check Database Calls" (the I/O server's build has no
    // switch and never checks).
    explicit pxAPCard(const char *folder = nullptr, bool checkSwitch = true);
    ~pxAPCard() override;

    // Ends the open group of writes first (see GroupWritesByDoor).
    virtual bool CloseAll();
    // A row whose door text is not a door number is refused: these give false and touch no table.
    virtual bool ChangeFieldValue(pxAPCardRecord &row, int field, const char *oldText, const char *newText);
    virtual bool Delete(pxAPCardRecord &row);
    virtual bool Insert(pxAPCardRecord &row);
    virtual bool FindByKeys(pxAPCardRecord &row, int keyCount);
    // The open table of that door, owned by this object.
    virtual pxDoorCard *GetDoorTable(int door);

    bool Checking() const { return check_; }

    // From now on the writes to one door go as one group (a run of changes of its table),
    // kept when a write goes to another door, a flag change comes, EndDoorChanges is called,
    // a message is shown, or the tables close. A group that cannot begin or be kept is
    // undone, logged and shown ("Card Update Error"); that door then takes no more writes
    // from this object.
    void GroupWritesByDoor() { grouping_ = true; }
    // The table of the row's door with its group of writes begun (with writes grouped):
    // until the group ends, no other program writes that table. Null when the row names no
    // door or the door's group failed.
    pxDoorCard *DoorGroupOf(const pxAPCardRecord &row) { return WriteTableOf(row, "DoorGroupOf"); }
    // Keeps the open group; false when it could not be kept (and was undone).
    bool EndDoorChanges();
    // The doors whose group failed.
    const std::set<int> &FailedDoors() const { return failedDoors_; }

private:
    pxDoorCard *DoorTableOf(const pxAPCardRecord &row, const char *operation);
    // The door's table, ready for a write: within its group when writes are grouped; null
    // when the row names no door or the door's group failed.
    pxDoorCard *WriteTableOf(const pxAPCardRecord &row, const char *operation);
    pxDoorCard *OpenDoorTable(int slot, int door);
    void CloseSlot(int slot);
    void GroupFailed(pxDoorCard &table);
    void ReportIfNot(bool wantPresent, pxDoorCard &table, pxDoorCardRecord &row, const char *message);

    std::array<std::unique_ptr<pxDoorCard>, cachedDoors> slots_;
    std::array<std::uint64_t, cachedDoors> lastUse_{};
    std::uint64_t uses_ = 0;
    int lastSlot_ = 0;
    bool check_ = false;
    bool grouping_ = false;
    pxDoorCard *grouped_ = nullptr; // the table whose group of writes is open
    std::set<int> failedDoors_;
};
