/*
 * Lists the output points of the chosen network and APM, and starts the editing and deleting of
 * them. PrepareEdit loads a point's two rows, one from the point table and one from the output
 * table, into point_, output_ and transfer_. CreateEditor passes these to the editor, and
 * GetListTexts uses them for the old and new line, so both depend on PrepareEdit having run. The
 * numbers shown are stored addresses less kOutputBase.
 */
#include "hardware/outputs/output_dialog.h"

#include "common/objectpath.h"
#include "custlib/drawable_button.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/apm/apm_rows.h"
#include "hardware/doors/door_points.h"
#include "hardware/outputs/output_resources.h"
#include "hardware/inputs/point_save.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

constexpr int BitmapOutputs = 1877, TitleOutputs = 108;
constexpr int MessageDelete = 401, CaptionOutput = 640;
constexpr int DestroyPointCode = 70;

} // namespace

// The comma expression registers the output resources before the base class gets the dialog id; in
// the body it would come too late, as the base is built first. The base also takes its tables from
// the parameter, because tables_ is not bound until the base is done.
OutputPointDialog::OutputPointDialog(QWidget *parent, OutputTables &tables)
    : ApmPointList(parent, (RegisterOutputResources(), kListDialogWithSelectors), &tables.outputs, &tables.points,
                   tables.networks, tables.apms),
      tables_(tables) {
    rightMask_ = Right;
    helpContext_ = HelpContext;
    bitmapId_ = BitmapOutputs;
    titleId_ = TitleOutputs;
}

void OutputPointDialog::SetupColumns() { SetupPointColumns("Number"); }

int OutputPointDialog::SetupList() { return SetupPointList(false); }

// ---- the list ----

std::string OutputPointDialog::LineOf(const pxPointRecord &point) {
    // An address of kOutputBase + 3 is shown as 3. FillList puts the same line together by itself,
    // so the order of the fields and the tabs has to be changed in both places, along with
    // NameColumn and NumberColumn, which count the fields from 0.
    return std::string(point.Text("Network")) + "\t" + point.Text("APM") + "\t" + point.Text("Name") + "\t" +
           std::to_string(std::atoi(point.Text("Address")) - kOutputBase);
}

// The names and addresses alone, read in one pass.
void OutputPointDialog::FillList() {
    // Cleared before the APM check, so that a network without APMs shows an empty list and not the
    // lines of the one before.
    list_->ClearList();
    if (apmList_->GetCount() > 0) {
        using P = pxPointRecord;
        const std::string network = Network(), apm = Apm();
        const QString prefix = QString::fromStdString(network + "\t" + apm + "\t");
        QStringList lines;
        // The point table holds other types too, hence the condition. Each row comes with its
        // values in the order asked for: row[0] is the name, row[1] the address.
        ReadApmRows(tables_.points, network, apm, {P::Index("Name"), P::Index("Address")},
                    {{P::Index("Type"), "Output"}}, [&](const std::vector<std::string> &row) {
                        const std::string number = std::to_string(std::atoi(row[1].c_str()) - kOutputBase);
                        lines << prefix + QString::fromStdString(row[0] + "\t" + number);
                    });
        list_->AddStrings(lines);
    }
    list_->SetSelIndex(0);
    list_->AutoSizeColumns(-1);
}

int OutputPointDialog::Capacity() const {
    // While no network or APM is chosen there are no facts to read, and the count of a whole
    // module is the answer. Otherwise the APM's facts and the number of its doors decide; the door
    // names themselves are not used.
    const std::string network = Network(), apm = Apm();
    if (network.empty() || apm.empty())
        return kOutputsPerModule;
    StringList doors;
    ReadApmNames(tables_.doors, network, apm, doors);
    return OutputCapacity(ReadApmOutputFacts(network, apm), doors.GetItemsInContainer());
}

int OutputPointDialog::EnableButtons() {
    const int count = list_->GetCount();
    hasRight_ = OperatorHasRight();
    rowCount_ = count;
    // With a capacity of 4, three lines still offer New and four do not. Edit asks only for a
    // line, not for the right, so an operator without the right can still open a point.
    newButton_->setEnabled(count < Capacity() && hasRight_);
    editButton_->setEnabled(count > 0);
    deleteButton_->setEnabled(count > 0 && hasRight_);
    return count;
}

// ---- editing ----

bool OutputPointDialog::PrepareEdit(const char *name, int mode) {
    // Blank rows first, so nothing of the point opened before is carried into this one.
    transfer_ = OutputTransfer();
    point_ = pxPointRecord();
    output_ = pxOutputPointRecord();
    // Name, network and APM are fields 0, 1 and 2 of both records, which lets one loop set both
    // keys by position.
    for (pxRecord *row : std::initializer_list<pxRecord *>{&point_, &output_}) {
        pxSetText(*row, 0, name);
        pxSetText(*row, 1, Network());
        pxSetText(*row, 2, Apm());
    }
    // A row that is found is loaded in new mode as well, so a new point can start with the values
    // of an existing one.
    if (!tables_.points.Find(point_)) {
        if (mode != EditDialog::ModeNew) {
            ShowMissingRecord(tables_.points.FullPath());
            return false;
        }
        // Made blank once more because the name searched for is still in them: a new point gets
        // its network and APM but no name.
        point_ = pxPointRecord();
        output_ = pxOutputPointRecord();
        for (pxRecord *row : std::initializer_list<pxRecord *>{&point_, &output_}) {
            pxSetText(*row, 1, Network());
            pxSetText(*row, 2, Apm());
        }
        point_.SetText("Type", "Output");
        point_.SetText("Current State", "0");
        point_.SetText("Reserved", "N");
        point_.SetText("Initialized", "N");
        point_.SetText("Modified", "N");
        point_.SetText("Shunted", "N");
        point_.SetText("Enabled", "Y");
        output_.SetText("Open Name", "Open");
        output_.SetText("Closed Name", "Closed");
        // The defaults go into the transfer as well as the rows, since the transfer is what the
        // editor's controls are bound to.
        transfer_.network = Network();
        transfer_.apm = Apm();
        transfer_.openMessage = "Open";
        transfer_.closedMessage = "Closed";
        return true;
    }
    // A point row without its output row is reported and the edit refused, rather than opening the
    // editor on half a point.
    if (!tables_.outputs.Find(output_)) {
        ShowMissingRecord(tables_.outputs.FullPath());
        return false;
    }
    transfer_.name = output_.Text("Name");
    transfer_.apm = output_.Text("APM");
    transfer_.network = output_.Text("Network");
    transfer_.openMessage = output_.Text("Open Name");
    transfer_.closedMessage = output_.Text("Closed Name");
    // The first and third flag need a "Y", the second an "N", so blank fields read as not shunted,
    // enabled and not interlocked.
    transfer_.shunted = std::strcmp(point_.Text("Shunted"), "Y") == 0;
    transfer_.disabled = std::strcmp(point_.Text("Enabled"), "N") == 0;
    transfer_.dipInterlocked = std::strcmp(point_.Text("Interlock Point"), "Y") == 0;
    return true;
}

void OutputPointDialog::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<OutputPointEdit>(this, mode, transfer_, point_, output_);
}

void OutputPointDialog::GetListTexts(char *oldText, char *newText) {
    // The old line comes from point_, as PrepareEdit read it. The new one is read back from the
    // table under the name now in transfer_, which the editor may have changed; if no such row is
    // found, the bare name is given.
    CopyText(oldText, ListTextSize, LineOf(point_).c_str());
    pxPointRecord now;
    now.SetText("Name", transfer_.name);
    now.SetText("Network", Network());
    now.SetText("APM", Apm());
    CopyText(newText, ListTextSize, tables_.points.Find(now) ? LineOf(now).c_str() : transfer_.name.c_str());
}

// ---- deleting ----

void OutputPointDialog::CmDelete() {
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
    {
        // The block ends the wait cursor before a message box can open.
        WaitCursor wait;
        result = DeletePoint(PointKind::output, network, apm, name, detailFound, failed);
    }
    // Only this result keeps the line; after any other it is taken from the list.
    if (result == PointDeleteResult::failed) {
        // Nothing went: say so rather than take the line away.
        ui::messageBox(this, "The output point could not be deleted: table \"" + failed + "\" refused the change.",
                       res::loadString(CaptionOutput), ui::BoxOk | ui::BoxIconStop);
        return;
    }
    list_->DeleteString(entry);
    // The line above is chosen next: deleting entry 3 selects 2, and deleting entry 0 selects the
    // new 0. An emptied list gets no selection.
    if (list_->GetCount() > 0)
        list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    // Called after the line is gone, since it counts the lines: a list that was full may offer New
    // again.
    EnableButtons();
    // There may be no queue, and then nothing is sent. The destroy command is added only if the
    // detail row was found, but the commit is made either way.
    if (TDispatchQueue *queue = ProgramDispatchQueue()) {
        if (detailFound)
            queue->Add(JoinAtFields(network, apm).c_str(), kApmKind, DestroyPointCode);
        queue->Commit();
    }
}

// ---- the command ----

void RunOutputPointSetup(QWidget *parent) {
    // Declared outside the block because the dialog keeps a reference to the tables. The block
    // also ends the dialog before the queue is committed.
    OutputTables tables;
    {
        OutputPointDialog dialog(parent, tables);
        dialog.execute();
    }
    if (TDispatchQueue *queue = ProgramDispatchQueue())
        queue->Commit();
}

} // namespace orvessa
