/*
 * Shows the cards in a list and keeps that list in step while cards are edited, copied and
 * deleted. Loading starts from a one-shot timer and walks the number table, pumping events as it
 * goes; loading_ therefore turns away commands that must not run mid-walk, and closeAsked_ holds a
 * close until the walk ends. The search settings decide which rows are read, shown and how they
 * are sorted. The number in the selected row, copied to key_, is what ties the list to the tables.
 * Commands that change cards finish by committing the dispatch queue. RunCardList opens the dialog
 * only if the three card tables hold equally many rows.
 */
#include "card/cards/token_dialog.h"

#include "card/badge/badging.h"
#include "card/cards/card_list_resources.h"
#include "card/cards/list_sort.h"
#include "card/cards/token_edit.h"
#include "custlib/badging_settings.h"
#include "custlib/drawable_button.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/cards/card_duplicate_dialog.h"
#include "dbshell/cards/card_number.h"
#include "dbshell/door_cards/card_progress.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/cards/search_dialog.h"
#include "dbshell/dialogs/wait_cursor.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

constexpr int MessageDelete = 401;
constexpr int CaptionCard = 740;
constexpr const char *UseSearchKey = "Use Search";
constexpr std::size_t UseSearchLength = 30;
// These must follow the insertion order in SetupColumns: the key of a card is read from
// NumberColumn, and Sort picks its comparison by it.
constexpr int NameColumn = 0, NumberColumn = 1;

// Without a queue this does nothing, so callers need no test of their own.
void commitQueue() {
    if (TDispatchQueue *queue = ProgramDispatchQueue())
        queue->Commit();
}

// An exact match: "y" and "Yes" both count as off.
bool isYes(const char *field) { return std::strcmp(field, "Y") == 0; }

bool badgingOn() { return TBadgingSettings::ReadExists(); }

} // namespace

TokenDialog::TokenDialog(QWidget *parent, pxCard &cards)
    : ExamDialog(parent, (RegisterCardListResources(), kCardListDialog), &cards, nullptr), cards_(cards),
      search_(CardSearchSettings::CardList) {
    rightMask_ = Right;
    bitmapId_ = kCardListPicture;
    titleId_ = TitleCards;
    // Each start gives one load; a further load needs another RequestLoad.
    loadTimer_.setSingleShot(true);
    loadTimer_.setInterval(LoadTimerPeriod);
    connect(&loadTimer_, &QTimer::timeout, this, [this] { LoadList(); });
    respond(DuplicateId, ui::Notify::Clicked, [this] { CmDuplicate(); });
    respond(SearchFieldsId, ui::Notify::Clicked, [this] { CmSearchFields(); });
    respond(UseSearchId, ui::Notify::Clicked, [this] { CmUseSearchFields(); });
}

TokenDialog::~TokenDialog() {
    // The editor was created with this dialog as its parent argument, so it is destroyed while the
    // dialog is still whole.
    editor_.reset();
    SetHelpContext(this, 0);
}

int TokenDialog::CreateControls() {
    ExamDialog::CreateControls();
    useSearch_ = control<QCheckBox>(UseSearchId);
    count_ = control<QLabel>(CountId);
    return 0;
}

void TokenDialog::SetupColumns() {
    list_->Create();
    list_->InsertColumn(NameColumn, QStringLiteral("Name"), TListBoxWind::NewColumnWidth);
    list_->InsertColumn(NumberColumn, QStringLiteral("Number"), TListBoxWind::NewColumnWidth);
}

void TokenDialog::SetupWindow() {
    ExamDialog::SetupWindow();
    SetHelpContext(this, HelpContext);
}

int TokenDialog::SetupList() {
    if (titleStatic_)
        titleStatic_->setText(QString::fromUtf8(titleText_));
    // Without the right the button only changes its label here.
    if (!OperatorHasRight())
        editButton_->setText(QStringLiteral("&View..."));
    const std::string use = ini::profileString(CardSearchSettings::SectionName(CardSearchSettings::CardList),
                                               UseSearchKey, "N", UseSearchLength + 1);
    // Upper case only: "y" is off.
    search_.filterOn = !use.empty() && use[0] == 'Y';
    if (useSearch_)
        useSearch_->setChecked(search_.filterOn);
    if (QWidget *button = control(SearchFieldsId))
        button->setEnabled(search_.filterOn);
    // The load is only requested, so the calls after it work on the list as it stands before the
    // walk.
    RequestLoad();
    EnableButtons();
    SelectionChanged();
    return 0;
}

// Starting a running timer restarts it, so several requests inside one period end in a single
// load.
void TokenDialog::RequestLoad() { loadTimer_.start(); }

std::string TokenDialog::rowText(const std::string &name, const std::string &number) const {
    std::string text;
    return search_.RowText(text, name, number);
}

// Returns -1 when the text is null or the current search rejects it. Callers can thus have a card
// that was stored correctly but has no row in the list.
int TokenDialog::AddRow(const char *text) {
    if (!text || !search_.MatchesRow(text))
        return -1;
    return list_->AddString(QString::fromUtf8(text));
}

int TokenDialog::DeleteRow(int row) {
    if (list_->GetString(row).isEmpty())
        return -1;
    return list_->DeleteString(row);
}

// A negative count clears the label instead of showing a number.
void TokenDialog::setCount() {
    if (!count_)
        return;
    const int n = list_->GetCount();
    count_->setText(n < 0 ? QString() : QString::number(n));
}

// Qt keeps a widget disabled while its parent is disabled. Enabling the label alone would not help
// if it sits inside a container, so each ancestor up to the dialog is enabled as well.
void TokenDialog::setChildrenEnabled(bool on) {
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(on);
    // The count and the title stay readable while the rest waits.
    for (QWidget *w : {static_cast<QWidget *>(count_), static_cast<QWidget *>(titleStatic_)})
        if (w)
            for (QWidget *up = w; up && up != this; up = up->parentWidget())
                up->setEnabled(true);
}

void TokenDialog::LoadList() {
    // The event pumping below can let the timer fire again; a second walk would clear the list
    // under the first.
    if (loading_)
        return;
    loading_ = true;
    WaitCursor wait;
    setChildrenEnabled(false);
    list_->ClearList();
    // The list takes the rows of each step in one insertion but is not painted until the walk
    // ends: a repaint per step (rows, scroll bars) was most of a long load, and the rows shown
    // mid-walk were in number order, not yet sorted. The count is what shows the progress.
    list_->SetRedraw(false);
    pxCardByNumber numbers;
    pxCardByNumberRecord row;
    QStringList pending;
    std::string text;
    int walked = 0;
    // Runs once per row read. Returning false ends the walk early, which happens only after a
    // close was asked for.
    const auto take = [&] {
        search_.RowText(text, row.Text("Name"), row.Text("Number"));
        if (search_.MatchesRow(text))
            pending.push_back(QString::fromStdString(text));
        // Counts the rows handed over, matching or not, so events are still pumped at a steady
        // pace when few rows pass the search. The pending rows are cleared once inserted, or the
        // next step would add them again.
        if (++walked % RowsPerStep == 0) {
            list_->AddStrings(pending);
            pending.clear();
            if (walked == RowsPerStep)
                list_->AutoSizeColumns(-1);
            if (count_)
                count_->setEnabled(!count_->isEnabled());  // it blinks while the walk goes on
            setCount();
            // This is where a click on OK or a close can arrive during the walk; both see loading_
            // and leave their code in closeAsked_.
            QApplication::processEvents();
            if (closeAsked_)
                return false;
        }
        return true;
    };
    // A card range reads only the rows of its numbers, through the table's key, and the table
    // tests the name pattern, so only the rows that may match come here.
    pxConditions conditions;
    // The condition narrows what the table returns; MatchesRow still tests each row that comes
    // back.
    if (std::string pattern; search_.NameFilter(pattern))
        conditions.push_back(pxCondition::Matching(pxCardByNumberRecord::Index("Name"), std::move(pattern)));
    double low = 0, high = 0;
    if (search_.NumberBounds(low, high))
        numbers.ReadRowsInKeyRange(row, low, high, conditions, take);
    else
        numbers.ReadRowsWhere(row, conditions, take);
    // Adds the rows left since the last full step. With a step of 100 and 250 rows walked, for
    // example, the last 50 would otherwise be missing.
    list_->AddStrings(pending);
    // Sorted before redraw is turned on, so the first paint already shows the final order.
    Sort(NameColumn, true);
    list_->SetRedraw(true);
    // Built from the plain title each time, so search descriptions do not pile up over repeated
    // loads.
    std::string caption = titleText_;
    if (search_.filterOn) {
        std::string described;
        search_.Describe(described);
        caption += described;
    }
    setWindowTitle(QString::fromStdString(caption));
    setChildrenEnabled(true);
    // setChildrenEnabled(true) has just enabled every direct child, so the search button is put
    // back to match the filter.
    if (QWidget *button = control(SearchFieldsId))
        button->setEnabled(search_.filterOn);
    // Must be cleared before the postponed close at the end: CmOk would otherwise see a running
    // load, store its code again and return.
    loading_ = false;
    if (list_->GetCount() > 0)
        list_->SetSelIndex(0);
    list_->setFocus();
    EnableButtons();
    SelectionChanged();
    // OK pressed during the load still writes its key.
    if (const int code = std::exchange(closeAsked_, 0))
        code == ui::IdOk ? CmOk() : ExamDialog::closeWindow(code);
}

// With useFormat the column passed in is ignored and the saved sort code decides: Sort(NameColumn,
// true) sorts by number when that code is SortNumber or SortNumberName. Numbers get the number
// comparison, as text order would put 10 before 9.
void TokenDialog::Sort(int column, bool useFormat) {
    WaitCursor wait;
    if (useFormat)
        column = search_.sortCode == CardSearchSettings::SortNumber ||
                         search_.sortCode == CardSearchSettings::SortNumberName
                     ? NumberColumn
                     : NameColumn;
    TLwSortInfo info;
    info.column = column;
    info.compareKind = column == NumberColumn ? TLwSortInfo::CompareNumber : TLwSortInfo::CompareText;
    SortListWindow(*list_, info);
}

void TokenDialog::ColumnClicked(const ListNotification &n) {
    // Sorting waits until the walk is over, since rows added later would land outside the order. A
    // negative column means that no column was hit.
    if (loading_ || n.column < 0)
        return;
    Sort(n.column, false);
}

// A negative row, as AddRow returns for a card the search hides, selects the first row.
void TokenDialog::selectRow(int row) {
    list_->SetSelIndex(row < 0 ? 0 : row);
}

// Copies the number, not the name, into key_. Clearing it first leaves an empty key if nothing is
// copied.
void TokenDialog::GetSelectedName() {
    key_[0] = '\0';
    list_->GetSelString(key_, KeySize, NumberColumn);
}

// Loads the card into current_, the stored state, and buffer_, the state being edited. In mode 1 a
// missing card is normal and both stay blank; in the other modes it is reported and the edit is
// called off.
bool TokenDialog::PrepareEdit(const char *key, int mode) {
    buffer_ = TokenEditBuffer();
    current_ = pxCardRecord();
    current_.SetText("Number", key ? key : "");
    if (!cards_.Find(current_)) {
        if (mode == 1) {
            current_ = pxCardRecord();
            return true;
        }
        ShowMissingRecord(cards_.FullPath());
        return false;
    }
    buffer_.name = current_.Text("Name");
    buffer_.number = current_.Text("Number");
    buffer_.master = isYes(current_.Text("Master"));
    buffer_.tracking = isYes(current_.Text("Tracking"));
    buffer_.overrideAntiPassback = isYes(current_.Text("Override AntiPassback"));
    const std::string status = current_.Text("Status");
    // The length test matters because find also accepts an empty string and runs such as "EI".
    // Anything but one of the five letters leaves the buffer's initial status.
    if (status.size() == 1 && std::string("AEILS").find(status) != std::string::npos)
        buffer_.status = status;
    return true;
}

void TokenDialog::CreateEditor(const char *key, int mode) { editor_ = std::make_unique<TokenEdit>(this, key, mode); }

// The old text comes from current_ and the new from buffer_, both through the same formatter, so
// they differ exactly when the visible row would.
void TokenDialog::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, rowText(current_.Text("Name"), current_.Text("Number")).c_str());
    CopyText(newText, ListTextSize, rowText(buffer_.name, buffer_.number).c_str());
}

void TokenDialog::AfterEdit(int mode, bool) {
    char oldText[ListTextSize] = {}, newText[ListTextSize] = {};
    GetListTexts(oldText, newText);
    int row = -1;
    // A change of status alone leaves the texts equal and the rows alone. When they differ, modes
    // 2 and 4 drop the selected row and add a new one, while mode 1 only adds. If the search
    // rejects the new text, the old row goes and nothing replaces it.
    if (std::strcmp(oldText, newText) != 0) {
        if (mode == 2 || mode == 4)
            DeleteRow(list_->GetSelIndex());
        if (mode == 1 || mode == 2 || mode == 4)
            row = AddRow(newText);
    }
    if (row > 0) {
        selectRow(row);
        rowsAdded_ = true;
    } else {
        selectRow(0);
    }
    SelectionChanged();
    EnableButtons();
}

void TokenDialog::EditRecord(int mode) {
    ExamDialog::EditRecord(mode);
    // The flag is set while the base class runs the edit, and the sort is done once afterwards.
    // Sorting moves rows, so the selected row is found again by its text and not by its index.
    if (std::exchange(rowsAdded_, false)) {
        const QString selected = list_->GetString(list_->GetSelIndex());
        Sort(NameColumn, true);
        const int row = selected.isEmpty() ? -1 : list_->FindString(selected, -1);
        selectRow(row);
    }
    commitQueue();
}

void TokenDialog::EvCardSaved(int added, const std::string &number) {
    pxCardRecord card;
    // The card is read back by number, so the new row shows what the table holds. A save that did
    // not add a card changes nothing here.
    card.SetText("Number", number);
    if (!cards_.Find(card) || added != 1)
        return;
    const int row = AddRow(rowText(card.Text("Name"), card.Text("Number")).c_str());
    if (row >= 0) {
        rowsAdded_ = true;
        selectRow(row);
    }
}

void TokenDialog::DeleteBadge(const pxCardRecord &card) {
    if (TBadging *badging = ProgramBadging())
        badging->DeleteBadge(card.Text("Number"), true);
}

void TokenDialog::CmDelete() {
    if (loading_)
        return;
    if (list_->GetSelIndex() < 0) {
        commitQueue();
        return;
    }
    if (ProgramMessages().MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kQuestionGroup) == ui::AnswerYes) {
        // The index is kept because the row is removed only after the doors, the badge and the
        // tables have been dealt with.
        const int selected = list_->GetSelIndex();
        GetSelectedName();
        pxCardRecord card;
        card.SetText("Number", key_);
        // If the card is not found, its number is put back so that the steps below still work on
        // the selected key.
        const bool found = cards_.Find(card);
        if (!found)
            card.SetText("Number", key_);
        // Access is revoked before anything of the card goes; a door that refused keeps the
        // card whole.
        TakeLastDbError();
        CardDelete revoke(key_, this);
        revoke.execute();
        if (revoke.WritesRefused()) {
            ReportRefusedDelete();
            commitQueue();
            return;
        }
        if (badgingOn())
            DeleteBadge(card);
        // Discards any error left by the steps before, so a refused delete reports its own.
        TakeLastDbError();
        // The misc row, the index rows and the list row go only after the card itself is deleted;
        // a refusal leaves all of them in place.
        if (cards_.Delete(card)) {
            pxMiscRecord misc;
            misc.SetText("Number", key_);
            pxMisc miscTable;
            if (miscTable.Find(misc))
                miscTable.Delete(misc);
            DeleteCardIndexRows(card.Text("Number"), card.Text("Name"));
            list_->DeleteString(selected);
            // Deleting row 5 selects row 4; deleting row 0 selects the row that moved up into its
            // place.
            if (list_->GetCount() > 0)
                selectRow(selected > 0 ? selected - 1 : 0);
            EnableButtons();
            SelectionChanged();
        } else {
            ReportRefusedDelete();
        }
    }
    commitQueue();
}

void TokenDialog::ReportRefusedDelete() {
    const int error = TakeLastDbError();
    char text[64];
    // The fixed text takes 31 characters and a 32-bit int at most 11, so 64 bytes also hold the
    // closing null.
    std::snprintf(text, sizeof text, "Database error #: %d has occurred", error);
    std::fprintf(stderr, "orvessa: Card: %s\n", text);
    ui::messageBox(this, text, res::loadString(CaptionCard), ui::BoxOk | ui::BoxIconStop);
}

void TokenDialog::CmDuplicate() {
    if (loading_)
        return;
    GetSelectedName();
    // The old and new numbers both start as the selected one, so the operator has to change the
    // new number before the check below lets the copy through.
    CardDuplicateBuffer fields{"", "", key_, key_};
    pxCardRecord old;
    old.SetText("Number", key_);
    if (cards_.Find(old))
        fields.newName = fields.oldName = old.Text("Name");
    CardDuplicateDialog dialog(this, fields);
    const bool ok = dialog.execute() == ui::IdOk;
    pxCardRecord stillThere;
    stillThere.SetText("Number", fields.oldNumber);
    // The source is looked up again after the dialog, as the copy is made from this fresh record.
    // A number already taken ends the command without a copy.
    if (ok && cards_.Find(stillThere) && !CardNumberTaken(fields.newNumber)) {
        pxCardRecord copy = stillThere;
        copy.SetText("Number", fields.newNumber);
        copy.SetText("Name", fields.newName);
        if (cards_.Insert(copy)) {
            pxMisc misc;
            // A misc row left under the new number is removed first, even if the source card has
            // none. Otherwise the copy would pick up values that belong to neither card.
            pxMiscRecord stale;
            stale.SetText("Number", fields.newNumber);
            if (misc.Find(stale))
                misc.Delete(stale);
            pxMiscRecord oldMisc;
            oldMisc.SetText("Number", fields.oldNumber);
            if (misc.Find(oldMisc)) {
                oldMisc.SetText("Number", fields.newNumber);
                misc.Insert(oldMisc);
            }
            InsertCardIndexRows(fields.newNumber, fields.newName);
            pxCardGroups memberships;
            StringList groups;
            // Takes column 0, the group name, from the membership rows whose column 1 holds the
            // old number.
            memberships.GetFieldValuesWhere(groups, 0, {{1, fields.oldNumber}});
            StringList newCard;
            newCard.Add(fields.newNumber.c_str());
            // Becomes true once the check of a group's update returns false; later groups are
            // still updated but not checked again.
            bool told = false;
            for (const nstring &group : groups) {
                pxCardGroupsRecord member;
                member.SetText("Name", group.Text());
                member.SetText("Number", fields.newNumber);
                memberships.Insert(member);
                CardUpdate joined(group.Text(), newCard, this, kReadDoorCardOpcode, true);
                joined.execute();
                // The copy and its groups stand; doors that refused its rows are told, once.
                if (!told)
                    told = !ToldWhenDoorCardsRefused(joined, this);
            }
            const int row = AddRow(rowText(fields.newName, fields.newNumber).c_str());
            selectRow(row);
            EnableButtons();
            SelectionChanged();
        }
    }
    commitQueue();
}

void TokenDialog::CmSearchFields() {
    SearchRecord record{};
    search_.ToRecord(record);
    SearchDialog dialog(this, record);
    if (dialog.execute() != ui::IdOk)
        return;
    // Cancel returns before this, so search_ and the saved settings stay as they were. A changed
    // search reloads the list only while the box is ticked.
    search_.FromRecord(record);
    search_.Save();
    if (useSearch_ && useSearch_->isChecked()) {
        RequestLoad();
        EnableButtons();
        SelectionChanged();
    }
}

void TokenDialog::CmUseSearchFields() {
    WaitCursor wait;
    // The filter takes effect at once, but the "Use Search" key is written when OK closes the
    // dialog.
    search_.filterOn = useSearch_ && useSearch_->isChecked();
    if (QWidget *button = control(SearchFieldsId))
        button->setEnabled(search_.filterOn);
    RequestLoad();
    EnableButtons();
    SelectionChanged();
}

int TokenDialog::SelectionChanged() {
    setCount();
    // With badging on, duplicating is taken away by disabling and hiding its button.
    if (badgingOn())
        if (QWidget *duplicate = control(DuplicateId)) {
            duplicate->setEnabled(false);
            duplicate->hide();
        }
    return 0;
}

void TokenDialog::CmOk() {
    // LoadList calls this again once the walk has ended, so the key is written then.
    if (loading_) {
        closeAsked_ = ui::IdOk;
        return;
    }
    ini::writeProfileString(CardSearchSettings::SectionName(CardSearchSettings::CardList), UseSearchKey,
                            useSearch_ && useSearch_->isChecked() ? "Y" : "N");
    ExamDialog::closeWindow(ui::IdOk);
}

// A close asked for during the load (the list pumps messages) waits for the walk to stop.
void TokenDialog::closeWindow(int code) {
    if (loading_) {
        closeAsked_ = code;
        return;
    }
    ExamDialog::closeWindow(code);
}

// Compares row counts, not contents. Counts of 120, 120 and 119 show the message and return false;
// equal counts pass even if the rows differ. Each table is locked only while it is counted.
bool CardTablesAgree(QWidget *owner) {
    pxCard cards;
    pxCardByNumber numbers;
    pxCardByName names;
    long counts[3] = {};
    _pxClass *tables[3] = {&cards, &names, &numbers};
    for (int i = 0; i < 3; ++i) {
        tables[i]->OpenAndLock();
        counts[i] = tables[i]->RecordCount();
        tables[i]->UnlockAndClose();
    }
    if (counts[0] == counts[1] && counts[1] == counts[2])
        return true;
    ui::messageBox(owner, "The Card tables are invalid.\n Please run convert and Rebuild CardName and CardNum Tables",
                   "Table Error", ui::BoxOk | ui::BoxIconStop);
    return false;
}

void RunCardList(QWidget *parent) {
    pxCardGroupName cardGroups;
    pxCard cards;
    pxCardByNumber numbers;
    pxCardByName names;
    pxMisc misc;
    if (!CardTablesAgree(parent))
        return;
    // The dialog works on cards, which is declared earlier and so is destroyed after it.
    TokenDialog dialog(parent, cards);
    dialog.execute();
}

} // namespace orvessa
