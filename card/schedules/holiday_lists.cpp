// ListHolidayDialog: the buttons, and the commands that change the lists (delete, move,
// mirror). Each change is written in place first; the boxes follow only what was written, and
// a write that did not happen shows the table as it is.
#include "card/schedules/holiday_dialog.h"

#include "dbshell/dialogs/error_dialog.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QPushButton>
#include <cstdio>

namespace orvessa {

namespace {

constexpr int MessageDelete = 401, CaptionHoliday = 840;

// Only 1 is tested, so a value other than 1 or 2 would count as list 2 here and come back as 1.
int otherList(int list) { return list == 1 ? 2 : 1; }

void enable(QWidget *w, bool on) {
    if (w)
        w->setEnabled(on);
}

} // namespace

// Collects what the button rules depend on into one plain value. The two cross checks look up each
// box's selected name in the opposite box, by exact text, because a holiday that is already there
// can be neither moved nor mirrored into it.
HolidayListState ListHolidayDialog::ListState() const {
    HolidayListState state;
    state.count1 = list1_->GetCount();
    state.count2 = list2_->GetCount();
    state.selection1InList2 = list2_->FindExactString(list1_->GetSelString()) >= 0;
    state.selection2InList1 = list1_->FindExactString(list2_->GetSelString()) >= 0;
    state.right = OperatorHasRight();
    return state;
}

// Must run after each change to the boxes or their selection, since the state is computed afresh
// and not tracked. HolidayButtonStates decides; this method only applies the answer. The result is
// the number of entries in both boxes, so a mirrored holiday counts twice.
int ListHolidayDialog::EnableButtons() {
    const HolidayListState state = ListState();
    hasRight_ = state.right;
    const HolidayButtons on = HolidayButtonStates(state);
    const std::pair<int, bool> buttons[] = {
        {New1Id, on.new1},       {Edit1Id, on.edit1},         {Delete1Id, on.delete1},     {New2Id, on.new2},
        {Edit2Id, on.edit2},     {Delete2Id, on.delete2},     {MoveTo2Id, on.moveTo2},     {MirrorTo2Id, on.mirrorTo2},
        {MoveTo1Id, on.moveTo1}, {MirrorTo1Id, on.mirrorTo1},
    };
    for (const auto &[id, enabled] : buttons)
        enable(control(id), enabled);
    return state.count1 + state.count2;
}

void ListHolidayDialog::CmDelete() { DeleteFromList(currentList_); }

// A name the box does not hold leaves the box and its selection alone.
void ListHolidayDialog::RemoveEntry(int k, const std::string &name) {
    TpxBox<ui::ListBox, StringList> *box = Box(k);
    const int entry = box->FindExactString(QString::fromUtf8(name.c_str()));
    if (entry < 0)
        return;
    // The selection goes to the entry above the removed one: taking out entry 3 selects 2, while
    // taking out entry 0 selects the new entry 0. An emptied box gets no selection.
    box->DeleteString(entry);
    if (box->GetCount() > 0)
        box->SetSelIndex(entry > 0 ? entry - 1 : 0);
}

void ListHolidayDialog::AddAndSelect(int list, const std::string &name) {
    TpxBox<ui::ListBox, StringList> *box = Box(list);
    // The index comes from AddString itself, so the new entry is selected wherever the box puts
    // it.
    box->SetSelIndex(box->AddString(QString::fromUtf8(name.c_str())));
}

// The boxes are filled again from the table, so they show what it holds, and the operator
// learns why nothing changed.
void ListHolidayDialog::WriteRefused(HolidayWrite outcome) {
    // Taken before FillBoxes, whose table reads could replace the refused write's code with their
    // own.
    const int error = TakeLastDbError();
    FillBoxes();
    EnableButtons();
    if (outcome == HolidayWrite::missing) {
        ShowMissingRecord(holidays_.FullPath());
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Database error #: %d has occurred", error);
    std::fprintf(stderr, "orvessa: Holiday: %s\n", text);
    ui::messageBox(this, text, res::loadString(CaptionHoliday), ui::BoxOk | ui::BoxIconStop);
}

// The list worked on is remembered even when the operator then answers No. Whether the whole row
// goes or just this list's flag is settled in RemoveHolidayFromList.
void ListHolidayDialog::DeleteFromList(int k) {
    currentList_ = k;
    if (ProgramMessages().MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    changed_ = true;
    const std::string name = Selected(k);
    if (name.empty())
        return;
    // Drops a code left by earlier work, so that WriteRefused reports this write's error.
    TakeLastDbError();
    const HolidayWrite outcome = RemoveHolidayFromList(holidays_, name, k);
    if (outcome != HolidayWrite::done) {
        WriteRefused(outcome);
        return;
    }
    RemoveEntry(k, name);
    EnableButtons();
}

void ListHolidayDialog::MoveFromList(int k) {
    const int j = otherList(k);
    const std::string name = Selected(k);
    // Checked again here although the buttons follow the same rule; a name already in the target
    // box would otherwise be entered there twice.
    if (name.empty() || Box(j)->FindExactString(QString::fromUtf8(name.c_str())) >= 0)
        return;
    TakeLastDbError();
    const HolidayWrite outcome = MoveHoliday(holidays_, name, k);
    if (outcome != HolidayWrite::done) {
        WriteRefused(outcome);
        return;
    }
    RemoveEntry(k, name);
    AddAndSelect(j, name);
    EnableButtons();
}

void ListHolidayDialog::MirrorFromList(int k) {
    const int j = otherList(k);
    const std::string name = Selected(k);
    if (name.empty() || Box(j)->FindExactString(QString::fromUtf8(name.c_str())) >= 0)
        return;
    TakeLastDbError();
    const HolidayWrite outcome = MirrorHoliday(holidays_, name, k);
    if (outcome != HolidayWrite::done) {
        WriteRefused(outcome);
        return;
    }
    // The source box needs no change, because the holiday stays in it; the selection in the target
    // box moves to the new entry.
    AddAndSelect(j, name);
    EnableButtons();
}

} // namespace orvessa
