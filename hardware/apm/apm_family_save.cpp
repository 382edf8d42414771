// Edit4420FamilyAPM: the name checks, the rows a save writes, the save first that a door or
// point editor needs, and the rename that carries the APM's rows to its new name.
#include "hardware/apm/apm_family.h"

#include "custlib/filtered_edits.h"
#include "dbshell/dialogs/dialog_work.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/message_pump.h"
#include "dbshell/dialogs/msg_dialog.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_rename.h"
#include "hardware/apm/apm_tables.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>

namespace orvessa {

namespace {

constexpr int CreateApmCode = 73, NetworkKind = 1;
constexpr int CaptionApm = 580;
constexpr std::size_t NameSize = 30, SiteCodesSize = 20;

std::string yesNo(bool on) { return on ? "Y" : "N"; }

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Checks run in order and the first that fails ends them: a name must be there, be free on the
// network, be confirmed twice if it replaces another, and the panel must have a reader address.
bool Edit4420FamilyAPM::Validate() {
    ErrorDialog &messages = ProgramMessages();
    // Cut as ControlsToRecord cuts it, so the name checked is the name stored.
    const std::string name = Text(NameId).substr(0, NameSize);
    const std::string oldName = pxText(*referenceModel_, apmfield::Name);
    if (name.empty()) {
        messages.MessageBoxFromResource(this, kMessageNoName, ui::BoxOk, ErrorDialog::kObjectGroup);
        return false;
    }
    const bool renamed = mode_ == ModeEdit && name != oldName;
    pxAPMRecord other;
    // An unchanged name is not looked up in edit mode, since the search would find this APM's own
    // row.
    if ((mode_ == ModeNew || renamed) &&
        tables_.apms.FindWhere(other, {{pxAPMRecord::Index("Network"), referenceApm_.Text("Network")},
                                       {pxAPMRecord::Index("Name"), name}})) {
        messages.MessageBoxFromResource(this, kMessageNameUsed, ui::BoxOk, ErrorDialog::kObjectGroup);
        return false;
    }
    // Both questions need a Yes, with the second button as the default. Any other answer puts the
    // old name back in the edit.
    if (renamed)
        for (int question : {kMessageRename, kMessageAreYouSure})
            if (messages.MessageBoxFromResource(this, question, ui::BoxYesNo | ui::BoxDefaultButton2,
                                                ErrorDialog::kQuestionGroup) != ui::AnswerYes) {
                nameEdit_->setText(QString::fromStdString(oldName));
                return false;
            }
    // A panel without a reader address could never be reached.
    if (address_->GetSelIndex() < 0 || Text(AddressId).empty()) {
        ui::messageBox(this, "No reader address is free on this network.", res::loadString(CaptionApm),
                       ui::BoxOk | ui::BoxIconExclamation);
        return false;
    }
    return true;
}

// Puts the controls, and the occupancy and card format held in members, into both rows. The APM
// row has to be a pxAPMRecord, as the cast is unchecked. Texts are cut to length here, for example
// the address to 3 characters and the site codes to 20.
int Edit4420FamilyAPM::ControlsToRecord(pxRecord *modelRow, pxRecord *apmRow) {
    auto &apm = static_cast<pxAPMRecord &>(*apmRow);
    pxRecord &model = *modelRow;
    const std::string name = Text(NameId).substr(0, NameSize);
    apm.SetText("Name", name);
    apm.SetText("Address", Text(AddressId).substr(0, 3));
    apm.SetText("Anti Passback", yesNo(Checked(AntiPassbackId)));
    // The control says disabled and the field says enabled, hence the reversal.
    apm.SetText("Enabled", yesNo(!Checked(DisabledId)));
    pxSetText(model, apmfield::Name, name);
    pxSetText(model, apmfield::Egress, yesNo(Checked(EgressId)));
    pxSetText(model, apmfield::ExitKeypad, yesNo(Checked(ExitKeypadId)));
    pxSetText(model, apmfield::EventBufferSize, Text(BufferedId).substr(0, 4));
    pxSetText(model, apmfield::DuplicateTimeout, Text(TimeoutId).substr(0, 2));
    pxSetText(model, apmfield::SiteCodes, Text(SiteCodesId).substr(0, SiteCodesSize));
    pxSetText(model, apmfield::EgressMessage, yesNo(Checked(EgressMessageId)));
    pxSetText(model, apmfield::MaxOccupancy, std::to_string(occupancy_.maximum));
    pxSetText(model, apmfield::CurrentOccupancy, std::to_string(occupancy_.starting));
    pxSetText(model, apmfield::DisableEntryHead, yesNo(occupancy_.disableEntry));
    pxSetText(model, apmfield::MaxOccupancyOutput, std::to_string(occupancy_.outputRelay));
    // Written as an empty text for a format that is not mag stripe, which clears a name stored
    // earlier.
    pxSetText(model, apmfield::CardFormat, cardFormat_.magStripe ? cardFormat_.magStripeFormat : std::string());
    return 0;
}

bool Edit4420FamilyAPM::HasChanged(const pxRecord &model, const pxAPMRecord &apm) {
    // A new APM saved first is measured against what that save wrote.
    if (openedAsNew_)
        return EditAPMDialog::HasChanged(model, apm);
    using R = pxAPMRecord;
    // Only these five fields of the APM row count, while the model row is compared whole.
    for (int field : {R::Index("Name"), R::Index("Address"), R::Index("Card Capacity"), R::Index("Anti Passback"),
                      R::Index("Enabled")})
        if (std::string(pxText(apm, field)) != pxText(openedApm_, field))
            return true;
    return !model.IsEqual(*openedModel_);
}

// Old and new rows both start as copies of the reference rows, so fields without a control keep
// their values and only the new pair takes the controls. Nothing is queued, renamed or changed at
// the tamper point unless WriteRows succeeds.
int Edit4420FamilyAPM::WriteRecord(int mode) {
    pxAPMRecord oldApm = referenceApm_, newApm = referenceApm_;
    auto oldModel = CopyModelRow(model_, *referenceModel_);
    auto newModel = CopyModelRow(model_, *referenceModel_);
    ControlsToRecord(newModel.get(), &newApm);
    if (!WriteRows(oldApm, newApm, *oldModel, *newModel))
        return 0;
    // The I/O server must learn of the panel: the queue keeps or drops it by the policy.
    if (mode == ModeNew)
        if (TDispatchQueue *queue = ProgramDispatchQueue())
            queue->Add(pxText(*newModel, apmfield::Network), NetworkKind, CreateApmCode);
    AfterRowsReplaced(*oldModel, *newModel);
    SetTamperPoint(newApm, Checked(TamperId));
    // SaveFirst clears the flag, which puts the state update and the commands off until the final
    // save.
    if (askReinit_ && mode == ModeEdit) {
        UpdateApmState(*newModel, newApm);
        QueueCommands(newApm);
    }
    return 1;
}

// An editor that overrides this and still wants the dependent rows to follow a rename has to call
// RenameApm itself.
void Edit4420FamilyAPM::AfterRowsReplaced(const pxRecord &oldModel, const pxRecord &newModel) {
    RenameApm(oldModel, newModel);
}

// A new APM saved here has createapm queued: committed now, the queue's timer sends it while
// the door or point editor runs, so the server knows the APM before the update of the final OK.
int Edit4420FamilyAPM::SaveFirst(int mode) {
    if (mode == ModeView)
        return 1;
    const bool wasNew = mode_ == ModeNew;
    // Off for this save only, and set again before the result is tested, so a failed save does not
    // leave it off.
    askReinit_ = false;
    const bool saved = SaveRecord();
    askReinit_ = true;
    if (!saved)
        return 0;
    // The saved values become the reference. After a rename from A to B the next Validate compares
    // with B, so the rename is neither asked about nor carried out again.
    ControlsToRecord(referenceModel_.get(), &referenceApm_);
    // The next save is held to the model row as this one wrote it.
    modelTable_.Find(*referenceModel_);
    transferBuffer().transfer(ui::TransferDirection::OutOfControls, [this](int id) { return control(id); });
    // From here the APM exists: left in new mode, the next Validate would find its own row and
    // call the name used.
    SetMode(ModeEdit);
    Enable(ui::IdCancel, false);
    if (wasNew)
        if (TDispatchQueue *queue = ProgramDispatchQueue())
            queue->Commit();
    return 1;
}

void Edit4420FamilyAPM::cleanupWindow() {
    // Only a close by OK hands these two values over, and before the base cleans up.
    if (closeCode() == ui::IdOk) {
        data_.SetFlag(APMData::EgressMessage, egressMessage_);
        data_.SetSiteCodes(siteCodes_);
    }
    EditAPMDialog::cleanupWindow();
}

// ---- the rename ----

// Under the notice, with the editor marked working: a log-off's close waits for the end.
void Edit4420FamilyAPM::RenameApm(const pxRecord &oldModel, const pxRecord &newModel) {
    const std::string from = pxText(oldModel, apmfield::Name), to = pxText(newModel, apmfield::Name);
    // A new APM has no rows under an old name, so only a changed name in edit mode goes on.
    if (mode_ != ModeEdit || from == to)
        return;
    WaitCursor wait;
    DialogWork work(this);
    TMsgDialog notice(this, "Renaming APM...", "Updating Data...", TMsgDialog::NoticeType);
    notice.create();
    // The callback pumps waiting messages so the notice can paint while the tables are worked
    // through. An empty result means that no table refused.
    const std::vector<std::string> left =
        RenameApmInTables(pxText(oldModel, apmfield::Network), from, to, [] { PumpWaitingMessages(); });
    notice.EndWork();
    if (!left.empty())
        ReportRenameFailures(left, from);
}

void Edit4420FamilyAPM::ReportRenameFailures(const std::vector<std::string> &tables, const std::string &oldName) {
    std::string names;
    for (const std::string &table : tables)
        names += (names.empty() ? "\"" : ", \"") + table + "\"";
    const std::string text = "The APM could not be renamed in table" + std::string(tables.size() > 1 ? "s " : " ") +
                             names + ": the rows of every table still name \"" + oldName + "\".";
    std::fprintf(stderr, "orvessa: %s\n", text.c_str());
    ui::messageBox(this, text, res::loadString(CaptionApm), ui::BoxOk | ui::BoxIconStop);
}

} // namespace orvessa
