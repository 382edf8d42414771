/*
 * Edits one card group: its name and the cards that belong to it. LoadControls only starts a
 * timer; EvTimer then reads the cards into row texts, and later ticks filter and sort those texts
 * again without going back to the tables. The two lists show a filtered view, while memberRows_
 * holds the whole membership, hidden rows included. Validate checks the name, and WriteRecord
 * compares memberRows_ with opening_, the membership as loaded, and passes the difference to
 * StoreCardGroup with callbacks for progress and door work. CreateControls has to run before the
 * methods that load, fill or enable, as they use the control pointers without testing them.
 */
#include "card/cards/card_group_edit.h"

#include "card/cards/card_group_resources.h"
#include "card/cards/list_sort.h"
#include "custlib/drawable_button.h"
#include "custlib/filtered_edits.h"
#include "dbshell/door_cards/card_progress.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/message_pump.h"
#include "dbshell/dialogs/msg_dialog.h"
#include "dbshell/dialogs/progress_dialog.h"
#include "dbshell/queue/related_tables.h"
#include "dbshell/cards/search_dialog.h"
#include "dbshell/dialogs/wait_cursor.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <unordered_map>

namespace orvessa {

namespace {

constexpr int MessageNoName = 761, MessageNameTaken = 762, MessageRename = 416, CaptionCardGroup = 760;
constexpr const char *UseSearchKey = "Use Search";
constexpr std::size_t UseSearchLength = 29;
constexpr int ColumnWidth = 100;

using C = pxCardByNumberRecord;
using M = pxCardGroupsRecord;

// A row text is name, tab, number: "Smith<TAB>1042" gives "1042". The cut is at the first tab, so
// the name part must not hold one; a text without a tab comes back whole.
std::string numberOf(const std::string &row) {
    const auto tab = row.find('\t');
    return tab == std::string::npos ? row : row.substr(tab + 1);
}

// The rows the filter lets through, sorted before they go in: one fill, no re-sort of the list.
void fill(GroupEdit::ListWindow &list, const CardSearchSettings &search, const std::vector<std::string> &rows,
          const TLwSortInfo &order) {
    std::vector<std::string> passed;
    passed.reserve(rows.size());
    for (const std::string &row : rows)
        if (search.MatchesRow(row))
            passed.push_back(row);
    SortRowTexts(passed, order);
    QStringList texts;
    texts.reserve(static_cast<int>(passed.size()));
    for (const std::string &row : passed)
        texts.push_back(QString::fromStdString(row));
    // Redraw stays off from the clearing to the last row, so neither the emptied list nor the
    // growing one is painted.
    list.SetRedraw(false);
    list.ClearList();
    list.AddStrings(texts);
    list.SetRedraw(true);
}

} // namespace

// The comma expression registers the dialog template before EditDialog is given its id, since the
// base classes are built before the constructor body runs. nameBuffer and tables are kept as
// references and must outlive the editor; record is copied.
CardGroupEdit::CardGroupEdit(QWidget *parent, int mode, std::string &nameBuffer, const pxCardGroupNameRecord &record,
                             CardGroupTables &tables)
    : EditDialog(parent, (RegisterCardGroupResources(), kCardGroupEditDialog), mode, &tables.groups,
                 &tables.members),
      GroupEdit(&tables.members, &tables.cards, 1, 0, nameBuffer.c_str()), nameBuffer_(nameBuffer), tables_(tables),
      search_(CardSearchSettings::CardGroupEditor), record_(record) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleCardGroup);
    SetCaptionTitle(title);
    transferBuffer().bind(NameId, nameBuffer_);
    // One start gives one tick, and a start while a tick is pending begins the wait again. Clicks
    // at 0 and 300 ms therefore end in a single refill at 800 ms.
    timer_.setSingleShot(true);
    timer_.setInterval(LoadTimerPeriod);
    connect(&timer_, &QTimer::timeout, this, [this] { EvTimer(); });
    respond(AddId, ui::Notify::Clicked, [this] { CmAdd(); });
    respond(RemoveId, ui::Notify::Clicked, [this] { CmRemove(); });
    respond(SearchFieldsId, ui::Notify::Clicked, [this] { CmSearchFields(); });
    respond(UseSearchId, ui::Notify::Clicked, [this] { CmUseSearchFields(); });
}

// Takes back the help context that SetupWindow set for this window.
CardGroupEdit::~CardGroupEdit() { SetHelpContext(this, 0); }

int CardGroupEdit::CreateControls() {
    nameEdit_ = new TNameEdit(this, NameId, NameLength + 1);
    membersList_ = new ListWindow(this, MembersId, tables_.cards);
    availableList_ = new ListWindow(this, AvailableId, tables_.cards);
    addButton_ = new TDrawableButton(this, AddId);
    removeButton_ = new TDrawableButton(this, RemoveId);
    useSearch_ = control<QCheckBox>(UseSearchId);
    memberCount_ = control<QLabel>(MemberCountId);
    availableCount_ = control<QLabel>(AvailableCountId);
    return 0;
}

void CardGroupEdit::EvInitDialog() {
    EditDialog::EvInitDialog();
    // The filter in force is part of the caption.
    if (search_.filterOn) {
        // The description is appended to whatever caption the base call above has left, so it must
        // come after that call.
        std::string described;
        search_.Describe(described);
        setWindowTitle(windowTitle() + QString::fromStdString(described));
    }
}

void CardGroupEdit::SetupWindow() {
    EditDialog::SetupWindow();
    SetupColumns();
    SetHelpContext(this, HelpContext);
}

// The column order follows the row texts: the part before the tab is column 0, the part after it
// column 1. ListOrder uses the same two numbers to choose how to compare.
void CardGroupEdit::SetupColumns() {
    for (ListWindow *list : {availableList_, membersList_}) {
        list->Create();
        list->InsertColumn(NameColumn, QStringLiteral("Name"), ColumnWidth);
        list->InsertColumn(NumberColumn, QStringLiteral("Number"), ColumnWidth);
    }
}

void CardGroupEdit::LoadControls() {
    // A missing key reads as "N", which leaves the filter off.
    const std::string use =
        ini::profileString(CardSearchSettings::SectionName(CardSearchSettings::CardGroupEditor), UseSearchKey, "N",
                           UseSearchLength + 1);
    // Upper case only: "y" is off.
    search_.filterOn = !use.empty() && use[0] == 'Y';
    useSearch_->setChecked(search_.filterOn);
    if (QWidget *button = control(SearchFieldsId))
        button->setEnabled(search_.filterOn);
    // The flag makes the next tick read the tables; without it a tick only refills the lists. If a
    // search button restarts the timer before the first tick, the flag is still set and the load
    // is not lost.
    listsToLoad_ = true;
    timer_.start();
}

int CardGroupEdit::ApplyViewMode() {
    EditDialog::ApplyViewMode();
    // No rename while a network is connected; the members can still change.
    if (mode_ == ModeEdit && RelatedTables().IsAnyNetworkInUse())
        nameEdit_->setEnabled(false);
    // EnableControls tests the mode as well; otherwise the first fill would switch the two buttons
    // on again.
    if (mode_ == ModeView) {
        nameEdit_->setEnabled(false);
        addButton_->setEnabled(false);
        removeButton_->setEnabled(false);
    }
    return 0;
}

void CardGroupEdit::EvTimer() {
    // Stopping here matters when this is called directly while a tick is pending: the lists are
    // not filled a second time.
    timer_.stop();
    WaitCursor wait;
    TMsgDialog notice(this, "Filling Card Lists...", "Please Wait...", TMsgDialog::NoticeType);
    notice.create();
    // The flag is cleared before the read begins, so a nested call during the read would not start
    // another one.
    if (std::exchange(listsToLoad_, false))
        LoadCardRows();
    // A new group's members are refilled too: the cards added so far stay shown.
    FillAvailable(mode_);
    FillMembers(mode_);
    notice.EndWork();
}

// Every card in number order, and the group's members as it was opened. The members' names come
// from the same walk; only a member the walk did not meet is looked up in "card".
void CardGroupEdit::LoadCardRows() {
    // The three are rebuilt together. opening_ gains a number with each row added to memberRows_,
    // so a group nobody touched compares as unchanged.
    allRows_.clear();
    memberRows_->Flush();
    opening_.clear();
    // An empty name skips the member query and leaves memberRows_ and opening_ empty; the walk
    // over the cards still fills allRows_.
    const std::string group = record_.Text("Name");
    std::vector<std::string> cards;
    if (!group.empty())
        tables_.members.GetFieldRowsWhere({M::Index("Number")}, {{M::Index("Name"), group}},
                                          [&](const std::vector<std::string> &row) { cards.push_back(row[0]); });
    // found keeps a card that was met with an empty name apart from one the walk did not meet.
    // Only the latter needs a look-up of its own.
    struct Known {
        bool found = false;
        std::string name;
    };
    // Seeded with the members' numbers before the walk, so matching names to members costs one
    // hash look-up per card read instead of a search through the member list.
    std::unordered_map<std::string, Known> names;
    names.reserve(cards.size());
    for (const std::string &card : cards)
        names.emplace(card, Known{});
    std::string text;
    {
        // The block closes this walk, and destroys its table object, before the single look-ups
        // through tables_.cards start.
        pxCardByNumber numbers;
        C row;
        for (bool more = numbers.SelectWhere(row); more; more = numbers.SelectNext(row)) {
            allRows_.push_back(search_.RowText(text, row.Text("Name"), row.Text("Number")));
            if (!names.empty())
                if (auto member = names.find(row.Text("Number")); member != names.end())
                    member->second = {true, row.Text("Name")};
        }
        numbers.SelectEnd();
    }
    // The rows go in the order the member query gave; sorting is left to the fill. A member
    // skipped below is in neither opening_ nor memberRows_, so CompareMembership does not count it
    // as removed.
    for (const std::string &card : cards) {
        Known &known = names[card];
        if (!known.found) {
            pxCardRecord row;
            row.SetText("Number", card);
            // A member row whose card is gone is not shown, and stays in the table.
            if (!tables_.cards.Find(row))
                continue;
            known = {true, row.Text("Name")};
        }
        memberRows_->Add(search_.RowText(text, known.name, card).c_str());
        opening_.push_back(card);
    }
}

// Starts from allRows_, the whole card table as loaded, so cards that are already members are
// listed here too. The argument is not used.
void CardGroupEdit::FillAvailable(int) {
    WaitCursor wait;
    fill(*availableList_, search_, allRows_, ListOrder());
    EnableControls();
}

// Starts from memberRows_ and not from the list, because the list may lack rows the filter hides.
// With 40 members of which 5 pass, the list and its count show 5 while MemberNumbers still returns
// 40.
void CardGroupEdit::FillMembers(int) {
    std::vector<std::string> rows;
    rows.reserve(memberRows_->Count());
    for (const auto &row : memberRows_->Strings())
        rows.emplace_back(row->Text());
    WaitCursor wait;
    fill(*membersList_, search_, rows, ListOrder());
    EnableControls();
}

// The counts and the buttons follow the rows listed, not the whole membership: if the filter hides
// every member, Remove is off although the group has cards. A negative count leaves its label
// blank.
int CardGroupEdit::EnableControls() {
    const auto show = [](QLabel *count, int n) { count->setText(n < 0 ? QString() : QString::number(n)); };
    const int members = membersList_->GetCount(), available = availableList_->GetCount();
    show(memberCount_, members);
    show(availableCount_, available);
    removeButton_->setEnabled(members > 0 && mode_ != ModeView);
    addButton_->setEnabled(available > 0 && mode_ != ModeView);
    return 0;
}

// Formats 2 and 4 by number, the others by name; a number column compares as numbers.
TLwSortInfo CardGroupEdit::ListOrder(int column) const {
    if (column < 0)
        column = search_.sortCode == CardSearchSettings::SortNumber ||
                         search_.sortCode == CardSearchSettings::SortNumberName
                     ? NumberColumn
                     : NameColumn;
    TLwSortInfo info;
    info.column = column;
    // Compared as text, "10" would come before "9"; compared as numbers, 9 comes first.
    info.compareKind = column == NumberColumn ? TLwSortInfo::CompareNumber : TLwSortInfo::CompareText;
    return info;
}

// Sorts the rows already in one list, by the clicked column or by the list format. A clicked order
// lasts until the next fill, which uses the list format again. Any other list id does nothing.
void CardGroupEdit::SortList(int listId, int column, bool byListFormat) {
    WaitCursor wait;
    const TLwSortInfo info = ListOrder(byListFormat ? -1 : column);
    if (listId == AvailableId)
        SortListWindow(*availableList_, info);
    else if (listId == MembersId)
        SortListWindow(*membersList_, info);
}

// A negative column has to be dropped here, since ListOrder would take it as a request for the
// list format's order.
void CardGroupEdit::ColumnClicked(const ListNotification &n) {
    if (n.column >= 0)
        SortList(n.listId, n.column, false);
}

// The inherited AddMembers can change how many rows are listed, so the counts and buttons are set
// again after it. The tables get the change in WriteRecord, from the comparison with opening_.
void CardGroupEdit::CmAdd() {
    AddMembers();
    EnableControls();
}

void CardGroupEdit::CmRemove() {
    RemoveMembers();
    EnableControls();
}

void CardGroupEdit::CmSearchFields() {
    // The dialog works on a copy of the settings, so leaving it without OK changes nothing in
    // search_.
    SearchRecord record{};
    search_.ToRecord(record);
    SearchDialog dialog(this, record);
    if (dialog.execute() != ui::IdOk)
        return;
    search_.FromRecord(record);
    // Saved as soon as the search dialog is accepted, whether or not the group itself is stored
    // later.
    search_.Save();
    // With the box unchecked the lists stay as they are, and the new settings are used at the next
    // fill.
    if (useSearch_->isChecked())
        timer_.start();
    EnableControls();
}

void CardGroupEdit::CmUseSearchFields() {
    WaitCursor wait;
    // Only the flag changes at once. The lists follow when the timer fires, so several quick
    // clicks cost one refill.
    search_.filterOn = useSearch_->isChecked();
    if (QWidget *button = control(SearchFieldsId))
        button->setEnabled(search_.filterOn);
    timer_.start();
    EnableControls();
}

// Validate and ReadControls both take the name from here, so the text that was checked is the text
// that is written, cut to NameLength characters.
std::string CardGroupEdit::Name() const { return nameEdit_->text().left(NameLength).toStdString(); }

void CardGroupEdit::Refuse(int message) {
    ProgramMessages().MessageBoxFromResource(this, message, ui::BoxOk, ErrorDialog::kObjectGroup);
}

// The checks run from the name alone to the tables, and the rename question comes only after the
// new name is known to be free. False keeps the record from counting as valid; a view has nothing
// to check.
bool CardGroupEdit::Validate() {
    if (mode_ == ModeView)
        return true;
    const std::string name = Name();
    if (name.empty()) {
        Refuse(MessageNoName);
        return false;
    }
    // The comparison is exact, so changing "Guards" to "guards" counts as a rename.
    const bool renamed = mode_ == ModeEdit && name != record_.Text("Name");
    // An unchanged name is not looked up: the search would find the group's own row and refuse it.
    if (mode_ == ModeNew || renamed) {
        pxCardGroupNameRecord taken;
        taken.SetText("Name", name);
        if (tables_.groups.Find(taken)) {
            Refuse(MessageNameTaken);
            return false;
        }
    }
    // No is the default button, and any answer but Yes puts the old name back into the edit.
    if (renamed && ProgramMessages().MessageBoxFromResource(this, MessageRename, ui::BoxYesNo | ui::BoxDefaultButton2,
                                                            ErrorDialog::kQuestionGroup) != ui::AnswerYes) {
        nameEdit_->setText(QString::fromUtf8(record_.Text("Name")));
        return false;
    }
    // This only asks whether a number is free. StoreCardGroup picks the number again when it
    // writes, since another station may have taken one in between.
    if (mode_ == ModeNew && NextCardGroupHash(tables_.groups).empty()) {
        ui::messageBox(this, "Every card group number up to 99999 is in use: no more card groups can be made.",
                       res::loadString(CaptionCardGroup), ui::BoxOk | ui::BoxIconExclamation);
        return false;
    }
    return true;
}

void CardGroupEdit::ReadControls(pxCardGroupNameRecord &row) { row.SetText("Name", Name()); }

std::vector<std::string> CardGroupEdit::MemberNumbers() const {
    std::vector<std::string> numbers;
    numbers.reserve(memberRows_->Count());
    for (const auto &row : memberRows_->Strings())
        numbers.push_back(numberOf(row->Text()));
    return numbers;
}

// Returns 0 when the group's row was refused and 1 once it is stored, even if some member rows or
// door cards were refused; those are reported in message boxes.
int CardGroupEdit::WriteRecord(int mode) {
    // newRow starts as a copy, so fields the dialog does not edit keep their values; ReadControls
    // replaces only the name.
    pxCardGroupNameRecord oldRow = record_, newRow = record_;
    ReadControls(newRow);
    const MembershipChange change = CompareMembership(opening_, MemberNumbers());
    WaitCursor wait;
    // The member rows show their progress; the door work runs as its own dialog after them.
    std::unique_ptr<TProgressDialog> progress;
    // Step 0 opens the progress dialog and step n closes it, so leaving and joining cards each get
    // a dialog of their own. Messages are pumped at each step because the writes hold up the event
    // loop.
    const MemberProgress step = [this, &progress](int i, int n) {
        if (i == 0) {
            progress = std::make_unique<TProgressDialog>(this, kCardProgressTitle, kCardProgressDialog);
            progress->create();
            progress->SetText("\nUpdating Card Group...");
        }
        if (progress)
            progress->SetProgress(i, n);
        PumpWaitingMessages();
        if (i == n)
            progress.reset();
    };
    const CardGroupDoorWork doorWork = [this](const StringList &cards, const std::string &group, bool add) {
        CardUpdate update(group.c_str(), cards, this, kReadDoorCardOpcode, add);
        update.execute();
        return !update.WritesRefused();
    };
    const CardGroupStoreResult result = StoreCardGroup(tables_, mode, oldRow, newRow, change, step, doorWork);
    progress.reset();
    // record_ and opening_ are left alone here, so another OK compares against the same starting
    // point.
    if (!result.stored) {
        std::fprintf(stderr, "orvessa: card group \"%s\" was not saved%s%s; nothing was written\n",
                     newRow.Text("Name"), result.failedTable.empty() ? "" : ": table refused: ",
                     result.failedTable.c_str());
        return 0;
    }
    // newRow now also carries the CGHash that StoreCardGroup set in it.
    record_ = newRow;
    opening_ = MemberNumbers();
    if (!result.failedCards.empty()) {
        std::string numbers;
        for (const std::string &card : result.failedCards)
            numbers += (numbers.empty() ? "" : ", ") + card;
        const std::string text = "These cards could not be written to the card group (their doors are unchanged): " +
                                 numbers + ".";
        std::fprintf(stderr, "orvessa: %s\n", text.c_str());
        ui::messageBox(this, text, res::loadString(CaptionCardGroup), ui::BoxOk | ui::BoxIconExclamation);
    }
    if (result.doorCardsRefused) {
        // The group's rows stand; the doors that refused theirs are told as a refused write.
        char text[64];
        std::snprintf(text, sizeof text, "Database error #: %d has occurred", TakeLastDbError());
        std::fprintf(stderr, "orvessa: card group \"%s\": door cards: %s\n", newRow.Text("Name"), text);
        ui::messageBox(this, text, res::loadString(CaptionCardGroup), ui::BoxOk | ui::BoxIconStop);
    }
    // This point is reached only after the group was stored, so a refused save leaves the stored
    // switch as it was.
    SaveUseSearch();
    return 1;
}

void CardGroupEdit::SaveUseSearch() {
    ini::writeProfileString(CardSearchSettings::SectionName(CardSearchSettings::CardGroupEditor), UseSearchKey,
                            std::string(useSearch_->isChecked() ? "Y" : "N"));
}

} // namespace orvessa
