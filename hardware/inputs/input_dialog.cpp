/*
 * Shows the input points of the chosen network and APM as tab-separated lines and serves their
 * editing and deletion. PrepareEdit loads a point's two table rows into point_, input_ and
 * transfer_, CreateEditor hands these to the editor, and GetListTexts builds the old and new line
 * from them, so the three belong together in that order for one point. EnableButtons and Capacity
 * look at the lines themselves and so need a filled list. CmDelete changes the tables first and
 * then queues the commands that follow from it.
 */
#include "hardware/inputs/input_dialog.h"

#include "common/objectpath.h"
#include "custlib/drawable_button.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/apm/apm_rows.h"
#include "hardware/doors/door_points.h"
#include "hardware/inputs/input_numbers.h"
#include "hardware/inputs/input_resources.h"
#include "hardware/inputs/point_save.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

constexpr int BitmapInputs = 1875, TitleInputs = 107;
constexpr int MessageDelete = 401, CaptionInput = 620;
constexpr int DestroyPointCode = 70;

} // namespace

// The comma expression registers the resources before the base class receives the dialog id; the
// constructor's body would be too late, as the base is already built by then.
InputPointDialog::InputPointDialog(QWidget *parent, InputTables &tables)
    : ApmPointList(parent, (RegisterInputResources(), kListDialogWithSelectors), &tables.inputs, &tables.points,
                   tables.networks, tables.apms),
      tables_(tables) {
    rightMask_ = Right;
    helpContext_ = HelpContext;
    bitmapId_ = BitmapInputs;
    titleId_ = TitleInputs;
}

void InputPointDialog::SetupColumns() { SetupPointColumns("Number"); }

int InputPointDialog::SetupList() { return SetupPointList(false); }

// ---- the list ----

namespace {

// Stored addresses lie above the shown numbers by kInputBase, so kInputBase + 5 shows as 5. The
// tamper input is recognised by its exact address text and gets a letter, which Capacity later
// looks for.
std::string numberText(const char *address) {
    return std::strcmp(address, InputPointEdit::TamperAddress) == 0 ? std::string("T")
                                                                     : std::to_string(std::atoi(address) - kInputBase);
}

} // namespace

std::string InputPointDialog::LineOf(const pxPointRecord &point) {
    return std::string(point.Text("Network")) + "\t" + point.Text("APM") + "\t" + point.Text("Name") + "\t" +
           numberText(point.Text("Address"));
}

// The names and addresses alone, read in one pass.
void InputPointDialog::FillList() {
    list_->ClearList();
    if (apmList_->GetCount() > 0) {
        using P = pxPointRecord;
        const std::string network = Network(), apm = Apm();
        // Prefix, name and number must keep the column order of LineOf, which builds the lines of
        // edited points, and of NameColumn and NumberColumn.
        const QString prefix = QString::fromStdString(network + "\t" + apm + "\t");
        QStringList lines;
        // Each row comes back in the order of the fields asked for: row[0] is the name, row[1] the
        // address.
        ReadApmRows(tables_.points, network, apm, {P::Index("Name"), P::Index("Address")},
                    {{P::Index("Type"), "Input"}}, [&](const std::vector<std::string> &row) {
                        lines << prefix + QString::fromStdString(row[0] + "\t" + numberText(row[1].c_str()));
                    });
        list_->AddStrings(lines);
    }
    list_->SetSelIndex(0);
    list_->AutoSizeColumns(-1);
}

int InputPointDialog::Capacity() const {
    const std::string network = Network(), apm = Apm();
    if (network.empty() || apm.empty())
        return 1;
    return Capacity(ReadApmInputFacts(network, apm));
}

// Without a network or APM the answer is 1, so an empty list still passes the count test in
// EnableButtons.
int InputPointDialog::Capacity(const ApmInputFacts &facts) const {
    const std::string network = Network(), apm = Apm();
    if (network.empty() || apm.empty())
        return 1;
    StringList doors;
    ReadApmNames(tables_.doors, network, apm, doors);
    // The tamper input is an input point: when the APM has one, the list shows it.
    bool hasTamper = false;
    for (int row = 0; row < list_->GetCount() && !hasTamper; ++row)
        hasTamper = list_->GetItemText(row, NumberColumn) == QLatin1String("T");
    return InputCapacity(facts, doors.GetItemsInContainer(), hasTamper);
}

int InputPointDialog::EnableButtons() {
    const int count = list_->GetCount();
    hasRight_ = OperatorHasRight();
    rowCount_ = count;
    // Read once and used for both the capacity and the elevator test.
    const ApmInputFacts facts = ReadApmInputFacts(Network(), Apm());
    newButton_->setEnabled(count < Capacity(facts) && hasRight_ && !facts.elevator);
    editButton_->setEnabled(count > 0);
    deleteButton_->setEnabled(count > 0 && hasRight_);
    return count;
}

// ---- editing ----

bool InputPointDialog::PrepareEdit(const char *name, int mode) {
    // Cleared first so that nothing of the previous edit stays in the form.
    transfer_ = InputTransfer();
    point_ = pxPointRecord();
    input_ = pxInputPointRecord();
    // The key is set by position through the common base, which works because both records begin
    // with name, network and APM.
    for (pxRecord *row : std::initializer_list<pxRecord *>{&point_, &input_}) {
        pxSetText(*row, 0, name);
        pxSetText(*row, 1, Network());
        pxSetText(*row, 2, Apm());
    }
    if (!tables_.points.Find(point_)) {
        // For a new point, a name that is not found is no error. If it is found, the code goes on
        // below and the new form starts with that point's values.
        if (mode != EditDialog::ModeNew) {
            ShowMissingRecord(tables_.points.FullPath());
            return false;
        }
        // The records are built afresh so that the name searched for does not stay in them; only
        // network and APM are set again.
        point_ = pxPointRecord();
        input_ = pxInputPointRecord();
        for (pxRecord *row : std::initializer_list<pxRecord *>{&point_, &input_}) {
            pxSetText(*row, 1, Network());
            pxSetText(*row, 2, Apm());
        }
        point_.SetText("Current State", "0");
        point_.SetText("Type", "Input");
        point_.SetText("Reserved", "N");
        point_.SetText("Initialized", "N");
        point_.SetText("Modified", "N");
        transfer_.network = Network();
        transfer_.apm = Apm();
        return true;
    }
    // A point row without its input row cannot be opened in any mode.
    if (!tables_.inputs.Find(input_)) {
        ShowMissingRecord(tables_.inputs.FullPath());
        return false;
    }
    transfer_.name = input_.Text("Name");
    transfer_.apm = input_.Text("APM");
    transfer_.network = input_.Text("Network");
    transfer_.openMessage = input_.Text("Open Name");
    transfer_.closedMessage = input_.Text("Closed Name");
    transfer_.shunted = std::strcmp(point_.Text("Shunted"), "Y") == 0;
    // The table holds the opposite sense: only N disables, so a blank or other value shows the
    // point as enabled.
    transfer_.disabled = std::strcmp(point_.Text("Enabled"), "N") == 0;
    transfer_.dipInterlocked = std::strcmp(point_.Text("Interlock Point"), "Y") == 0;
    return true;
}

// The editor binds its controls to transfer_ by reference, so the entered values come back in this
// member.
void InputPointDialog::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<InputPointEdit>(this, mode, transfer_, point_, input_);
}

// point_ still holds the row as PrepareEdit read it and gives the old line. The new line is read
// again from the table under the entered name, so it shows the number as saved; if no row is
// found, the name stands alone.
void InputPointDialog::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, LineOf(point_).c_str());
    pxPointRecord now;
    now.SetText("Name", transfer_.name);
    now.SetText("Network", Network());
    now.SetText("APM", Apm());
    CopyText(newText, ListTextSize, tables_.points.Find(now) ? LineOf(now).c_str() : transfer_.name.c_str());
}

// ---- deleting ----

void InputPointDialog::CmDelete() {
    if (ProgramMessages().MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    const int entry = list_->GetSelIndex();
    GetSelectedName();
    if (entry < 0)
        return;
    const std::string network = Network(), apm = Apm(), name = key_;
    std::string failed;
    bool detailFound = false;
    PointDeleteResult result;
    std::vector<std::string> outputs;
    {
        WaitCursor wait;
        // Read before the delete, which removes the interlocks that lead to these outputs.
        outputs = InterlockedOutputs(PointKind::input, network, apm, name);
        result = DeletePoint(PointKind::input, network, apm, name, detailFound, failed);
    }
    if (result == PointDeleteResult::failed) {
        // Nothing went: say so rather than take the line away.
        ui::messageBox(this, "The input point could not be deleted: table \"" + failed + "\" refused the change.",
                       res::loadString(CaptionInput), ui::BoxOk | ui::BoxIconStop);
        return;
    }
    // Every result other than failed takes the line away, not only deleted.
    list_->DeleteString(entry);
    if (list_->GetCount() > 0)
        list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    // With one line fewer New may be allowed again, and an emptied list must lose Edit and Delete.
    EnableButtons();
    if (TDispatchQueue *queue = ProgramDispatchQueue()) {
        // This command is queued under network and APM, not under the point's own key.
        if (detailFound)
            queue->Add(JoinAtFields(network, apm).c_str(), kApmKind, DestroyPointCode);
        // The outputs it was interlocked with are sent without it.
        if (result == PointDeleteResult::deleted && queue->SendAllowed())
            for (const std::string &output : outputs)
                queue->Add(output.c_str(), kPointKind, kModifiedCode);
        queue->Commit();
    }
}

// ---- the command ----

void RunInputPointSetup(QWidget *parent) {
    InputTables tables;
    {
        // The inner block destroys the dialog before the commit; tables is declared outside it
        // because the dialog keeps a reference.
        InputPointDialog dialog(parent, tables);
        dialog.execute();
    }
    if (TDispatchQueue *queue = ProgramDispatchQueue())
        queue->Commit();
}

} // namespace orvessa
