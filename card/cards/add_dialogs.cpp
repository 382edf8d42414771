/*
 * Moves entries between an available and a members list box for two dialogs, one for plain names
 * and one for cards read from the card tables. In both, setupWindow fills the boxes, each Add or
 * Remove changes the boxes and the added_ and removed_ sets together, and CmOk replays those sets
 * on the caller's lists. An entry sits in one set at most, so its last move decides. The name
 * picker takes an entry out of the box it leaves, while the card picker keeps added cards in the
 * available box and can rebuild both boxes when the search changes.
 */
#include "card/cards/add_dialogs.h"

#include "card/cards/card_list_resources.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/cards/search_dialog.h"
#include "dbshell/dialogs/wait_cursor.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <algorithm>

namespace orvessa {

namespace {

constexpr const char *UseSearchKey = "Use Search";
constexpr std::size_t UseSearchLength = 29;
constexpr int LabelLimit = 20;
constexpr int CardListTabStop = 500;

// The key of a row: the card number after its first tab.
std::string numberOf(const QString &row) {
    // A row "Smith<tab>1042" gives "1042"; a row without a tab gives an empty string.
    const int tab = row.indexOf(u'\t');
    return tab < 0 ? std::string() : row.mid(tab + 1).toStdString();
}

// Keeps a name the list already holds from being entered a second time.
void addUnlessHeld(StringList &list, const nstring &text) {
    if (!list.HasMember(text))
        list.Add(text);
}

// A missing control or a null text leaves the label as the dialog resource wrote it. Longer texts
// are cut: of 24 characters the first 20 are shown.
void setLabel(ui::Dialog &dialog, int id, const char *text) {
    if (auto *label = dialog.control<QLabel>(id); label && text)
        label->setText(QString::fromUtf8(text).left(LabelLimit));
}

// setupWindow reads the "Use Search" flag from this section and CmOk writes it back there, so both
// must take the name from here.
std::string useSearchSection() { return CardSearchSettings::SectionName(CardSearchSettings::AddCards); }

} // namespace

// ---- AddDialog ----

AddDialog::AddDialog(QWidget *parent, const char *title, const char *availableLabel, const char *membersLabel,
                     StringList &pendingAdditions, StringList &members, StringList &available,
                     StringList &pendingRemovals, int resourceId)
    : ui::Dialog(parent, (RegisterCardListResources(), resourceId)), pendingAdditions_(pendingAdditions),
      members_(members), available_(available), pendingRemovals_(pendingRemovals), title_(title),
      availableLabel_(availableLabel), membersLabel_(membersLabel) {
    // Either pointer stays null if the resource has no such list; the methods below test for that
    // before they use the boxes.
    availableList_ = control<ui::ListBox>(AvailableId);
    membersList_ = control<ui::ListBox>(MembersId);
    respond(AddId, ui::Notify::Clicked, [this] { CmAdd(); });
    respond(RemoveId, ui::Notify::Clicked, [this] { CmRemove(); });
}

void AddDialog::setupWindow() {
    ui::Dialog::setupWindow();
    if (title_)
        setWindowTitle(QString::fromUtf8(title_));
    // The available text decides for both labels: when it is null, the members label keeps its
    // resource text too.
    if (availableLabel_) {
        setLabel(*this, AvailableLabelId, availableLabel_);
        setLabel(*this, MembersLabelId, membersLabel_);
    }
    for (auto [box, list] : {std::pair{availableList_, &available_}, std::pair{membersList_, &members_}}) {
        if (!box)
            continue;
        QStringList texts;
        for (const nstring &name : *list)
            texts.push_back(QString::fromUtf8(name.Text()));
        box->AddStrings(texts);
        box->SetSelIndex(0);
    }
}

// One name from a list to the other: it leaves the set of the opposite move, joins its own.
void AddDialog::move(ui::ListBox &from, ui::ListBox &to, StringList &into, StringList &outOf) {
    // A negative index means that nothing is selected, and the move is dropped.
    const int selected = from.GetSelIndex();
    if (selected < 0)
        return;
    // The text is taken before DeleteString below, after which the index stands for another row.
    const QString text = from.GetString(selected);
    const nstring name(text.toUtf8().constData());
    outOf.Detach(name);
    into.Add(name);
    from.DeleteString(selected);
    // The selection stays at the same position, or moves to the new last row. With five rows,
    // deleting row 4 leaves four and selects min(4, 3) = 3; deleting row 2 selects the row that
    // followed it.
    if (from.GetCount() > 0)
        from.SetSelIndex(std::min(selected, from.GetCount() - 1));
    // AddString returns the row where the text landed, so the moved name is selected wherever the
    // list puts it.
    to.SetSelIndex(to.AddString(text));
}

void AddDialog::CmAdd() {
    if (availableList_ && membersList_)
        move(*availableList_, *membersList_, added_, removed_);
}

void AddDialog::CmRemove() {
    if (availableList_ && membersList_)
        move(*membersList_, *availableList_, removed_, added_);
}

void AddDialog::CmOk() {
    // Each name also leaves the opposite pending list, so a removal still waiting from an earlier
    // round does not stand beside the new addition. The second loop mirrors this for removals.
    for (const nstring &name : added_) {
        available_.Detach(name);
        pendingRemovals_.Detach(name);
        addUnlessHeld(members_, name);
        addUnlessHeld(pendingAdditions_, name);
    }
    for (const nstring &name : removed_) {
        members_.Detach(name);
        pendingAdditions_.Detach(name);
        addUnlessHeld(pendingRemovals_, name);
        addUnlessHeld(available_, name);
    }
    closeWindow(ui::IdOk);
}

// ---- CardAddDialog ----

CardAddDialog::CardAddDialog(QWidget *parent, const char *title, const char *availableLabel,
                             const char *membersLabel, StringList &pendingAdditions, StringList &members,
                             StringList &, StringList &pendingRemovals, pxCard &cards)
    : ui::Dialog(parent, (RegisterCardListResources(), Resource)), cards_(cards),
      pendingAdditions_(pendingAdditions), members_(members), pendingRemovals_(pendingRemovals), title_(title),
      availableLabel_(availableLabel), membersLabel_(membersLabel) {
    availableList_ = control<ui::ListBox>(AvailableId);
    membersList_ = control<ui::ListBox>(MembersId);
    useSearch_ = control<QCheckBox>(UseSearchId);
    count_ = control<QLabel>(CountId);
    respond(AddId, ui::Notify::Clicked, [this] { CmAdd(); });
    respond(RemoveId, ui::Notify::Clicked, [this] { CmRemove(); });
    respond(SearchFieldsId, ui::Notify::Clicked, [this] { CmSearchFields(); });
    respond(UseSearchId, ui::Notify::Clicked, [this] { CmUseSearchFields(); });
}

CardAddDialog::~CardAddDialog() = default;

void CardAddDialog::setupWindow() {
    // search_ is null until here, and FillLists does nothing without it, so the settings must be
    // made before the lists are filled.
    search_ = std::make_unique<CardSearchSettings>(CardSearchSettings::AddCards);
    ui::Dialog::setupWindow();
    if (title_)
        setWindowTitle(QString::fromUtf8(title_));
    if (availableLabel_) {
        setLabel(*this, AvailableLabelId, availableLabel_);
        setLabel(*this, MembersLabelId, membersLabel_);
    }
    // The card number after the tab stays out of sight.
    for (ui::ListBox *box : {availableList_, membersList_})
        if (box)
            box->SetTabStop(CardListTabStop);
    const std::string use = ini::profileString(useSearchSection(), UseSearchKey, "N", UseSearchLength + 1);
    // Just the first character counts: "Yes" turns the filter on, "yes" or an empty value leaves
    // it off.
    search_->filterOn = !use.empty() && use[0] == 'Y';  // upper case only
    if (useSearch_)
        useSearch_->setChecked(search_->filterOn);
    FillLists();
    UpdateCount();
}

void CardAddDialog::addMemberRow(const std::string &number) {
    pxCardRecord card;
    card.SetText("Number", number);
    if (!cards_.Find(card))
        return;  // gone from the card table: not shown, still the caller's
    std::string row;
    // RowText builds the available rows as well, so a card reads the same in both boxes; the exact
    // text comparison in CmAdd depends on that. The search filter is not applied to members.
    membersList_->AddString(QString::fromStdString(search_->RowText(row, card.Text("Name"), card.Text("Number"))));
}

// Rebuilds both boxes from the tables and the working sets, so moves not yet confirmed survive a
// change of the search. Callers follow it with UpdateCount, since the number of member rows may
// differ.
void CardAddDialog::FillLists() {
    if (!availableList_ || !membersList_ || !search_)
        return;
    WaitCursor wait;
    availableList_->ClearList();
    QStringList texts;
    std::string row;
    auto take = [&](const char *name, const char *number) {
        if (search_->Matches(name, number))
            texts.push_back(QString::fromStdString(search_->RowText(row, name, number)));
    };
    // A full read in key order: name order from "cardname", numeric order from "cardnum".
    auto readAll = [&](auto table, auto row) {
        for (bool more = table.SelectWhere(row); more; more = table.SelectNext(row))
            take(row.Text("Name"), row.Text("Number"));
        table.SelectEnd();
    };
    // The order comes from the table that is read, not from sorting the texts here. A new sort
    // code needs a case of its own, or the available list stays empty.
    switch (search_->sortCode) {
    case CardSearchSettings::SortName:
    case CardSearchSettings::SortNameNumber:
        readAll(pxCardByName(), pxCardByNameRecord());
        break;
    case CardSearchSettings::SortNumber:
    case CardSearchSettings::SortNumberName:
        readAll(pxCardByNumber(), pxCardByNumberRecord());
        break;
    default:
        break;  // no known format: nothing listed until the search fields are mended
    }
    availableList_->AddStrings(texts);
    membersList_->ClearList();
    // The members as OK would leave them: the caller's without those removed here, then the added.
    for (const nstring &number : members_)
        if (!removed_.HasMember(number))
            addMemberRow(number.Text());
    // A member removed and then added again is in members_ and added_ but no longer in removed_,
    // so the loop above has already listed it. With members 10 and 11, 11 removed and 12 added,
    // the box shows 10 and 12.
    for (const nstring &number : added_)
        if (!members_.HasMember(number))
            addMemberRow(number.Text());
}

void CardAddDialog::UpdateCount() {
    // -1 stands for a missing list box and blanks the count, while an empty list shows 0. Remove
    // is disabled in both cases.
    const int n = membersList_ ? membersList_->GetCount() : -1;
    if (count_)
        count_->setText(n < 0 ? QString() : QString::number(n));
    if (QWidget *remove = control(RemoveId))
        remove->setEnabled(n > 0);
}

void CardAddDialog::CmAdd() {
    if (!availableList_ || !membersList_)
        return;
    if (availableList_->GetCount() > 0) {
        WaitCursor wait;
        // The available rows are not deleted here, so these indexes stay valid through both loops.
        const std::vector<int> selected = availableList_->GetSelIndexes();
        for (int index : selected) {
            const QString text = availableList_->GetString(index);
            // A card already shown among the members is passed over, which keeps it from entering
            // added_ twice.
            if (membersList_->FindExactString(text) >= 0)
                continue;
            const nstring number(numberOf(text).c_str());
            removed_.Detach(number);
            added_.Add(number);
            membersList_->AddString(text);
        }
        for (int index : selected)
            availableList_->SetSel(index, false);
    }
    UpdateCount();
}

void CardAddDialog::CmRemove() {
    if (!membersList_)
        return;
    if (membersList_->GetCount() > 0) {
        WaitCursor wait;
        std::vector<int> selected = membersList_->GetSelIndexes();
        // The numbers are read in a pass of their own, while the indexes still match the rows.
        for (int index : selected) {
            const nstring number(numberOf(membersList_->GetString(index)).c_str());
            added_.Detach(number);
            removed_.Add(number);
        }
        // Rows are deleted from the highest index down. With 1 and 3 selected, deleting 1 first
        // would move row 3 to 2, and the second delete would hit the wrong card.
        std::sort(selected.rbegin(), selected.rend());
        for (int index : selected)
            membersList_->DeleteString(index);
    }
    UpdateCount();
}

void CardAddDialog::CmSearchFields() {
    // The dialog edits a copy, so Cancel leaves the current search as it was. After OK the fields
    // are saved at once, even if this picker is later cancelled.
    SearchRecord record{};
    search_->ToRecord(record);
    SearchDialog dialog(this, record);
    if (dialog.execute() != ui::IdOk)
        return;
    search_->FromRecord(record);
    search_->Save();
    if (useSearch_ && useSearch_->isChecked()) {
        FillLists();
        UpdateCount();
    }
}

void CardAddDialog::CmUseSearchFields() {
    WaitCursor wait;
    // The flag changes in memory only; CmOk stores it, so Cancel keeps the saved choice.
    search_->filterOn = useSearch_ && useSearch_->isChecked();
    FillLists();
    UpdateCount();
}

void CardAddDialog::CmOk() {
    for (const nstring &number : added_) {
        pendingRemovals_.Detach(number);
        // A card that is still a member, such as one removed and added back in this dialog, loses
        // its pending removal but is not queued as an addition.
        if (!members_.HasMember(number)) {
            members_.Add(number);
            addUnlessHeld(pendingAdditions_, number);
        }
    }
    for (const nstring &number : removed_) {
        pendingRemovals_.Add(number);
        members_.Detach(number);
        pendingAdditions_.Detach(number);
    }
    ini::writeProfileString(useSearchSection(), UseSearchKey, search_ && search_->filterOn ? "Y" : "N");
    closeWindow(ui::IdOk);
}

} // namespace orvessa
