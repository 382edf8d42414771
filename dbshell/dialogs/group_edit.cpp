/*
 * Moves rows between the list of available items and the list of a group's members, and records
 * the change by key as it goes. Load fills the lists from the tables; the add and remove methods
 * then edit the lists together with members_ and removed_, detaching a key from one set before it
 * enters the other, so taking back a move also takes back its record. The single-row methods use
 * the whole row text as the key, the several-row methods the text after the tab. SetLists has to
 * come before Load, since the fill methods use the list pointers untested.
 */
#include "dbshell/dialogs/group_edit.h"

#include "common/pxclass.h"
#include "dbshell/dialogs/error_dialog.h"

#include <QApplication>

namespace orvessa {

namespace {

// The destructor restores the cursor on every way out of the scope, so each override is matched by
// one restore.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The cut counts characters before the conversion, so the UTF-8 bytes can be more than
// RowTextLength.
QByteArray rowText(const TListBoxWind &list, int row) {
    return list.GetString(row).left(GroupEdit::RowTextLength).toUtf8();
}

} // namespace

// ---- IStringList ----

const nstring *IStringList::Add(const char *text) {
    // Each string has its own allocation, so the returned pointer stays good while the vector
    // grows, until Remove or Flush. Duplicates are not looked for here; AddMembers asks Has first.
    strings_.push_back(std::make_unique<nstring>(text));
    return strings_.back().get();
}

const nstring *IStringList::Find(const char *text) const {
    for (const auto &s : strings_)
        if (s->IsEqualText(text))
            return s.get();
    return nullptr;
}

bool IStringList::Remove(const char *text) {
    for (auto it = strings_.begin(); it != strings_.end(); ++it)
        if ((*it)->IsEqualText(text)) {
            // The erase makes the iterator invalid, so the loop ends here; of several equal
            // strings only the first goes.
            strings_.erase(it);
            return true;
        }
    return false;
}

// ---- GroupEdit ----

GroupEdit::GroupEdit(pxClass *groupTable, pxClass *memberTable, std::int32_t value, std::int32_t groupField,
                     const char *groupName)
    : members_(std::make_unique<StringList>()), removed_(std::make_unique<StringList>()),
      extraLists_{std::make_unique<StringList>(), std::make_unique<StringList>()},
      memberRows_(std::make_unique<IStringList>()), extraSet_(std::make_unique<IStringList>()),
      groupTable_(groupTable), memberTable_(memberTable), value_(value), groupField_(groupField) {
    CopyText(groupName_, GroupNameSize, groupName);
}

GroupEdit::~GroupEdit() {
    memberRows_->Flush();
    extraSet_->Flush();
}

// May run before SetLists, when both list pointers are still null.
void GroupEdit::Clear() {
    if (availableList_)
        availableList_->ClearList();
    if (membersList_)
        membersList_->ClearList();
    members_->Flush();
    removed_->Flush();
    for (auto &list : extraLists_)
        list->Flush();
}

void GroupEdit::Load(int argument) {
    FillAvailable(argument);
    if (groupName_[0] != '\0')
        FillMembers(argument);
}

void GroupEdit::FillAvailable(int) {
    availableList_->ClearList();
    // Rows with an empty group field are the items that belong to no group yet.
    availableList_->FillWhere(groupField_, "");
}

// The list is cleared before the name is tested, so a group without a name shows no members.
void GroupEdit::FillMembers(int) {
    membersList_->ClearList();
    if (groupName_[0] == '\0')
        return;
    // The keys and the rows are fetched by the same condition, so that the set and the list start
    // from the same members.
    groupTable_->GetFieldValuesWhere(*members_, 0, {{groupField_, groupName_}});
    membersList_->FillWhere(groupField_, groupName_);
}

// "Door 1\tD1" gives "D1", and "a\tb\tc" gives "b\tc", as only the first tab counts.
nstring GroupEdit::TextAfterTab(const QString &rowText) const {
    const qsizetype tab = rowText.indexOf(QLatin1Char('\t'));
    return nstring((tab < 0 ? rowText : rowText.mid(tab + 1)).toUtf8().constData());
}

// After the last of five rows is deleted, index 4 meets a count of 4 and row 3 is selected. An
// empty list gives row -1 and nothing is selected.
void GroupEdit::SelectAtOrLast(TListBoxWind &list, int index, bool single) {
    const int row = index < list.GetCount() ? index : list.GetCount() - 1;
    if (row < 0)
        return;
    if (single)
        list.SetSelIndex(row);
    else
        list.SetSel(row, true);
}

void GroupEdit::AddMember() {
    const int row = availableList_->GetSelIndex();
    if (row < 0)
        return;
    // The text is copied out first because the row is deleted further down.
    const QByteArray text = rowText(*availableList_, row);
    removed_->Detach(text.constData());
    members_->Add(text.constData());
    availableList_->DeleteString(row);
    // The deletion moved the next row up to this index, so the selection passes on to it.
    SelectAtOrLast(*availableList_, row, true);
    membersList_->AddString(QString::fromUtf8(text));
    membersList_->SetSelString(QString::fromUtf8(text), -1);
}

void GroupEdit::RemoveMember() {
    const int row = membersList_->GetSelIndex();
    if (row < 0)
        return;
    const QByteArray text = rowText(*membersList_, row);
    members_->Detach(text.constData());
    removed_->Add(text.constData());
    membersList_->DeleteString(row);
    SelectAtOrLast(*membersList_, row, true);
    if (availableList_->FindString(QString::fromUtf8(text), -1) < 0) {
        availableList_->AddString(QString::fromUtf8(text));
        availableList_->SetSelString(QString::fromUtf8(text), -1);
    }
}

void GroupEdit::AddMembers() {
    const std::vector<int> rows = availableList_->GetSelIndexes();
    if (rows.empty())
        return;
    WaitCursor wait;
    for (int row : rows) {
        const QByteArray text = rowText(*availableList_, row);
        const nstring key = TextAfterTab(QString::fromUtf8(text));
        // Also skips the second of two selected rows that carry the same key.
        if (members_->HasMember(key))
            continue;
        removed_->Detach(key);
        // memberRows_ knows the rows put into the member list by this method, so none of them is
        // shown twice.
        if (!memberRows_->Has(text.constData())) {
            memberRows_->Add(text.constData());
            membersList_->AddString(QString::fromUtf8(text));
        }
        members_->Add(key);
    }
    // No row was deleted here, so the indexes still hold; deselecting them all leaves the first
    // one to be selected alone.
    for (int row : rows)
        availableList_->SetSel(row, false);
    SelectAtOrLast(*availableList_, rows.front(), false);
}

void GroupEdit::RemoveMembers() {
    const std::vector<int> rows = membersList_->GetSelIndexes();
    if (rows.empty())
        return;
    WaitCursor wait;
    // The keys are recorded in a first pass, while no deletion has moved the rows yet.
    for (int row : rows) {
        const nstring key = TextAfterTab(membersList_->GetString(row).left(RowTextLength));
        members_->Detach(key);
        removed_->Add(key);
    }
    // Deletes from the last index to the first: with rows 2 and 5, deleting 2 first would move row
    // 5 to 4. This relies on the indexes being in ascending order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const QByteArray text = rowText(*membersList_, *it);
        membersList_->DeleteString(*it);
        // Forgetting the row text lets AddMembers show the same row again later.
        memberRows_->Remove(text.constData());
    }
    SelectAtOrLast(*membersList_, rows.front(), false);
}

void GroupEdit::SetupGroupColumns() {
    for (ListWindow *list : {availableList_, membersList_}) {
        list->Create();
        list->InsertColumn(0, QStringLiteral(" "), TListBoxWind::NewColumnWidth);
        list->AutoSizeColumns(-1);
    }
}

} // namespace orvessa
