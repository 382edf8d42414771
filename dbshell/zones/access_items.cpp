/*
 * Turns door, floor-group and access-schedule rows into list items that hold their own copies of
 * the texts, and builds the tab-separated lines shown for them. An access schedule carries a whole
 * access point inside it, so its texts, columns and comparison go through that inner item. Display
 * lines are built only on request and kept in the item, which owns the text behind the returned
 * pointer.
 */
#include "dbshell/zones/access_items.h"

#include "common/pxtables/pxtables.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Copies the text of a column the item has; -1 for any other.
template <std::size_t N>
int columnText(const std::array<const char *, N> &columns, int column, nstring &out) {
    // The bound comes from the array the caller passes, so a column too high or negative leaves
    // out untouched.
    if (column < 0 || static_cast<std::size_t>(column) >= N)
        return -1;
    out = columns[static_cast<std::size_t>(column)];
    return static_cast<int>(std::strlen(out.Text()));
}

} // namespace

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

// The answer is either a fixed word or the caller's own pointer, so for other types it lives only
// as long as the argument; null gives an empty text.
const char *AccessTypeWord(const char *type) {
    const std::string_view word(type ? type : "");
    if (word == "Access")
        return "Door";
    if (word == "Floor")
        return "Floor Group";
    return type ? type : "";
}

// A door named Lobby gives "Lobby<TAB>Door". The pointer is good until the line is next rebuilt or
// the item goes.
const char *AccessData::DisplayText() {
    nstring line(name_);
    line += "\t";
    line += AccessTypeWord(type_.Text());
    display_ = std::move(line);
    return display_.Text();
}

AccessScheduleData::AccessScheduleData(const pxAccessScheduleRecord &row) : AccessScheduleData() {
    AssignRecord(row);
}

AccessScheduleData::AccessScheduleData(const AccessData &access, const char *scheduleName) : access_(access) {
    schedule_ = scheduleName;
}

bool AccessScheduleData::AssignRecord(const pxAccessScheduleRecord &row) {
    group_ = row.Text("Access Group");
    access_.SetFirstText(row.Text("Door"));
    access_.SetSecondText(row.Text("Hash Number"));
    access_.SetThirdText(row.Text("Type"));
    schedule_ = row.Text("Time Schedule");
    return true;
}

bool AccessScheduleData::Assign(const AccessScheduleData &other) {
    // Without this test, assigning an item to itself would lose its access point, which is emptied
    // below before the texts are copied.
    if (this == &other)
        return true;
    group_ = other.group_;
    // Starting from an empty access point also drops its old display line, which would otherwise
    // still show the former name.
    access_ = AccessData();
    access_.SetFirstText(other.access_.GetFirstText());
    access_.SetSecondText(other.access_.GetSecondText());
    access_.SetThirdText(other.access_.GetThirdText());
    schedule_ = other.schedule_;
    display_ = "";
    return true;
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

// Door Lobby with time schedule Days gives "Lobby<TAB>Days<TAB>Door"; the type is turned into its
// word only here, and the stored one stays as it was.
const char *AccessScheduleData::DisplayText() {
    nstring line(access_.GetFirstText());
    line += "\t";
    line += schedule_;
    line += "\t";
    line += AccessTypeWord(access_.GetThirdText());
    display_ = std::move(line);
    return display_.Text();
}

bool AccessScheduleData::operator==(const AccessScheduleData &other) const {
    return std::strcmp(access_.GetSecondText(), other.access_.GetSecondText()) == 0 &&
           std::strcmp(schedule_.Text(), other.schedule_.Text()) == 0;
}

// A null hash is looked up as an empty one. The list keeps ownership, so the pointer is good only
// until Flush or the list's end.
AccessData *AccDataList::Find(const char *hash) const {
    for (const auto &item : items_)
        if (item->GetSecondText() == std::string_view(hash ? hash : ""))
            return item.get();
    return nullptr;
}
