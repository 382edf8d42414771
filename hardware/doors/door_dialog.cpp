/*
 * Lists the doors of the chosen APM and carries a door between its table rows and the editor.
 * PrepareEdit loads the two rows and translates them into a DoorTransfer, CreateEditor passes
 * these on and so has to follow it, and GetListTexts afterwards pairs the line as it was with the
 * line as now stored. Deleting goes through DeleteDoor, and the list line is removed only once the
 * tables no longer hold the door. The same two steps, EnableButtons and SelectionChanged, bring
 * the buttons and the reader label up to date.
 */
#include "hardware/doors/door_dialog.h"

#include "common/nstring.h"
#include "common/objectpath.h"
#include "common/strlist.h"
#include "custlib/drawable_button.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/doors/door_resources.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

constexpr int BitmapDoors = 1873, TitleDoors = 106;
constexpr int MessageDelete = 401, MessageInAccessGroups = 605, CaptionDoor = 600;
constexpr int DestroyPointCode = 70;

} // namespace

// The base receives pointers and references into tables, and tables_ is a reference too, so the
// caller's DoorTables has to outlive the dialog.
AccessPointDialog::AccessPointDialog(QWidget *parent, DoorTables &tables)
    : ApmPointList(parent, (RegisterDoorResources(), kDoorListDialog), &tables.doors, &tables.points, tables.networks,
                   tables.apms),
      tables_(tables) {
    rightMask_ = Right;
    helpContext_ = HelpContext;
    bitmapId_ = BitmapDoors;
    titleId_ = TitleDoors;
}

void AccessPointDialog::SetupColumns() { SetupPointColumns("Reader"); }

int AccessPointDialog::SetupList() { return SetupPointList(true); }

// ---- the list ----

std::string AccessPointDialog::ReaderAddress(const pxPointRecord &point) {
    pxAPMRecord apm;
    apm.SetText("Name", point.Text("APM"));
    apm.SetText("Network", point.Text("Network"));
    if (!pxAPM().Find(apm))
        return {};
    // Point address "20" means door 1 and every other value door 2. With an APM address of 5, the
    // two doors read 5 and 6.
    return ReaderAddressText(apm.Text("Address"), std::strcmp(point.Text("Address"), "20") == 0 ? 1 : 2);
}

// Tabs separate the columns, and the name has to stay third to match NameColumn, which counts from
// 0. GetListTexts builds its texts here as well, so they have the same form as the lines in the
// list.
std::string AccessPointDialog::LineOf(const pxPointRecord &point) const {
    return std::string(point.Text("Network")) + "\t" + point.Text("APM") + "\t" + point.Text("Name") + "\t" +
           ReaderAddress(point);
}

void AccessPointDialog::FillList() {
    list_->ClearList();
    if (apmList_->GetCount() > 0) {
        using P = pxPointRecord;
        const pxConditions where{{P::Index("Network"), Network()}, {P::Index("APM"), Apm()}, {P::Index("Type"), "Access"}};
        P row;
        // LineOf looks up the APM through a table object of its own, so the select running on
        // tables_.points is not disturbed.
        for (bool found = tables_.points.SelectWhere(row, where); found; found = tables_.points.SelectNext(row, where))
            list_->AddString(QString::fromStdString(LineOf(row)));
        tables_.points.SelectEnd();
    }
    list_->SetSelIndex(0);
    list_->AutoSizeColumns(-1);
}

int AccessPointDialog::SelectionChanged() {
    auto *reader = control<QLabel>(ReaderTextId);
    if (!reader)
        return 0;
    // Clearing first leaves the label blank when no door is selected or its point row is not
    // found.
    reader->clear();
    GetSelectedName();
    pxPointRecord point;
    point.SetText("Name", key_);
    point.SetText("Network", Network());
    point.SetText("APM", Apm());
    if (key_[0] != '\0' && tables_.points.Find(point))
        reader->setText(QString::fromStdString(ReaderAddress(point)));
    return 0;
}

bool AccessPointDialog::IsElevator() const {
    pxAPMRecord apm;
    apm.SetText("Name", Apm());
    apm.SetText("Network", Network());
    if (!tables_.apms.Find(apm) || std::strcmp(apm.Text("Type"), "4420k") != 0)
        return false;
    pxAPM4420kRecord model;
    model.SetText("Name", Apm());
    model.SetText("Network", Network());
    // An APM counts as an elevator only with a nonzero floor number: "12" qualifies, while "0" and
    // an empty field do not.
    return tables_.elevators.Find(model) && model.Text("Floors")[0] != '\0' && std::atoi(model.Text("Floors")) != 0;
}

int AccessPointDialog::EnableButtons() {
    const int count = list_->GetCount();
    // Both members are set before the elevator branch returns, so they are current in that case
    // too.
    hasRight_ = OperatorHasRight();
    rowCount_ = count;
    if (IsElevator()) {
        for (QWidget *button : {static_cast<QWidget *>(newButton_), static_cast<QWidget *>(editButton_),
                                static_cast<QWidget *>(deleteButton_)})
            button->setEnabled(false);
        return count;
    }
    const ApmDoorFacts apm = ReadApmDoorFacts(Network(), Apm());
    const TakenDoors taken = DoorsTakenBy(ApmPointAddresses(Network(), Apm()), apm);
    newButton_->setEnabled(HasFreeDoor(taken, apm.doorCount) && hasRight_);
    // Edit and Delete need one or two listed doors. Delete and New also need the operator's right,
    // while Edit stays available without it.
    const bool some = count > 0 && count <= 2;
    editButton_->setEnabled(some);
    deleteButton_->setEnabled(some && hasRight_);
    return count;
}

// ---- editing ----

bool AccessPointDialog::PrepareEdit(const char *name, int mode) {
    transfer_ = DoorTransfer();
    point_ = pxPointRecord();
    door_ = pxAccessPointRecord();
    // Fields 0, 1 and 2 are name, network and APM in both rows, which lets one loop set both keys.
    for (pxRecord *row : std::initializer_list<pxRecord *>{&point_, &door_}) {
        pxSetText(*row, 0, name);
        pxSetText(*row, 1, Network());
        pxSetText(*row, 2, Apm());
    }
    // A missing point is an error for edit and view. In ModeNew it is the normal case, and the
    // rows get their starting values here.
    if (!tables_.points.Find(point_)) {
        if (mode != EditDialog::ModeNew) {
            ShowMissingRecord(tables_.points.FullPath());
            return false;
        }
        // The row is started afresh so that the name used for the lookup does not remain in the
        // new door.
        point_ = pxPointRecord();
        point_.SetText("Network", Network());
        point_.SetText("APM", Apm());
        point_.SetText("Type", "Access");
        point_.SetText("Current State", "0");
        point_.SetText("Shunted", "N");
        point_.SetText("Enabled", "Y");
        point_.SetText("Reserved", "N");
        point_.SetText("Initialized", "N");
        point_.SetText("Modified", "N");
        door_ = pxAccessPointRecord();
        door_.SetText("Network", Network());
        door_.SetText("APM", Apm());
        door_.SetText("Locked", "N");
        transfer_.network = Network();
        transfer_.apm = Apm();
        return true;
    }
    if (!tables_.doors.Find(door_)) {
        ShowMissingRecord(tables_.doors.FullPath());
        return false;
    }
    transfer_.name = door_.Text("Name");
    transfer_.network = door_.Text("Network");
    transfer_.apm = door_.Text("APM");
    // Turns a stored point number into the one shown in the form by taking off its base. Strike
    // 301 becomes 1 and 368 becomes 68; contact 105 becomes 5. A value outside the range, such as
    // 0 or the base itself, is shown unchanged.
    const auto number = [](const char *text, int base, int last) {
        const int value = std::atoi(text);
        return std::to_string(value > base && value <= last ? value - base : value);
    };
    transfer_.strike = number(door_.Text("Strike Point"), 300, 368);
    transfer_.contact = number(door_.Text("Switch Point"), 100, 199);
    transfer_.exit = number(door_.Text("Egress Point"), 100, 199);
    transfer_.strikeTime = door_.Text("Strike Time");
    transfer_.ajarTime = door_.Text("Ajar Time");
    transfer_.deniedAccess = door_.Text("Denied Access")[0] == 'Y';
    transfer_.readerLocked = std::strcmp(door_.Text("Locked"), "Y") == 0;
    transfer_.shunted = std::strcmp(point_.Text("Shunted"), "Y") == 0;
    // Only an exact "N" disables the door; an empty field leaves it enabled.
    transfer_.disabled = std::strcmp(point_.Text("Enabled"), "N") == 0;
    return true;
}

void AccessPointDialog::CreateEditor(const char *, int mode) {
    // transfer_ goes in by reference and the editor binds its controls to it, which is how
    // GetListTexts finds the edited name there. The two rows are taken as const and keep the
    // values read by PrepareEdit.
    editor_ = std::make_unique<AccessPointEdit>(this, mode, transfer_, point_, door_);
}

void AccessPointDialog::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, LineOf(point_).c_str());
    // The row is read again under the edited name because point_ still holds the old values. If it
    // is not found, the bare name stands in for the full line.
    pxPointRecord now;
    now.SetText("Name", transfer_.name);
    now.SetText("Network", Network());
    now.SetText("APM", Apm());
    CopyText(newText, ListTextSize, tables_.points.Find(now) ? LineOf(now).c_str() : transfer_.name.c_str());
}

// ---- deleting ----

void AccessPointDialog::CmDelete() {
    ErrorDialog &messages = ProgramMessages();
    if (messages.MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                        ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    const int entry = list_->GetSelIndex();
    GetSelectedName();
    if (entry < 0)
        return;
    std::string failed;
    DoorDeleteResult result;
    {
        // The inner block ends the wait cursor before a message box can open.
        WaitCursor wait;
        result = DeleteDoor(Network(), Apm(), key_, failed);
    }
    if (result == DoorDeleteResult::inAccessGroups) {
        messages.MessageBoxFromResource(this, MessageInAccessGroups, ui::BoxOk, ErrorDialog::kObjectGroup);
        return;
    }
    if (result == DoorDeleteResult::failed) {
        // Nothing went: say so rather than take the line away.
        ui::messageBox(this, "The door could not be deleted: table \"" + failed + "\" refused the change.",
                       res::loadString(CaptionDoor), ui::BoxOk | ui::BoxIconStop);
        return;
    }
    // A result of missing also arrives here: the point row was already gone, so its line goes as
    // well.
    list_->DeleteString(entry);
    // The selection moves to the line above, so deleting entry 2 selects entry 1. Deleting entry 0
    // selects the new first line.
    if (list_->GetCount() > 0)
        list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    // The delete may have freed a door number for New and left no line for Edit or Delete, so the
    // buttons are worked out again.
    EnableButtons();
    SelectionChanged();
    if (TDispatchQueue *queue = ProgramDispatchQueue()) {
        // SendAllowed decides only whether the command is added; the commit runs either way.
        if (queue->SendAllowed())
            queue->Add(JoinAtFields(Network(), Apm()).c_str(), kApmKind, DestroyPointCode);
        queue->Commit();
    }
}

// ---- the command ----

void RunDoorSetup(QWidget *parent) {
    // The tables are declared outside the block because the dialog refers to them. The block
    // destroys the dialog before the queue is committed.
    DoorTables tables;
    {
        AccessPointDialog dialog(parent, tables);
        dialog.execute();
    }
    if (TDispatchQueue *queue = ProgramDispatchQueue())
        queue->Commit();
}

} // namespace orvessa
