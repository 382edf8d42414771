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

private:
    nstring name_, hash_, type_;
};

// An access schedule: the access point, the time schedule's name and the access group's
// name. Columns: 0 the access point's type, 1 its name, 2 the time schedule.
class AccessScheduleData : public RecStringView {
public:
    AccessScheduleData() { Clear(); }
    // An "accsched" row: Access Group, Door, Hash Number, Time Schedule, Type.
    explicit AccessScheduleData(const pxAccessScheduleRecord &row);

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

private:
    AccessData access_;
    nstring schedule_, group_;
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
