#pragma once
// GroupEdit: what the group editors (point groups, output interlocks, card groups) add beside
// EditDialog. It keeps a list of the items that can join and a list of the group's members,
// moves rows between them, and remembers which keys joined (members) and which left
// (removed), so the editor writes only what changed: keys in members get the group, keys in
// removed lose it.
//
// The rows of the multi-column lists carry the key after their first tab.
#include "common/nstring.h"
#include "common/strlist.h"
#include "custlib/list_box_wind.h"
#include "custlib/pxbox.h"

#include <cstdint>
#include <memory>
#include <vector>

class pxClass;

namespace orvessa {

// An owning set of strings: added, found (exact text, case included) and removed by text.
class IStringList {
public:
    const nstring *Add(const char *text);
    const nstring *Find(const char *text) const;
    bool Has(const char *text) const { return Find(text) != nullptr; }
    bool Remove(const char *text);
    // Empties the set; the strings go with it.
    void Flush() { strings_.clear(); }
    std::size_t Count() const { return strings_.size(); }
    // In the order of adding.
    const std::vector<std::unique_ptr<nstring>> &Strings() const { return strings_; }

private:
    std::vector<std::unique_ptr<nstring>> strings_;
};

class GroupEdit {
public:
    using ListWindow = TpxBox<TListBoxWind, StringList>;
    static constexpr int GroupNameSize = 32;
    static constexpr int RowTextLength = 99;

    GroupEdit(pxClass *groupTable, pxClass *memberTable, std::int32_t value, std::int32_t groupField,
              const char *groupName);
    virtual ~GroupEdit();
    GroupEdit(const GroupEdit &) = delete;
    GroupEdit &operator=(const GroupEdit &) = delete;

    virtual void Clear();
    virtual void Load(int argument);
    virtual void FillAvailable(int argument);
    virtual void FillMembers(int argument);
    // Single selection: one row at a time.
    virtual void RemoveMember();
    virtual void AddMember();
    // Several selections: every selected row.
    virtual void RemoveMembers();
    virtual void AddMembers();
    // The text after the first tab; a row without one is its own key.
    virtual nstring TextAfterTab(const QString &rowText) const;

    // Both lists: created, one column headed " ", 100 wide, sized to fit.
    void SetupGroupColumns();

    void SetLists(ListWindow *available, ListWindow *members) {
        availableList_ = available;
        membersList_ = members;
    }
    const StringList &Members() const { return *members_; }
    const StringList &Removed() const { return *removed_; }
    const IStringList &MemberRows() const { return *memberRows_; }
    const char *GroupName() const { return groupName_; }

protected:
    std::unique_ptr<StringList> members_;
    std::unique_ptr<StringList> removed_;
    std::unique_ptr<StringList> extraLists_[2];
    std::unique_ptr<IStringList> memberRows_;
    std::unique_ptr<IStringList> extraSet_;
    ListWindow *availableList_ = nullptr;
    ListWindow *membersList_ = nullptr;
    pxClass *groupTable_;
    pxClass *memberTable_;
    std::int32_t value_;
    std::int32_t groupField_;
    char groupName_[GroupNameSize] = {};

private:
    // The row at index, or the last row when the list ended before it.
    static void SelectAtOrLast(TListBoxWind &list, int index, bool single);
};

} // namespace orvessa
