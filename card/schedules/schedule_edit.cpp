/*
 * Edits one time schedule. LoadControls splits the interval names between the held and the free
 * list, and the add and remove commands move names between them while keeping heldSet_, addedSet_
 * and the capacity checker in step. The schedule itself is written at OK, when Validate has
 * accepted the name and WriteRecord stores the row, whereas deleting a free interval does not wait
 * for OK. ApplyViewMode and EnableButtons decide what the mode allows.
 */
#include "card/schedules/schedule_edit.h"

#include "card/schedules/schedule_display.h"
#include "card/schedules/schedule_resources.h"
#include "card/schedules/schedule_rows.h"
#include "card/schedules/schedule_uses.h"
#include "custlib/drawable_button.h"
#include "custlib/filtered_edits.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/list_dialogs.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstdio>

namespace orvessa {

namespace {

constexpr int MessageDelete = 401, MessageNoName = 821, MessageNameTaken = 822, MessageRenameUsed = 824;
constexpr int MessageTooMany = 828, MessageBuiltInInterval = 806;

// Restores the cursor on leaving the scope, by whatever path; Qt stacks override cursors, so each
// one set needs exactly one restore.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

std::string selectedText(const TpxBox<ui::ListBox, StringList> *box) {
    char text[kIntervalNameLength + 1] = {};
    box->GetSelString(text, sizeof text);
    return text;
}

} // namespace

// storedName_ is a copy because name_ is a reference bound to the transfer buffer: name_ can take
// on a new name at OK while the checks still need the one the schedule was opened with.
TimeScheduleEdit::TimeScheduleEdit(QWidget *parent, int mode, ScheduleTables &tables, std::string &name,
                                   const pxTimeScheduleRecord &loaded)
    : EditDialog(parent, (RegisterScheduleResources(), kScheduleEditDialog), mode, &tables.schedules, nullptr),
      tables_(tables), name_(name), storedName_(name), loaded_(loaded), checker_(this, name.c_str()) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleId);
    SetCaptionTitle(title);
    transferBuffer().bind(NameId, name_);
    LayOut();
    RespondToButtons();
}

// The report buttons in the schedule's box, the two arrows between the boxes and the interval
// buttons in the library's box, where the operator looks for them.
void TimeScheduleEdit::LayOut() {
    // The trailing stretch is unconditional: alone it pushes the row to the left, and together
    // with the leading one it centres the buttons.
    auto buttons = [this](std::initializer_list<ui::ControlDef> controls, bool centred) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        if (centred)
            row->addStretch(1);
        for (const ui::ControlDef &control : controls)
            row->addWidget(addControl(control));
        row->addStretch(1);
        return row;
    };
    static_cast<QFormLayout *>(control(ScheduleGroupId)->layout())
        ->addRow(buttons({{DisplayId, ui::ControlKind::PushButton, "D&isplay..."},
                          {WhereUsedId, ui::ControlKind::PushButton, "&Where Used"}},
                         false));
    // Inserting at the free group's own index pushes that group down, which puts the arrows
    // between the two boxes.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    outer->insertLayout(outer->indexOf(control(FreeGroupId)),
                        buttons({{AddId, ui::ControlKind::PushButton, ""}, {RemoveId, ui::ControlKind::PushButton, ""}},
                                true));
    static_cast<QFormLayout *>(control(FreeGroupId)->layout())
        ->addRow(buttons({{NewIntervalId, ui::ControlKind::PushButton, "N&ew..."},
                          {DeleteIntervalId, ui::ControlKind::PushButton, "&Delete"},
                          {UnusedEditId, ui::ControlKind::PushButton, "Edit...", ui::StyleDisabled}},
                         false));
}

TimeScheduleEdit::~TimeScheduleEdit() { SetHelpContext(this, 0); }

void TimeScheduleEdit::RespondToButtons() {
    respond(AddId, ui::Notify::Clicked, [this] { CmAddInterval(); });
    respond(RemoveId, ui::Notify::Clicked, [this] { CmRemoveInterval(); });
    respond(DisplayId, ui::Notify::Clicked, [this] { CmDisplay(); });
    respond(NewIntervalId, ui::Notify::Clicked, [this] { CmNewInterval(); });
    respond(DeleteIntervalId, ui::Notify::Clicked, [this] { CmDeleteInterval(); });
    respond(WhereUsedId, ui::Notify::Clicked, [this] { CmWhereUsed(); });
}

int TimeScheduleEdit::CreateControls() {
    nameEdit_ = new TNameEdit(this, NameId, NameSize);
    held_ = new TpxBox<ui::ListBox, StringList>(this, HeldListId, tables_.intervals);
    free_ = new TpxBox<ui::ListBox, StringList>(this, FreeListId, tables_.intervals);
    whereUsed_ = new TDrawableButton(this, WhereUsedId, QPoint(17, 7));
    add_ = new TDrawableButton(this, AddId);
    remove_ = new TDrawableButton(this, RemoveId);
    for (auto *button : {add_, remove_})
        button->setFixedSize(40, 30);
    whereUsed_->setFixedSize(110, 30);
    showControl(UnusedEditId, false);
    return 0;
}

void TimeScheduleEdit::SetupWindow() {
    EditDialog::SetupWindow();
    SetHelpContext(this, HelpContext);
}

// The sets and lists are emptied first, so a reload does not mix with earlier moves. Held names
// are then taken out of freeSet_, so that a name is offered in one list at a time: free A, B and C
// with B held leaves A and C. A new schedule has no stored name and starts with nothing held.
void TimeScheduleEdit::LoadControls() {
    for (SortedStringSet *set : {&addedSet_, &removedSet_, &heldSet_, &freeSet_})
        set->Flush();
    held_->ClearList();
    free_->ClearList();
    for (const std::string &name : FreeIntervalNames(tables_.intervals))
        freeSet_.Add(nstring(name.c_str()));
    if (!storedName_.empty())
        for (const std::string &name : ScheduleIntervalNames(tables_.intervals, storedName_))
            heldSet_.Add(nstring(name.c_str()));
    for (const nstring &name : heldSet_)
        freeSet_.Detach(name);
    free_->Fill(freeSet_);
    held_->Fill(heldSet_);
}

// Changes a button only when its state differs.
void TimeScheduleEdit::EnableButtons() {
    // Moving and deleting intervals is for a new schedule alone; an existing one keeps these three
    // buttons off however full its lists are. The move commands call this again because a list may
    // have become empty or gained its first entry.
    const bool adding = mode_ == ModeNew;
    auto set = [this](int id, bool on) {
        if (QWidget *w = control(id); w && w->isEnabled() != on)
            w->setEnabled(on);
    };
    set(RemoveId, held_->GetCount() > 0 && adding);
    set(AddId, free_->GetCount() > 0 && adding);
    set(DeleteIntervalId, free_->GetCount() > 0 && adding);
}

int TimeScheduleEdit::ApplyViewMode() {
    EnableButtons();
    // Locks the name of a built-in or used schedule; Validate refuses to rename a used one as
    // well.
    if (mode_ == ModeEdit && (IsBuiltInSchedule(storedName_) || ScheduleIsUsed(storedName_)))
        for (int id : {static_cast<int>(NameId), static_cast<int>(AddId), static_cast<int>(RemoveId)})
            control(id)->setEnabled(false);
    if (mode_ == ModeView) {
        control(AddId)->setEnabled(false);
        control(RemoveId)->setEnabled(false);
        showControl(NewIntervalId, false);
        showControl(DeleteIntervalId, false);
    }
    // The base class runs before the chart and report buttons are switched on, so its own
    // view-mode changes cannot leave them disabled.
    const int result = EditDialog::ApplyViewMode();
    // The chart and the report stay open to a viewer.
    if (mode_ == ModeView)
        for (int id : {static_cast<int>(DisplayId), static_cast<int>(WhereUsedId)})
            control(id)->setEnabled(true);
    return result;
}

// ---- moving intervals ----

void TimeScheduleEdit::RemoveAndSelectNext(TpxBox<ui::ListBox, StringList> *box, int entry) {
    // In a box of five, removing entry 2 selects entry 2 again, the name that moved up; removing
    // entry 4 leaves four names and selects entry 3.
    box->DeleteString(entry);
    const int count = box->GetCount();
    if (count > 0)
        box->SetSelIndex(entry < count ? entry : count - 1);
}

// The name has to pass three tests in order: not already held, room left, accepted by the checker.
// Sets and lists change after that, so a refusal leaves them as they were. With FreeSlots() at 3,
// an interval is taken while two are held and refused once three are.
void TimeScheduleEdit::CmAddInterval() {
    const int entry = free_->GetSelIndex();
    if (entry < 0)
        return;
    {
        WaitCursor wait;
        const std::string name = selectedText(free_);
        const nstring key(name.c_str());
        if (!heldSet_.HasMember(key)) {
            if (held_->GetCount() < checker_.FreeSlots()) {
                if (checker_.AddInterval(name.c_str())) {
                    removedSet_.Detach(key);
                    addedSet_.Add(key);
                    heldSet_.Add(key);
                    RemoveAndSelectNext(free_, entry);
                    held_->SetSelIndex(held_->AddString(QString::fromStdString(name)));
                }
            } else {
                ProgramMessages().MessageBoxFromResource(this, MessageTooMany, ui::BoxOk, ErrorDialog::kObjectGroup);
            }
        }
    }
    EnableButtons();
}

void TimeScheduleEdit::CmRemoveInterval() {
    const int entry = held_->GetSelIndex();
    if (entry >= 0) {
        const std::string name = selectedText(held_);
        const nstring key(name.c_str());
        if (heldSet_.HasMember(key)) {
            heldSet_.Detach(key);
            // A name added since the editor was loaded just leaves addedSet_, as nothing is stored
            // for it yet; one that was held from the start is noted in removedSet_ instead.
            if (addedSet_.HasMember(key))
                addedSet_.Detach(key);
            else
                removedSet_.Add(key);
            checker_.RemoveInterval(name.c_str());
            RemoveAndSelectNext(held_, entry);
            // The name returns to the free list if its free row still exists. The schedule holds
            // copies of intervals, so a held name need not have a free row.
            if (FreeIntervalExists(tables_.intervals, name))
                free_->SetSelIndex(free_->AddString(QString::fromStdString(name)));
        }
    }
    EnableButtons();
}

// ---- the other buttons ----

std::string TimeScheduleEdit::NameText() const {
    return nameEdit_->text().left(kScheduleNameLength).toStdString();
}

void TimeScheduleEdit::CmDisplay() {
    // The chart keeps a reference to this string, so it needs a variable that outlives the chart;
    // passing NameText() directly would leave the reference dangling.
    const std::string name = NameText();
    TimeScheduleDisplayDialog chart(this, name, heldSet_, tables_.intervals);
    chart.execute();
}

void TimeScheduleEdit::CmNewInterval() {
    // The buffer is a member reused from one new interval to the next, so it is cleared to keep
    // the previous values out of the editor.
    intervalBuffer_.Clear();
    TimeIntervalEdit editor(this, ModeNew, tables_.intervals, tables_.holidays, intervalBuffer_);
    if (editor.execute() != ui::IdOk)
        return;
    free_->SetSelIndex(free_->AddString(QString::fromStdString(intervalBuffer_.name)));
    EnableButtons();
}

void TimeScheduleEdit::CmDeleteInterval() {
    held_->SetSelIndex(-1);
    if (ProgramMessages().MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kQuestionGroup) == ui::AnswerYes) {
        const int entry = free_->GetSelIndex();
        const std::string name = selectedText(free_);
        if (IsBuiltInInterval(name)) {
            ProgramMessages().MessageBoxFromResource(this, MessageBuiltInInterval, ui::BoxOk,
                                                     ErrorDialog::kObjectGroup);
        } else if (entry >= 0 && DeleteFreeInterval(tables_.intervals, name)) {
            // The row is deleted first, and the list entry follows if that worked. Unlike
            // RemoveAndSelectNext, this selects the entry above: deleting entry 3 selects entry 2,
            // and deleting entry 0 selects the new first one.
            free_->DeleteString(entry);
            if (free_->GetCount() > 0)
                free_->SetSelIndex(entry > 0 ? entry - 1 : 0);
        }
    }
    held_->SetSelIndex(-1);
    EnableButtons();
}

// The stored name: what the schedule is known by, not what the name edit holds now.
void TimeScheduleEdit::CmWhereUsed() {
    StringPairList pairs;
    if (FindUsers(storedName_, pairs) > 0) {
        TQueryListDialog report(this, &pairs, "Time Schedule : " + storedName_ + "\nis used by these items.",
                                "Where Used");
        report.execute();
        return;
    }
    ui::messageBox(this, "This Time Schedule is not used by any items.", "Time Schedules", ui::BoxOk);
}

// ---- OK ----

bool TimeScheduleEdit::Refuse(int messageId, int group) {
    ProgramMessages().MessageBoxFromResource(this, messageId, ui::BoxOk, group);
    return false;
}

bool TimeScheduleEdit::Validate() {
    const std::string name = NameText();
    if (name.empty())
        return Refuse(MessageNoName, ErrorDialog::kObjectGroup);
    // An unchanged name in edit mode skips the lookup, which would find the schedule's own row and
    // call the name taken. Changing "Day" to "Night" looks up "Night"; pressing OK on "Day" looks
    // up nothing.
    const bool renamed = mode_ == ModeEdit && name != storedName_;
    if (mode_ == ModeNew || renamed) {
        pxTimeScheduleRecord taken;
        taken.SetText("Name", name);
        if (tables_.schedules.Find(taken))
            return Refuse(MessageNameTaken, ErrorDialog::kObjectGroup);
    }
    // ApplyViewMode already locks the name of a used schedule; asking again at OK covers a use
    // that began in between.
    if (renamed && ScheduleIsUsed(storedName_))
        return Refuse(MessageRenameUsed, ErrorDialog::kObjectGroup);
    return true;
}

// A new schedule reaches the I/O server under its own name once its rows are there: asked
// before, with no name, the checker would mark every point that has no schedule.
int TimeScheduleEdit::WriteRecord(int mode) {
    // Both rows start from the loaded one, so fields not set here keep their values, and oldRow
    // still carries the stored name that the replacement starts from.
    pxTimeScheduleRecord oldRow = loaded_, newRow = loaded_;
    newRow.SetText("Name", NameText());
    SetIntervalCount(newRow, held_->GetCount());
    if (mode == ModeNew)
        return StoreNew(newRow) ? 1 : 0;
    return StoreChanged(oldRow, newRow) ? 1 : 0;
}

bool TimeScheduleEdit::StoreNew(pxTimeScheduleRecord &row) {
    std::vector<std::string> added;
    // For a new schedule addedSet_ matches heldSet_, because nothing is held at the start and a
    // move updates both, so these are the intervals to store with it.
    for (const nstring &name : addedSet_)
        added.emplace_back(name.Text());
    if (!InsertNewSchedule(tables_.schedules, tables_.intervals, row, added))
        return false;
    checker_.SendChanges(row.Text("Name"), 0, 0);
    return true;
}

// An existing schedule's set cannot change here; a rename moves its copies with its row, all
// or nothing. The editor base tells the operator of the failed write.
bool TimeScheduleEdit::StoreChanged(pxTimeScheduleRecord &oldRow, pxTimeScheduleRecord &newRow) {
    if (ReplaceSchedule(tables_.schedules, tables_.intervals, oldRow, newRow))
        return true;
    std::fprintf(stderr, "orvessa: time schedule \"%s\" was not saved as \"%s\"; it and its intervals are unchanged\n",
                 oldRow.Text("Name"), newRow.Text("Name"));
    return false;
}

} // namespace orvessa
