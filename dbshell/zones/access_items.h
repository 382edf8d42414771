#pragma once
// The items the access-group editor and the access-interval engine work on: one per access
// point (a door, or a floor group standing for elevator floors) and one per access schedule
// (an access point given a time schedule by an access group). Both describe themselves in
// columns: GetText and GetColumnTitle answer the text's length, or -1 (out unchanged) for a
// column the item does not have.
#include "common/nstring.h"

#include <cstddef>
#include <memory>
#include <vector>

class pxAccessScheduleRecord;
class pxPointGroupTypeRecord;
class pxPointRecord;

class RecStringView {
public:
    virtual ~RecStringView() = default;
    virtual int GetText(int column, nstring &out) const;
    virtual int ColumnCount() const;
    virtual int GetColumnTitle(int column, nstring &out) const;
};

// An access point: its name, hash number (the key of "accsched" and "accint") and type,
// "Access" for a door and "Floor" for a floor group. Columns: 0 the type, 1 the name.
// The card program lists it by its display line, "name<TAB>type word".
class AccessData : public RecStringView {
public:
    AccessData() = default;
    explicit AccessData(const pxPointRecord &door);
    explicit AccessData(const pxPointGroupTypeRecord &floorGroup);

    const char *GetFirstText() const { return name_.Text(); }
    const char *GetSecondText() const { return hash_.Text(); }
    const char *GetThirdText() const { return type_.Text(); }
    void SetFirstText(const char *text) { name_ = text; }
    void SetSecondText(const char *text) { hash_ = text; }
    void SetThirdText(const char *text) { type_ = text; }

    int GetText(int column, nstring &out) const override;
    int ColumnCount() const override { return 2; }
    int GetColumnTitle(int column, nstring &out) const override;

    // Rebuilds the display line from the name and type, keeps it and returns it.
    const char *DisplayText();
    // The line as last built; empty before the first DisplayText.
    const char *GetDisplay() const { return display_.Text(); }

private:
    nstring name_, hash_, type_, display_;
};

// The word the card program shows for an access point's type: "Door" for "Access", "Floor
// Group" for "Floor", any other type as it stands.
const char *AccessTypeWord(const char *type);

// An access schedule: the access point, the time schedule's name and the access group's
// name. Columns: 0 the access point's type, 1 its name, 2 the time schedule.
// Two schedules are the same when they give one access point (hash number) one time
// schedule; names, types and groups are not compared.
class AccessScheduleData : public RecStringView {
public:
    AccessScheduleData() { Clear(); }
    // An "accsched" row: Access Group, Door, Hash Number, Time Schedule, Type.
    explicit AccessScheduleData(const pxAccessScheduleRecord &row);
    // A new schedule of an access point (all its texts copied); no group yet.
    AccessScheduleData(const AccessData &access, const char *scheduleName);
    // Copies carry the texts, not the display lines: those are rebuilt when next asked for.
    AccessScheduleData(const AccessScheduleData &other) : RecStringView(other) { Assign(other); }
    AccessScheduleData &operator=(const AccessScheduleData &other) {
        Assign(other);
        return *this;
    }

    bool AssignRecord(const pxAccessScheduleRecord &row);
    bool Assign(const AccessScheduleData &other);

    bool Clear();
    AccessData &Access() { return access_; }
    const AccessData &Access() const { return access_; }
    const char *GetScheduleName() const { return schedule_.Text(); }
    const char *GetGroupName() const { return group_.Text(); }
    void SetScheduleName(const char *name) { schedule_ = name; }
    void SetGroupName(const char *name) { group_ = name; }

    int GetText(int column, nstring &out) const override;
    int ColumnCount() const override { return 3; }
    int GetColumnTitle(int column, nstring &out) const override;

    // "name<TAB>time schedule<TAB>type word", rebuilt, kept and returned.
    const char *DisplayText();

    bool operator==(const AccessScheduleData &other) const;

private:
    AccessData access_;
    nstring schedule_, group_, display_;
};

// Access points, owned; two are the same when their hash numbers are equal.
class AccDataList {
public:
    void Add(std::unique_ptr<AccessData> item) { items_.push_back(std::move(item)); }
    // The first item whose hash number is hash, or null.
    AccessData *Find(const char *hash) const;
    void Flush() { items_.clear(); }
    std::size_t Count() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }

    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

private:
    std::vector<std::unique_ptr<AccessData>> items_;
};
