/*
 * Keeps the rows of the list and the APMs they point at agreed on row numbers: adding, removing
 * and sorting end with setListRow on the APMs concerned, and -1 tells an APM it has no row. The
 * selection is a plain index, so operations that move rows also correct it. Changes to the set or
 * order of rows end in onReset, a rewrite of one row in onRowChanged, and either callback may be
 * unset.
 */
#include "ioserver/networks/apm_list.h"

#include "ioserver/panels/apm.h"

#include <QString>

#include <algorithm>
#include <cstdlib>

namespace orvessa {

namespace {

// The address after the sort key's TAB.
long addressOf(const std::string &data) {
    // The key "North  12\t12" gives 12. Searching from the end skips a TAB inside the name, and a
    // key without a TAB counts as address 0.
    const std::size_t tab = data.rfind('\t');
    return tab == std::string::npos ? 0 : std::strtol(data.c_str() + tab + 1, nullptr, 10);
}

} // namespace

int ApmList::Add(ApmListItem item) {
    items_.push_back(std::move(item));
    const int row = size() - 1;
    if (items_.back().apm)
        items_.back().apm->setListRow(row);
    reset();
    return row;
}

void ApmList::SetRow(int row, int image, const std::array<std::string, ApmListItem::kColumns> &columns) {
    if (row < 0 || row >= size())
        return;
    ApmListItem &item = items_[static_cast<std::size_t>(row)];
    if (image >= 0)
        item.image = image;
    item.columns = columns;
    if (onRowChanged)
        onRowChanged(row);
}

void ApmList::Remove(int row) {
    if (row < 0 || row >= size())
        return;
    // The APM must still exist here, so its row is removed before the APM is destroyed.
    if (IOApm *apm = items_[static_cast<std::size_t>(row)].apm)
        apm->setListRow(-1);
    items_.erase(items_.begin() + row);
    // With row 4 selected, removing row 2 makes the selection 3, the same item as before.
    if (selected_ == row)
        selected_ = -1;
    else if (selected_ > row)
        --selected_;
    renumber();
    reset();
}

void ApmList::Clear() {
    for (ApmListItem &item : items_)
        if (item.apm)
            item.apm->setListRow(-1);
    items_.clear();
    selected_ = -1;
    reset();
}

// Row numbers change in the sort, so the selection is remembered by its APM and looked up
// afterwards; a selected row without an APM loses it. Addresses compare as numbers, 9 before 10,
// and equal keys keep their order.
void ApmList::Sort(bool byName) {
    IOApm *selected = selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)].apm : nullptr;
    std::stable_sort(items_.begin(), items_.end(), [byName](const ApmListItem &a, const ApmListItem &b) {
        if (byName)
            return QString::compare(QString::fromStdString(a.data), QString::fromStdString(b.data),
                                    Qt::CaseInsensitive) < 0;
        return addressOf(a.data) < addressOf(b.data);
    });
    selected_ = -1;
    for (int row = 0; row < size(); ++row)
        if (selected && items_[static_cast<std::size_t>(row)].apm == selected)
            selected_ = row;
    renumber();
    reset();
}

void ApmList::setAutoArrange(bool on) {
    autoArrange_ = on;
    reset();
}

void ApmList::renumber() {
    for (int row = 0; row < size(); ++row)
        if (IOApm *apm = items_[static_cast<std::size_t>(row)].apm)
            apm->setListRow(row);
}

void ApmList::reset() {
    if (onReset)
        onReset();
}

} // namespace orvessa
