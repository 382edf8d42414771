/*
 * Fills access-point and access-schedule items from table rows and answers their column texts. The
 * GetText and GetColumnTitle overrides build a small array whose order is the column order and
 * hand it to columnText, which does the range check and the copy. AccDataList::Find looks an item
 * up by its hash number alone.
 */
#include "dbshell/access_items.h"

#include "common/pxtables/pxtables.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Copies the text of a column the item has; -1 for any other.
template <std::size_t N>
int columnText(const std::array<const char *, N> &columns, int column, nstring &out) {
    // N is deduced from the array passed, so the bound follows the texts listed: with two of them,
    // column 2 gives -1 and out is not touched.
    if (column < 0 || static_cast<std::size_t>(column) >= N)
        return -1;
    out = columns[static_cast<std::size_t>(column)];
    return static_cast<int>(std::strlen(out.Text()));
}

} // namespace

// An item type that overrides nothing has no columns; its count is -1, not 0.
int RecStringView::GetText(int, nstring &) const { return -1; }
int RecStringView::ColumnCount() const { return -1; }
int RecStringView::GetColumnTitle(int, nstring &) const { return -1; }

AccessData::AccessData(const pxPointRecord &door)
    : name_(door.Text("Name")), hash_(door.Text("Hash Number")), type_(door.Text("Type")) {}

AccessData::AccessData(const pxPointGroupTypeRecord &floorGroup)
    : name_(floorGroup.Text("Name")), hash_(floorGroup.Text("Hash Number")), type_(floorGroup.Text("Type")) {}

int AccessData::GetText(int column, nstring &out) const {
    return columnText(std::array{type_.Text(), name_.Text()}, column, out);
}

int AccessData::GetColumnTitle(int column, nstring &out) const {
    return columnText(std::array{"Name", "Type"}, column, out);
}

AccessScheduleData::AccessScheduleData(const pxAccessScheduleRecord &row) : AccessScheduleData() {
    access_.SetFirstText(row.Text("Door"));
    access_.SetSecondText(row.Text("Hash Number"));
    access_.SetThirdText(row.Text("Type"));
    schedule_ = row.Text("Time Schedule");
    group_ = row.Text("Access Group");
}

bool AccessScheduleData::Clear() {
    group_ = "";
    access_.SetFirstText("");
    access_.SetSecondText("");
    access_.SetThirdText("");
    schedule_ = "";
    return true;
}

int AccessScheduleData::GetText(int column, nstring &out) const {
    return columnText(std::array{access_.GetThirdText(), access_.GetFirstText(), schedule_.Text()}, column, out);
}

int AccessScheduleData::GetColumnTitle(int column, nstring &out) const {
    return columnText(std::array{"Name", "Schedule", "Type"}, column, out);
}

// The characters are compared, not the pointers, and a null hash is looked up as empty text. The
// list keeps ownership, so the pointer answered is good only until Flush or the list's end.
AccessData *AccDataList::Find(const char *hash) const {
    for (const auto &item : items_)
        if (item->GetSecondText() == std::string_view(hash ? hash : ""))
            return item.get();
    return nullptr;
}
