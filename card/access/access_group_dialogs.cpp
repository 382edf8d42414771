/*
 * Lists the access groups and lets an operator add, view, edit and delete them. The list dialog
 * finds the chosen row and hands it, with a shared name string, to the editor. The editor loads
 * cards, card groups and schedules into working lists, and its sub-dialogs change only those
 * lists. On saving, Validate checks the name, then WriteRecord and SaveChanges pass the lists to
 * AccessGroupSave, with the editor itself for progress, messages and door updates. The new name
 * travels back through the shared string, so the list can show it.
 */
#include "card/access/access_group_dialogs.h"

#include "card/access/access_schedule_dialog.h"
#include "card/cards/add_dialogs.h"
#include "custlib/drawable_button.h"
#include "custlib/filtered_edits.h"
#include "custlib/list_box_wind.h"
#include "dbshell/door_cards/card_progress.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/dialog_work.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/message_pump.h"
#include "dbshell/dialogs/msg_dialog.h"
#include "dbshell/queue/related_tables.h"
#include "dbshell/cards/search_settings.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdlib>

namespace orvessa {

namespace {

constexpr int MessageDelete = 401, MessageRename = 416, MessageSure = 406;
constexpr int MessageNoName = 781, MessageNameTaken = 782, MessageCannotDelete = 785, CaptionGroup = 780;
constexpr int kColumnWidth = 100;
constexpr int kCardListTabStop = 500;

// A static inside the function is built on first use, so a picker can be installed at any point of
// the program's start. Until then both entries are empty and the real dialogs run.
AccessGroupPickers &pickers() {
    static AccessGroupPickers installed;
    return installed;
}

constexpr int TitleCardGroups = 3501, AvailableCardGroups = 3502, MemberCardGroups = 3503;
constexpr int TitleCards = 3504, AvailableCards = 3505, MemberCards = 3506;

// Tied to scope, so the cursor comes back on every way out of the save. Qt stacks override
// cursors, so this may nest inside another one.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The editor and the list under it take no input while the save runs and pumps messages.
struct NoInput {
    // An editor without a parent has no list behind it, hence the null tests. The destructor
    // enables both widgets again when the save leaves its scope, also on an early return or an
    // exception.
    explicit NoInput(QWidget *editor) : editor_(editor), list_(editor->parentWidget()) {
        for (QWidget *w : {editor_, list_})
            if (w)
                w->setEnabled(false);
    }
    ~NoInput() {
        for (QWidget *w : {editor_, list_})
            if (w)
                w->setEnabled(true);
    }
    QWidget *editor_, *list_;
};

// Find works on a local row, so the caller's record is left alone.
bool groupExists(pxAccessGroup &groups, const std::string &name) {
    pxAccessGroupRecord row;
    row.SetText("Name", name);
    return groups.Find(row);
}

} // namespace

void SetAccessGroupPickers(AccessGroupPickers installed) { pickers() = std::move(installed); }

// ---- the editor ----

AccessGroupEdit::AccessGroupEdit(QWidget *parent, int mode, AccessGroupTables &tables, std::string &name,
                                 const pxAccessGroupRecord &loaded)
    : EditDialog(parent, (RegisterAccessGroupResources(), kAccessGroupEditDialog), mode, &tables.groups, nullptr),
      tables_(tables), name_(name), loaded_(loaded) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleId);
    SetCaptionTitle(title);
    // `name_` refers to the list dialog's string, so what is stored there reaches GetListTexts
    // without any further call.
    transferBuffer().bind(NameId, name_);
    respond(AddSchedulesId, ui::Notify::Clicked, [this] { CmAddSchedules(); });
    respond(RemoveScheduleId, ui::Notify::Clicked, [this] { CmRemoveSchedule(); });
    respond(CardGroupsId, ui::Notify::Clicked, [this] { CmChangeCardGroups(); });
    respond(CardsId, ui::Notify::Clicked, [this] { CmChangeCards(); });
}

AccessGroupEdit::~AccessGroupEdit() { SetHelpContext(this, 0); }

void AccessGroupEdit::SetupWindow() {
    EditDialog::SetupWindow();
    SetHelpContext(this, HelpContext);
}

int AccessGroupEdit::CreateControls() {
    nameEdit_ = new TNameEdit(this, NameId, NameSize);
    cardGroupList_ = new ui::ListBox(this, CardGroupListId);
    cardList_ = new ui::ListBox(this, CardListId);
    cardList_->SetTabStop(kCardListTabStop); // the card number after the tab stays out of sight
    schedules_ = new TListBoxWind(this, ScheduleListId);
    // The list window must exist before columns can be inserted into it.
    schedules_->Create();
    int column = 0;
    for (const char *title : {"Name", "Schedule", "Type"})
        schedules_->InsertColumn(column++, QString::fromUtf8(title), kColumnWidth);
    return 0;
}

// Fills everything from the tables under the name the group was loaded with, not the text in the
// edit field. The lists are emptied first, so loading again does not double their entries. For a
// new group the name is empty.
void AccessGroupEdit::LoadControls() {
    for (StringList *set : {&members_.addedCards, &members_.memberCards, &members_.availableCards,
                            &members_.removedCards, &members_.addedCardGroups, &members_.memberCardGroups,
                            &members_.availableCardGroups, &members_.removedCardGroups})
        set->Flush();
    const std::string loadedName = loaded_.Text("Name");
    const std::string hash = AccessGroupSave::GetGroupHash(loadedName);
    // The number is positive only while the group's card table has rows. For an empty table or a
    // new group the table is not read and the member list stays empty.
    if (orvessa::AccessGroupNumber(hash.c_str()) > 0)
        pxAGCard(static_cast<int>(orvessa::AccessGroupNumber(hash.c_str()))).GetFieldValues(members_.memberCards, 0);
    FillCards();
    tables_.cardGroupLinks.FieldListWhere(members_.memberCardGroups, pxAGCGRecord::Index("CGName"),
                                          pxAGCGRecord::Index("AGName"), loadedName.c_str());
    tables_.cardGroups.GetFieldValues(members_.availableCardGroups, 0);
    // Available means every card group less the members: with A, B and C in the table and B a
    // member, A and C remain.
    for (const nstring &member : members_.memberCardGroups)
        members_.availableCardGroups.Detach(member);
    FillCardGroups();
    // The schedules must be loaded before FillSchedules, which stores pointers into this data.
    data_.Load(loadedName.c_str());
    FillSchedules();
}

// Only display lines are built here; `memberCards` remains the real list. A number with no row in
// the card table gets no line but stays a member.
void AccessGroupEdit::FillCards() {
    cardList_->ClearList();
    // Read afresh on each fill: the card picker may have changed the line format since.
    const CardSearchSettings search(CardSearchSettings::AddCards);
    std::string line;
    for (const nstring &card : members_.memberCards) {
        pxCardRecord row;
        row.SetText("Number", card.Text());
        if (tables_.cards.Find(row))
            cardList_->AddString(QString::fromStdString(search.RowText(line, row.Text("Name"), row.Text("Number"))));
    }
    if (cardList_->GetCount() > 0)
        cardList_->SetSelIndex(0);
}

void AccessGroupEdit::FillCardGroups() {
    cardGroupList_->ClearList();
    for (const nstring &cardGroup : members_.memberCardGroups)
        cardGroupList_->AddString(QString::fromUtf8(cardGroup.Text()));
}

// Each row carries a raw pointer to a schedule owned by `data_.currentSchedules`. A pointer is
// good only while that entry exists, so a change to the list must be followed by a refill or by
// deleting the row.
void AccessGroupEdit::FillSchedules() {
    schedules_->ClearList();
    for (const auto &schedule : data_.currentSchedules) {
        const int row = schedules_->AddString(QString::fromUtf8(schedule->DisplayText()));
        if (row >= 0)
            schedules_->SetItemData(row, reinterpret_cast<std::intptr_t>(schedule.get()));
    }
}

// Viewing turns off the buttons that change members or schedules. The base class runs last and
// applies its own rules for the mode.
int AccessGroupEdit::ApplyViewMode() {
    if (mode_ == ModeView)
        for (int id : {AddSchedulesId, CardGroupsId, CardsId, RemoveScheduleId})
            control(id)->setEnabled(false);
    // The I/O server knows the group by its name while a network is connected.
    if (mode_ == ModeEdit && RelatedTables().IsAnyNetworkInUse())
        control(NameId)->setEnabled(false);
    return EditDialog::ApplyViewMode();
}

// A missing edit control gives an empty name, which Validate refuses.
std::string AccessGroupEdit::NameText() const {
    const auto *edit = control<QLineEdit>(NameId);
    return edit ? edit->text().toStdString() : std::string();
}

// The checks run from cheap to costly, and the rename questions come only after the new name is
// known to be free. Nothing is written here.
bool AccessGroupEdit::Validate() {
    const std::string name = NameText();
    const std::string loadedName = loaded_.Text("Name");
    if (name.empty()) {
        ProgramMessages().MessageBoxFromResource(this, MessageNoName, ui::BoxOk, ErrorDialog::kObjectGroup);
        return false;
    }
    // Only a changed name is looked up when editing; otherwise the group would find its own row
    // and be told that its name is taken.
    const bool renamed = mode_ == ModeEdit && name != loadedName;
    if ((mode_ == ModeNew || renamed) && groupExists(tables_.groups, name)) {
        ProgramMessages().MessageBoxFromResource(this, MessageNameTaken, ui::BoxOk, ErrorDialog::kObjectGroup);
        return false;
    }
    if (renamed) {
        // Both questions need a Yes, and No is the default button. Any other answer puts the old
        // name back in the field and stops the save.
        for (int message : {MessageRename, MessageSure})
            if (ProgramMessages().MessageBoxFromResource(this, message, ui::BoxYesNo | ui::BoxDefaultButton2,
                                                         ErrorDialog::kQuestionGroup) != ui::AnswerYes) {
                control<QLineEdit>(NameId)->setText(QString::fromStdString(loadedName));
                return false;
            }
    }
    // AGHash holds five characters: a group numbered above 9999 could not be stored.
    if (mode_ == ModeNew && AccessGroupSave::NewGroupNumber() > kHighestGroupNumber) {
        ui::messageBox(this, "There is no free Access Group number: 9999 Access Groups exist.",
                       res::loadString(CaptionGroup), ui::BoxOk | ui::BoxIconStop);
        return false;
    }
    return true;
}

// Turns the saver's result into the base class's 1 or 0; only -1 counts as failure. The floor
// schedule check runs after a successful save, when the ini switch is on, and its outcome only
// brings up a message.
int AccessGroupEdit::WriteRecord(int) {
    const bool saved = SaveChanges(loaded_) != -1;
    if (saved && ini::profileInt("Database Prefs", "OrskTest", 0) != 0 && !data_.VerifyFloorSchedules())
        ui::messageBox(this, "Please check the floor schedule log files.\n", "Floor Schedule Error", ui::BoxOk);
    return saved ? 1 : 0;
}

// The guards end in reverse order, so input is enabled again before the wait cursor goes. They
// must outlive the saver's run, during which waiting messages are pumped and a click could
// otherwise change the lists being saved.
int AccessGroupEdit::SaveChanges(const pxAccessGroupRecord &loaded) {
    const std::string newName = NameText();
    WaitCursor wait;
    DialogWork work(this);
    NoInput frozen(this);
    AccessGroupSave saver(data_, members_, *this);
    const int result = saver.SaveChanges(mode_, loaded.Text("Name"), newName);
    // Closes the notice whatever the result, in case the saver ended without sending an empty
    // text.
    progress_.reset();
    // The shared name changes only on result 0, so after a failed save the list still shows the
    // old name.
    if (result == 0)
        name_ = newName;
    return result;
}

// An empty text closes the notice, the first text opens it and later ones replace its wording. It
// is created rather than executed, so the save goes on behind it.
void AccessGroupEdit::ShowProgress(const std::string &text) {
    if (text.empty()) {
        progress_.reset();
        return;
    }
    if (auto *shown = static_cast<TMsgDialog *>(progress_.get())) {
        shown->SetText(text);
        return;
    }
    auto notice = std::make_unique<TMsgDialog>(this, text, "Please Wait...", TMsgDialog::NoticeType);
    notice->create();
    progress_ = std::move(notice);
}

void AccessGroupEdit::PumpMessages() { PumpWaitingMessages(); }

// Runs the card update to its end and reports only whether a write was refused; true means none
// was.
bool AccessGroupEdit::ApplyDoorCards(const orvessa::DoorCardPlan &plan) {
    CardUpdate update(plan, this, kReadDoorCardOpcode);
    update.execute();
    return !update.WritesRefused();
}

void AccessGroupEdit::CmAddSchedules() {
    AccessScheduleDialog dialog(this, data_);
    if (dialog.execute() != ui::IdOk)
        return;
    // Adding and removing do not mix in one edit: a save takes one direction (`adding` in
    // WriteSchedules), so each action turns off the other's button.
    control(RemoveScheduleId)->setEnabled(false);
    FillSchedules();
}

void AccessGroupEdit::CmRemoveSchedule() {
    const int row = schedules_->GetSelIndex();
    if (row < 0)
        return;
    // Copied first: the row's pointer leads into the list from which RemoveSchedule takes the
    // entry, so it must not be used afterwards.
    const AccessScheduleData schedule(*reinterpret_cast<AccessScheduleData *>(schedules_->GetItemData(row)));
    if (!data_.RemoveSchedule(schedule))
        return;
    schedules_->DeleteString(row);
    control(AddSchedulesId)->setEnabled(false);
    // The selection stays at the same place or moves to the new last row: removing row 2 of three
    // leaves two rows and selects min(2, 1) = 1.
    if (schedules_->GetCount() > 0)
        schedules_->SetSelIndex(std::min(row, schedules_->GetCount() - 1));
}

// An installed picker stands in for the dialog (tests); otherwise the real one runs.
void AccessGroupEdit::CmChangeCardGroups() {
    bool ok = false;
    if (pickers().cardGroups) {
        ok = pickers().cardGroups(this, members_);
    } else {
        const std::string title = res::loadString(TitleCardGroups), available = res::loadString(AvailableCardGroups),
                          members = res::loadString(MemberCardGroups);
        // The dialog works directly on the editor's four card group lists, so after OK only the
        // display has to be filled again.
        AddDialog dialog(this, title.c_str(), available.c_str(), members.c_str(), members_.addedCardGroups,
                         members_.memberCardGroups, members_.availableCardGroups, members_.removedCardGroups,
                         AddDialog::UnsortedDialog);
        ok = dialog.execute() == ui::IdOk;
    }
    if (ok)
        FillCardGroups();
}

void AccessGroupEdit::CmChangeCards() {
    bool ok = false;
    if (pickers().cards) {
        ok = pickers().cards(this, members_);
    } else {
        const std::string title = res::loadString(TitleCards), available = res::loadString(AvailableCards),
                          members = res::loadString(MemberCards);
        // Fills the parameter for available cards; the editor has no use for its contents and
        // drops them on return.
        StringList unused;
        CardAddDialog dialog(this, title.c_str(), available.c_str(), members.c_str(), members_.addedCards,
                             members_.memberCards, unused, members_.removedCards, tables_.cards);
        ok = dialog.execute() == ui::IdOk;
    }
    // Refilling also picks up a line format changed in the picker, since FillCards reads the
    // search settings anew.
    if (ok)
        FillCards();
}

// ---- the list ----

AccessGroupDialog::AccessGroupDialog(QWidget *parent, AccessGroupTables &tables)
    : ExamDialog(parent, (RegisterAccessGroupResources(), kListDialog), &tables.groups, nullptr), tables_(tables) {
    rightMask_ = Right;
    bitmapId_ = Picture;
    titleId_ = TitleGroups;
}

AccessGroupDialog::~AccessGroupDialog() {
    // The editor is a child widget of this dialog and works on its `name_`, so it is destroyed
    // first, while both still exist.
    editor_.reset();
    SetHelpContext(this, 0);
}

void AccessGroupDialog::SetupWindow() {
    ExamDialog::SetupWindow();
    SetHelpContext(this, HelpContext);
}

// Must run before CreateEditor, which passes on `record_` and `name_`. A new group starts with
// both empty. Otherwise the row is read again from the table, and one that has gone is reported
// and the edit refused.
bool AccessGroupDialog::PrepareEdit(const char *key, int mode) {
    record_ = pxAccessGroupRecord();
    name_.clear();
    if (mode == EditDialog::ModeNew)
        return true;
    record_.SetText("Name", key ? key : "");
    if (!tables_.groups.Find(record_)) {
        ShowMissingRecord(tables_.groups.FullPath());
        return false;
    }
    name_ = record_.Text("Name");
    return true;
}

void AccessGroupDialog::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<AccessGroupEdit>(this, mode, tables_, name_, record_);
}

// The record still holds the name as loaded while `name_` holds the one saved, so a rename gives
// two different texts.
void AccessGroupDialog::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, record_.Text("Name"));
    CopyText(newText, ListTextSize, name_.c_str());
}

// A group can go only when nothing hangs on it: no schedule, no cards of its own and no link to a
// card group. Otherwise a message is shown and the tables stay as they were.
void AccessGroupDialog::CmDelete() {
    if (ProgramMessages().MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    const int entry = list_->GetSelIndex();
    GetSelectedName();
    // Cut to the longest name the edit field takes, so the lookup uses no more than a name can
    // hold.
    const std::string name = std::string(key_).substr(0, AccessGroupEdit::NameSize);
    pxAccessGroupRecord row;
    row.SetText("Name", name);
    if (entry < 0 || !tables_.groups.Find(row))
        return;
    pxAccessScheduleRecord schedule;
    pxAGCGRecord link;
    // The tests stop at the first hit. Cards are judged by the sign of the group's number alone,
    // which is positive while its card table has rows.
    if (tables_.schedules.FindWhere(schedule, {{pxAccessScheduleRecord::Index("Access Group"), name}}) ||
        orvessa::AccessGroupNumber(row.Text("AGHash")) > 0 ||
        tables_.cardGroupLinks.FindWhere(link, {{pxAGCGRecord::Index("AGName"), name}})) {
        ProgramMessages().MessageBoxFromResource(this, MessageCannotDelete, ui::BoxOk, ErrorDialog::kObjectGroup);
        return;
    }
    // The line leaves the list only after the table has accepted the delete, so the two stay in
    // step.
    if (!tables_.groups.Delete(row))
        return;
    list_->DeleteString(entry);
    // Selects the line above the deleted one: deleting 3 selects 2, deleting 0 selects the new
    // first line.
    if (list_->GetCount() > 0)
        list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    EnableButtons();
}

void RunAccessGroups(QWidget *parent) {
    // Declared before the dialog, so the tables are destroyed after it; the dialog and its editor
    // keep references to them.
    AccessGroupTables tables;
    AccessGroupDialog dialog(parent, tables);
    dialog.execute();
}

} // namespace orvessa
