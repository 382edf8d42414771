// Edit4420FamilyAPM: the APM's doors, inputs and outputs, edited and deleted from inside the
// editor. The door and point editors are the ones the Doors, Input Points and Output Points
// commands open; they get the rows and the exchange block prepared here.
#include "hardware/apm/apm_family.h"

#include "common/objectpath.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/apm/apm_point_buffer.h"
#include "hardware/apm/apm_tables.h"
#include "hardware/doors/door_save.h"
#include "hardware/inputs/point_save.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QApplication>

namespace orvessa {

namespace {

constexpr int DestroyPointCode = 70;
constexpr int CaptionDoor = 600, CaptionApm = 580;

// Override cursors stack in Qt, so each one set must be restored once; tying the pair to a scope
// covers the early returns too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

const char *kindWord(int kind) {
    return kind == Edit4420FamilyAPM::DoorKind ? "door" : kind == EditAPMDialog::InputKind ? "input point" : "output point";
}

} // namespace

// Runs one door or point editor from start to end: the APM is saved first, the point's rows and
// exchange are prepared, the editor runs on them, and on OK the name comes back through the buffer
// into the list. The order matters, since each step reads what the one before left in the members.
void Edit4420FamilyAPM::EditPoint(int kind, int action) {
    // A view passes without a write. In the other modes the APM's row has to stand, under its
    // current name, before a point can refer to it, so a refused save ends here.
    if (!SaveFirst(Editable() ? ModeEdit : ModeView))
        return;
    ui::ListBox *list = PointList(kind);
    std::string name;
    if (action != NewPoint) {
        // Without a selection nothing opens, though the save above has been made by then.
        if (list->GetSelIndex() < 0)
            return;
        name = list->GetSelString().toStdString();
    }
    PreparePointBuffer(name, kind);
    pointEditor_ = CreatePointEditor(kind, action);
    const int result = pointEditor_->execute();
    pointEditor_.reset();
    if (result == ui::IdOk && action != ViewPoint) {
        TransferNameToBuffer(kind);
        if (action == NewPoint)
            pointsChanged_ = true;
        AfterPointEdit(*list, kind, action);
    }
    // Done after a cancel as well, and for inputs only: the egress and tamper controls are brought
    // up to date whatever the editor returned.
    if (kind == InputKind) {
        UpdateEgressControls();
        UpdateTamperCheck();
    }
}

// The rows of the named point of this APM into the row buffers, and its exchange block; a
// point not found is a new one, with the rows' start values.
void Edit4420FamilyAPM::PreparePointBuffer(const std::string &name, int kind) {
    // Read from the reference row, not the controls; SaveFirst has already copied a newly typed
    // name into it.
    const std::string network = pxText(*referenceModel_, apmfield::Network);
    const std::string apm = pxText(*referenceModel_, apmfield::Name);
    pointRow_ = pxPointRecord();
    pxConditions where = PointsOfThisApm();
    where.push_back({pxPointRecord::Index("Name"), name});
    // An empty name means a new point and skips the lookup. A name without a row lands in the same
    // branch.
    const bool found = !name.empty() && tables_.points.FindWhere(pointRow_, where);
    const auto keyed = [&](pxRecord &row) {
        pxSetText(row, 0, name);
        pxSetText(row, 1, network);
        pxSetText(row, 2, apm);
    };
    // Starts the point row over, so nothing of a failed lookup stays in it. Name is not set here.
    const auto newPoint = [&](const char *type) {
        pointRow_ = pxPointRecord();
        pointRow_.SetText("Network", network);
        pointRow_.SetText("APM", apm);
        pointRow_.SetText("Type", type);
        pointRow_.SetText("Current State", "0");
        pointRow_.SetText("Reserved", "N");
        pointRow_.SetText("Initialized", "N");
        pointRow_.SetText("Modified", "N");
        pointRow_.SetText("Shunted", "N");
        pointRow_.SetText("Enabled", "Y");
    };
    if (kind == DoorKind) {
        doorRow_ = pxAccessPointRecord();
        if (!found) {
            newPoint("Access");
            doorRow_.SetText("Network", network);
            doorRow_.SetText("APM", apm);
            doorRow_.SetText("Locked", "N");
            pointBuffer_.assign(pointbuffer::kDoorSize, 0);
            pointbuffer::PutText(pointBuffer_, pointbuffer::DoorNetwork, 31, network);
            pointbuffer::PutText(pointBuffer_, pointbuffer::DoorApm, 31, apm);
        } else {
            keyed(doorRow_);
            // A point row without its door row gives an all-zero block, so the exchange has empty
            // texts and clear flags.
            pointBuffer_ = tables_.doors.Find(doorRow_) ? pointbuffer::DoorBlock(pointRow_, doorRow_)
                                                        : std::vector<char>(pointbuffer::kDoorSize, 0);
        }
    } else {
        const bool input = kind == InputKind;
        pxRecord &detail = input ? static_cast<pxRecord &>(inputRow_) : static_cast<pxRecord &>(outputRow_);
        if (input)
            inputRow_ = pxInputPointRecord();
        else
            outputRow_ = pxOutputPointRecord();
        pointBuffer_.assign(pointbuffer::kPointSize, 0);
        if (!found) {
            newPoint(input ? "Input" : "Output");
            pxSetText(detail, 1, network);
            pxSetText(detail, 2, apm);
            // An input starts with an open label only and its closed slot stays empty; an output
            // starts with both.
            if (input) {
                inputRow_.SetText("Open Name", "Open");
            } else {
                outputRow_.SetText("Open Name", "Open");
                outputRow_.SetText("Closed Name", "Closed");
                pointbuffer::PutText(pointBuffer_, pointbuffer::ClosedLabel, 31, "Closed");
            }
            pointbuffer::PutText(pointBuffer_, pointbuffer::PointApm, 31, apm);
            pointbuffer::PutText(pointBuffer_, pointbuffer::PointNetwork, 31, network);
            pointbuffer::PutText(pointBuffer_, pointbuffer::OpenLabel, 31, "Open");
        } else {
            keyed(detail);
            if (input && tables_.inputs.Find(inputRow_))
                pointBuffer_ = pointbuffer::PointBlock(pointRow_, inputRow_);
            else if (!input && tables_.outputs.Find(outputRow_))
                pointBuffer_ = pointbuffer::PointBlock(pointRow_, outputRow_);
        }
    }
    // Last, because the editor is handed the exchange and not the buffer.
    BufferToTransfer(kind);
}

void Edit4420FamilyAPM::BufferToTransfer(int kind) {
    if (kind == DoorKind)
        doorTransfer_ = pointbuffer::DoorTransferOf(pointBuffer_);
    else if (kind == InputKind)
        inputTransfer_ = pointbuffer::PointTransferOf<InputTransfer>(pointBuffer_);
    else
        outputTransfer_ = pointbuffer::PointTransferOf<OutputTransfer>(pointBuffer_);
}

// Rebuilds the whole block from the exchange, not the name alone. GetPointNames reads the new name
// out of it, so this has to run before AfterPointEdit.
void Edit4420FamilyAPM::TransferNameToBuffer(int kind) {
    if (kind == DoorKind)
        pointBuffer_ = pointbuffer::DoorBlock(doorTransfer_);
    else if (kind == InputKind)
        pointBuffer_ = pointbuffer::PointBlockOf(inputTransfer_);
    else
        pointBuffer_ = pointbuffer::PointBlockOf(outputTransfer_);
}

// The kind can be ignored because the name sits at offset 0 in a 31-byte slot in both the door and
// the point layout. The old name comes from the point row, the new one from the block.
void Edit4420FamilyAPM::GetPointNames(std::string &oldName, std::string &newName, int) const {
    oldName = pointRow_.Text("Name");
    newName = pointbuffer::Text(pointBuffer_, 0, 31);
}

std::unique_ptr<EditDialog> Edit4420FamilyAPM::CreatePointEditor(int kind, int action) {
    if (kind == DoorKind)
        return std::make_unique<AccessPointEdit>(this, action, doorTransfer_, pointRow_, doorRow_);
    if (kind == InputKind)
        return std::make_unique<InputPointEdit>(this, action, inputTransfer_, pointRow_, inputRow_);
    return std::make_unique<OutputPointEdit>(this, action, outputTransfer_, pointRow_, outputRow_);
}

void Edit4420FamilyAPM::AfterPointEdit(ui::ListBox &list, int kind, int action) {
    std::string oldName, newName;
    GetPointNames(oldName, newName, kind);
    const QString now = QString::fromStdString(newName);
    if (action == NewPoint) {
        list.AddString(now);
    } else if (action == EditExisting && oldName != newName) {
        // A rename is a removal and an addition: Door A renamed to Door B loses the selected line
        // A and gains B. An edit that kept its name leaves the list alone.
        if (list.GetSelIndex() >= 0)
            list.DeleteString(list.GetSelIndex());
        list.AddString(now);
    }
    list.SetSelString(now);
    RefreshPointCounts();
    list.viewport()->update();
}

// ---- deleting ----

void Edit4420FamilyAPM::DeletePoint(int kind) {
    // Rows first, then the screen, then the queue: the list line, the counts and the server's
    // entries are touched only once the tables have accepted the delete.
    ui::ListBox *list = PointList(kind);
    const int entry = list->GetSelIndex();
    if (entry < 0)
        return;
    ErrorDialog &messages = ProgramMessages();
    if (messages.MessageBoxFromResource(this, kMessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                        ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    const std::string network = pxText(*referenceModel_, apmfield::Network);
    const std::string apm = pxText(*referenceModel_, apmfield::Name);
    const std::string name = list->GetSelString().toStdString();
    // Stays empty on success; otherwise it holds the table named in the message below.
    std::string failed;
    std::vector<std::string> outputs;
    {
        WaitCursor wait;
        if (kind == DoorKind) {
            const DoorDeleteResult result = DeleteDoor(network, apm, name, failed);
            if (result == DoorDeleteResult::inAccessGroups) {
                messages.MessageBoxFromResource(this, kMessageDoorInGroups, ui::BoxOk, ErrorDialog::kObjectGroup);
                return;
            }
            // A failure that names no table still needs a text, because an empty one would read as
            // success.
            if (result == DoorDeleteResult::failed)
                failed = failed.empty() ? "point" : failed;
        } else {
            const orvessa::PointKind which = kind == InputKind ? orvessa::PointKind::input : orvessa::PointKind::output;
            // Collected while the point's rows still stand; they are queued at the end, after the
            // delete.
            outputs = InterlockedOutputs(which, network, apm, name);
            bool detailFound = false;
            if (orvessa::DeletePoint(which, network, apm, name, detailFound, failed) != PointDeleteResult::failed)
                failed.clear();
            else if (failed.empty())
                failed = "point";
        }
    }
    if (!failed.empty()) {
        // Nothing went: say so rather than take the line away.
        ui::messageBox(this,
                       std::string("The ") + kindWord(kind) + " could not be deleted: table \"" + failed +
                           "\" refused the change.",
                       res::loadString(kind == DoorKind ? CaptionDoor : CaptionApm), ui::BoxOk | ui::BoxIconStop);
        return;
    }
    pointsChanged_ = true;
    if (kind == InputKind) {
        UpdateEgressControls();
        UpdateTamperCheck();
    }
    list->DeleteString(entry);
    // The line above takes the selection: deleting entry 3 selects 2, deleting entry 0 selects the
    // new 0, and an emptied list selects nothing.
    if (list->GetCount() > 0)
        list->SetSelIndex(entry > 0 ? entry - 1 : 0);
    RefreshPointCounts();
    // The delete is already in the tables, so Cancel could no longer undo it.
    Enable(ui::IdCancel, false);
    TDispatchQueue *queue = ProgramDispatchQueue();
    // With no queue, or with sending not allowed, the rows are gone all the same and nothing is
    // queued.
    if (queue && queue->SendAllowed()) {
        queue->Add(JoinAtFields(network, apm).c_str(), kApmKind, DestroyPointCode);
        // The outputs it was interlocked with are sent without it.
        for (const std::string &output : outputs)
            queue->Add(output.c_str(), kPointKind, kModifiedCode);
    }
}

} // namespace orvessa
