#pragma once
// The cards that belong in each door's controller: one table per door ("dc" and the door
// number), and the logical table "apcard" that routes a row naming its door to that door's
// table, keeping up to 100 door tables open between operations.
#include "common/pxtables/pxtable_of.h"
#include "common/schema/card_lists.h"

#include <array>
#include <memory>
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

    virtual bool CloseAll();
    // A row whose door text is not a door number is refused: these give false and touch no table.
    virtual bool ChangeFieldValue(pxAPCardRecord &row, int field, const char *oldText, const char *newText);
    virtual bool Delete(pxAPCardRecord &row);
    virtual bool Insert(pxAPCardRecord &row);
    virtual bool FindByKeys(pxAPCardRecord &row, int keyCount);
    // The open table of that door, owned by this object.
    virtual pxDoorCard *GetDoorTable(int door);

    bool Checking() const { return check_; }

private:
    pxDoorCard *DoorTableOf(const pxAPCardRecord &row, const char *operation);
    pxDoorCard *OpenDoorTable(int slot, int door);
    void ReportIfNot(bool wantPresent, pxDoorCard &table, pxDoorCardRecord &row, const char *message);

    std::array<std::unique_ptr<pxDoorCard>, cachedDoors> slots_;
    bool check_ = false;
};
