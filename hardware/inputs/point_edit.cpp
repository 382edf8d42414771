/*
 * Writes a point's rows, queues the I/O server's commands for it and opens the interlock editor on
 * the saved point. Saves end in WriteRows, which writes the rows as one unit, reports schedules
 * left without a zone and then calls QueueCommands. During the interlock button's save savingNow_
 * holds the commands back; what is still to be told waits in created_, changedOutputs_ and the
 * reference's Modified until a later save or closeWindow. The reference has to move to the written
 * rows before the interlock editor opens, because the editor's path is built from it.
 */
#include "hardware/inputs/point_edit.h"

#include "common/objectpath.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/inputs/interlock_edit.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

constexpr int CreatePointCode = 69;
constexpr int CaptionInput = 620, CaptionOutput = 640;

// Compares the field texts, so "07" and "7" count as different although the number is the same.
bool same(const pxPointRecord &a, const pxPointRecord &b, int field) {
    return std::strcmp(pxText(a, field), pxText(b, field)) == 0;
}

} // namespace

PointEdit::PointEdit(QWidget *parent, int resourceId, int mode, const pxPointRecord &point, InterlockKind kind)
    : EditDialog(parent, resourceId, mode, nullptr, nullptr), reference_(point), kind_(kind) {
    respond(InterlockButtonId, ui::Notify::Clicked, [this] { CmInterlock(); });
}

PointEdit::~PointEdit() = default;

std::string PointEdit::PointPath(const pxPointRecord &point) const {
    return JoinAtFields(point.Text("Network"), point.Text("APM"), point.Text("Name"));
}

// Stops at the first of the four fields that differs: with Address 12 in the reference and 13 now,
// Modified becomes "Y" and the result is 2. A change of another field alone, such as the name,
// gives 0 and leaves Modified as the caller passed it.
int PointEdit::PointChangeKind(pxPointRecord &now) const {
    if (mode_ == ModeNew)
        return 1;
    using P = pxPointRecord;
    for (int field : {P::Index("Address"), P::Index("Shunted"), P::Index("Enabled"), P::Index("Time Schedule")})
        if (!same(now, reference_, field)) {
            now.SetText("Modified", "Y");
            return 2;
        }
    return 0;
}

void PointEdit::QueueCommands(const pxPointRecord &now) {
    TDispatchQueue *queue = ProgramDispatchQueue();
    if (queue && queue->SendAllowed()) {
        // After SaveNow the mode is ModeEdit, so created_ is what still marks a point first
        // written by the interlock button as new.
        if (mode_ == ModeNew || created_)
            queue->Add(JoinAtFields(now.Text("Network"), now.Text("APM")).c_str(), kApmKind, CreatePointCode);
        if (std::strcmp(now.Text("Modified"), "Y") == 0)
            queue->Add(PointPath(now).c_str(), kPointKind, kModifiedCode);
        for (const std::string &output : changedOutputs_)
            queue->Add(output.c_str(), kPointKind, kModifiedCode);
    }
    // Both are reset even when there is no queue or sending is not allowed, so nothing noted for
    // this save is repeated by the next one.
    created_ = false;
    changedOutputs_.clear();
}

bool PointEdit::Refuse(int message) {
    ProgramMessages().MessageBoxFromResource(this, message, ui::BoxOk, ErrorDialog::kObjectGroup);
    return false;
}

bool PointEdit::NameTaken(const std::string &name) const {
    pxPointRecord row;
    row.SetText("Name", name);
    row.SetText("Network", reference_.Text("Network"));
    row.SetText("APM", reference_.Text("APM"));
    return pxPoint().Find(row);
}

bool PointEdit::RenameConfirmed() {
    constexpr int MessageRename = 416;
    // Outside ModeEdit the first test already gives true and no box appears. "No" is the default
    // button, so a rename needs a deliberate Yes.
    if (mode_ != ModeEdit ||
        ProgramMessages().MessageBoxFromResource(this, MessageRename, ui::BoxYesNo | ui::BoxDefaultButton2,
                                                 ErrorDialog::kQuestionGroup) == ui::AnswerYes)
        return true;
    ShowSavedName();
    return false;
}

bool PointEdit::PointAt(int address, const char *type) const {
    using P = pxPointRecord;
    pxConditions where{{P::Index("Network"), reference_.Text("Network")},
                       {P::Index("APM"), reference_.Text("APM")},
                       {P::Index("Address"), std::to_string(address)}};
    // Without a type, an input and an output at the same address both count as holding it.
    if (type)
        where.push_back({P::Index("Type"), type});
    P row;
    return pxPoint().FindWhere(row, where);
}

template <typename Rows> bool PointEdit::WriteRows(int mode, const Rows &old, const Rows &now) {
    std::string failed;
    std::vector<UnzonedSchedule> unzoned;
    if (!SavePointRows(mode, old, now, failed, &unzoned)) {
        std::fprintf(stderr, "orvessa: the %s point \"%s\" was not saved: table \"%s\" refused; nothing was written\n",
                     kind_ == InputInterlocks ? "input" : "output", now.point.Text("Name"), failed.c_str());
        return false;
    }
    // The rows are kept by now, so a schedule without a zone is reported but does not make the
    // save fail.
    for (const UnzonedSchedule &schedule : unzoned)
        ReportScheduleWithoutZone(now.point, schedule);
    if (!savingNow_)
        QueueCommands(now.point);
    return true;
}

// The rows are written by now: the operator must learn that the panel gets no zone for it.
void PointEdit::ReportScheduleWithoutZone(const pxPointRecord &now, const UnzonedSchedule &schedule) {
    const bool input = kind_ == InputInterlocks;
    const std::string text = std::string("The ") + (input ? "shunting" : "active") + " schedule \"" + schedule.name +
                             "\" of the " + (input ? "input" : "output") + " point \"" + now.Text("Name") +
                             "\" is saved without a zone: no zone is free on this APM. The panel does not keep it "
                             "until the point is saved with a zone for it.";
    std::fprintf(stderr, "orvessa: %s\n", text.c_str());
    ui::messageBox(this, text, res::loadString(input ? CaptionInput : CaptionOutput),
                   ui::BoxOk | ui::BoxIconExclamation);
}

bool PointEdit::WritePointRows(int mode, const InputPointRows &old, const InputPointRows &now) {
    return WriteRows(mode, old, now);
}

bool PointEdit::WritePointRows(int mode, const OutputPointRows &old, const OutputPointRows &now) {
    return WriteRows(mode, old, now);
}

bool PointEdit::SaveNow() {
    if (mode_ == ModeView)
        return true;
    // Has to be read before SetMode(ModeEdit) below, which erases the difference between a new
    // point and an edited one.
    const bool wasNew = mode_ == ModeNew;
    savingNow_ = true;
    const bool saved = SaveRecord();
    savingNow_ = false;
    if (!saved)
        return false;
    // Or-ed with the old value: on a second press the mode is already ModeEdit, and a plain
    // assignment would forget that the point was never announced.
    created_ = created_ || wasNew;
    savedEarly_ = true;
    MoveReferenceForward();
    SetMode(ModeEdit);
    if (QWidget *cancel = control(ui::IdCancel))
        cancel->setEnabled(false);
    return true;
}

// A refused save ends here, so the interlock editor never opens on a point that could not be
// written. In view mode SaveNow returns true without writing and the editor opens in that same
// mode.
void PointEdit::CmInterlock() {
    if (!SaveNow())
        return;
    RunInterlockEditor();
}

void PointEdit::RunInterlockEditor() {
    PointInterlockEdit editor(this, "", mode_, PointPath(reference_), kind_);
    if (editor.execute() != ui::IdOk)
        return;
    NoteChangedOutputs(editor.ChangedOutputs());
    // The interlocks are written: this editor's rows stand too.
    if (mode_ != ModeView)
        if (QWidget *cancel = control(ui::IdCancel))
            cancel->setEnabled(false);
}

// Keeps each path once, so opening the interlock editor twice for the same output still gives one
// command for it.
void PointEdit::NoteChangedOutputs(const std::vector<std::string> &paths) {
    for (const std::string &path : paths)
        if (std::find(changedOutputs_.begin(), changedOutputs_.end(), path) == changedOutputs_.end())
            changedOutputs_.push_back(path);
}

void PointEdit::EnableInterlockButton() {
    QWidget *button = control(InterlockButtonId);
    if (!button)
        return;
    pxAPMRecord apm;
    apm.SetText("Name", reference_.Text("APM"));
    apm.SetText("Network", reference_.Text("Network"));
    const bool found = pxAPM().Find(apm);
    const std::string type = found ? apm.Text("Type") : "";
    // The model is compared as a whole text: "4420" turns the button off while "4420p" leaves it
    // on. An APM that is not found turns it off too.
    button->setEnabled(found && type != "4410" && type != "4420" && type != "4420e");
}

// Once the interlock button has written the rows, Cancel and the close box leave them as
// written: the I/O server is told and the opener sees the point as saved.
void PointEdit::closeWindow(int code) {
    // Without an early save nothing is pending, and with OK the base's own closing applies; only
    // the remaining case needs the steps below.
    if (code == ui::IdOk || !savedEarly_) {
        EditDialog::closeWindow(code);
        return;
    }
    if (!canClose())
        return;
    // Edits made after the early save are dropped: the name goes back to the saved one and the
    // commands are built from the reference, not from the controls.
    ShowSavedName();
    QueueCommands(reference_);
    // Calls the Dialog version directly, passing over EditDialog's, and reports OK because the
    // point was in fact written.
    ui::Dialog::closeWindow(ui::IdOk);
}

} // namespace orvessa
