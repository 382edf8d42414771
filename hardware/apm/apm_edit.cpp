/*
 * Works out what an APM may use on its network, keeps its tamper point in step with the form, and
 * stores the edited rows. The constructor copies the rows the list prepared, and the change checks
 * compare edited rows with those copies. WriteRows puts the apm and model rows into their tables
 * as one group, while UpdateApmState settles the Initialized and Modified fields. QueueCommands
 * reads those fields and the flags set by SetTamperPoint and UpdateApmState, so it has to run
 * after both.
 */
#include "hardware/apm/apm_edit.h"

#include "common/objectpath.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/zones/related_update.h"
#include "dbshell/shell/write_group.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_resources.h"
#include "hardware/networks/network_edit.h"
#include "hardware/apm/occupancy_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/message_box.h"

#include <array>
#include <cstring>

namespace orvessa {

namespace {

constexpr int MessageReinitialize = 594;
constexpr int NetworkKind = 1;
constexpr const char *TamperName = "<Tamper>";

bool is(const char *text, const char *value) { return std::strcmp(text, value) == 0; }

// The network is matched as well as the name, so the points of an APM with the same name on
// another network stay out of the result.
pxConditions pointsOf(const pxAPMRecord &apm) {
    return {{pxPointRecord::Index("APM"), apm.Text("Name")}, {pxPointRecord::Index("Network"), apm.Text("Network")}};
}

// The lookup goes by address and not by TamperName: a point of this APM at address 9 counts as its
// tamper point whatever it is called.
pxConditions tamperOf(const pxAPMRecord &apm) {
    pxConditions conditions = pointsOf(apm);
    conditions.push_back({pxPointRecord::Index("Address"), EditAPMDialog::TamperAddress});
    return conditions;
}

// Name, Network and APM must agree with those in tamperInput, because SetTamperPoint uses these
// three to find the input row when it removes the pair.
pxPointRecord tamperPoint(const pxAPMRecord &apm) {
    pxPointRecord row;
    row.SetText("Name", TamperName);
    row.SetText("Network", apm.Text("Network"));
    row.SetText("APM", apm.Text("Name"));
    row.SetText("Address", EditAPMDialog::TamperAddress);
    row.SetText("Type", "Input");
    row.SetText("Interlock Point", "N");
    row.SetText("Time Schedule", "<Always>");
    row.SetText("Current State", "0");
    row.SetText("Shunted", "N");
    row.SetText("Enabled", "Y");
    row.SetText("Reserved", "N");
    row.SetText("Initialized", "N");
    row.SetText("Modified", "Y");
    return row;
}

// The input half of the tamper point. Open is the normal state here and closed is the alarm, so
// the names and exceptions below must keep that sense.
pxInputPointRecord tamperInput(const pxAPMRecord &apm) {
    pxInputPointRecord row;
    row.SetText("Name", TamperName);
    row.SetText("Network", apm.Text("Network"));
    row.SetText("APM", apm.Text("Name"));
    row.SetText("Normal State", "O");
    row.SetText("Open Name", "NORMAL");
    row.SetText("Closed Name", "ALARM");
    row.SetText("Open Exception", "<Tamper Open>");
    row.SetText("Closed Exception", "<Tamper Closed>");
    row.SetText("Open Graphic", "<none>");
    row.SetText("Closed Graphic", "<none>");
    return row;
}

} // namespace

// The list must have its model row ready, since ModelRow() is dereferenced here. The comma
// expression runs RegisterApmResources before the base class gets the resource id. The reference
// rows are the editor's own copies, so changing them leaves the list's rows alone.
EditAPMDialog::EditAPMDialog(APMDialog *parent, int resourceId, int mode, pxClass *modelTable, pxClass *apmTable,
                             int doorCount)
    : EditDialog(parent, (RegisterApmResources(), resourceId), mode, modelTable, apmTable), list_(*parent),
      tables_(parent->Tables()), data_(parent->Data()), modelTable_(*modelTable), apmTable_(*apmTable),
      model_(parent->Data().model), dualDoor_(doorCount == 2), referenceApm_(parent->ApmRow()),
      referenceModel_(CopyModelRow(parent->Data().model, *parent->ModelRow())) {
    name_ = data_.Name();
    egress_ = data_.GetFlag(APMData::Egress);
    exitKeypad_ = data_.GetFlag(APMData::ExitKeypad);
    antiPassback_ = data_.GetFlag(APMData::AntiPassback);
    disabled_ = data_.GetFlag(APMData::Disabled);
}

EditAPMDialog::~EditAPMDialog() { SetHelpContext(this, 0); }

void EditAPMDialog::SetupWindow() {
    EditDialog::SetupWindow();
    SetHelpContext(this, kApmHelpContext);
}

// The controls are tied to members and not to data_ itself, so a cancelled edit leaves the list's
// buffer as it was; cleanupWindow copies the values over on OK.
void EditAPMDialog::BindTransfer(int nameId, int egressId, int exitKeypadId, int antiPassbackId, int disabledId) {
    transferBuffer().bind(nameId, name_);
    transferBuffer().bind(egressId, egress_);
    transferBuffer().bind(exitKeypadId, exitKeypad_);
    transferBuffer().bind(antiPassbackId, antiPassback_);
    transferBuffer().bind(disabledId, disabled_);
}

// The list reads the APM's final name from the buffer after OK.
void EditAPMDialog::cleanupWindow() {
    if (closeCode() == ui::IdOk) {
        data_.SetName(name_);
        data_.SetFlag(APMData::Egress, egress_);
        data_.SetFlag(APMData::ExitKeypad, exitKeypad_);
        data_.SetFlag(APMData::AntiPassback, antiPassback_);
        data_.SetFlag(APMData::Disabled, disabled_);
    }
    EditDialog::cleanupWindow();
}

// ---- addresses and points ----

void EditAPMDialog::FillFreeAddresses(StringList &list, const std::string &network, const std::string &name) {
    // Slots run from 0 to 100, so the neighbours of addresses 1 and 99 have a place too; mark
    // drops numbers outside that range.
    std::array<bool, LastAddress + 2> taken{};
    const auto mark = [&taken](int address) {
        if (address >= 0 && address < static_cast<int>(taken.size()))
            taken[address] = true;
    };
    // The three fields alone, read in one pass.
    using A = pxAPMRecord;
    tables_.apms.GetFieldRowsWhere(
        {A::Index("Name"), A::Index("Address"), A::Index("Dual Door")}, {{A::Index("Network"), network}},
        [&](const std::vector<std::string> &row) {
            // An APM does not block its own address, so the one being edited still finds its
            // current address in the list.
            if (name == row[0])
                return;
            // A dual-door APM holds the next address as well: one stored at 5 takes 5 and 6. If
            // the APM edited here is dual too, 4 is also ruled out, since it would need 4 and 5.
            const int address = LeadingNumber(row[1].c_str());
            mark(address);
            if (row[2][0] == 'Y')
                mark(address + 1);
            if (dualDoor_)
                mark(address - 1); // its second reader would sit on the other's address
        });
    // A dual-door APM needs the address after its own, so the highest one it can start at is 98.
    const int last = dualDoor_ ? LastAddress - 1 : LastAddress;
    for (int address = FirstAddress; address <= last; ++address)
        if (!taken[address])
            list.Add(nstring(std::to_string(address).c_str()));
}

// Returns 0 for a kind other than input or output, and also when the APM has no points of that
// kind.
int EditAPMDialog::HighestPointAddress(const pxAPMRecord &apm, int kind) {
    const char *type = kind == InputKind ? "Input" : kind == OutputKind ? "Output" : nullptr;
    if (!type)
        return 0;
    pxConditions conditions = pointsOf(apm);
    conditions.push_back({pxPointRecord::Index("Type"), type});
    StringList addresses;
    tables_.points.GetFieldValuesWhere(addresses, pxPointRecord::Index("Address"), conditions);
    int highest = 0;
    // Addresses are stored as text and compared as numbers; as text, 9 would rank above 101.
    for (const nstring &address : addresses)
        highest = std::max(highest, static_cast<int>(LeadingNumber(address.Text())));
    return highest;
}

// Egress uses input 108, and on a dual-door APM 107 as well. A stored input at 107 therefore
// blocks egress on a dual-door APM but not on a single-door one.
bool EditAPMDialog::EgressInputsFree(const pxAPMRecord &apm) {
    pxConditions conditions = pointsOf(apm);
    conditions.push_back({pxPointRecord::Index("Type"), "Input"});
    StringList addresses;
    tables_.points.GetFieldValuesWhere(addresses, pxPointRecord::Index("Address"), conditions);
    for (const nstring &text : addresses) {
        const int address = LeadingNumber(text.Text());
        if (address == 108 || (dualDoor_ && address == 107))
            return false;
    }
    return true;
}

int EditAPMDialog::TamperPointState(const pxAPMRecord &apm) {
    pxPointRecord row;
    if (!tables_.points.FindWhere(row, tamperOf(apm)))
        return 0;
    return is(row.Text("Enabled"), "Y") ? 1 : -1;
}

// With no point stored, on inserts the point and its input row. With an enabled point, off deletes
// both. With a point already there, on deletes the point row and inserts it again as enabled,
// leaving the input row untouched. A disabled point stays as it is when off is asked for.
void EditAPMDialog::SetTamperPoint(const pxAPMRecord &apm, bool on) {
    const int state = TamperPointState(apm);
    bool changed = false;
    if (state == 0 && on) {
        pxPointRecord point = tamperPoint(apm);
        pxInputPointRecord input = tamperInput(apm);
        changed = tables_.points.Insert(point) && tables_.inputs.Insert(input);
    } else if (state == 1 && !on) {
        pxPointRecord point;
        if (tables_.points.FindWhere(point, tamperOf(apm))) {
            // The input lookup below relies on point still holding the deleted row's name.
            changed = tables_.points.Delete(point);
            pxInputPointRecord input;
            if (tables_.inputs.FindWhere(input, {{pxInputPointRecord::Index("Name"), point.Text("Name")},
                                                 {pxInputPointRecord::Index("APM"), apm.Text("Name")},
                                                 {pxInputPointRecord::Index("Network"), apm.Text("Network")}}))
                changed = tables_.inputs.Delete(input);
        }
    } else if (state != 0 && on) {
        pxPointRecord point;
        if (tables_.points.FindWhere(point, tamperOf(apm)) && tables_.points.Delete(point)) {
            point.SetText("Enabled", "Y");
            changed = tables_.points.Insert(point);
        }
    }
    // pointsChanged_ makes QueueCommands send an update for the APM; tamperChanged_ tells this
    // change apart from other point edits.
    if (changed)
        tamperChanged_ = pointsChanged_ = true;
}

// ---- changes and what the I/O server is told ----

bool EditAPMDialog::ApmFieldsChanged(const pxAPMRecord &apm) {
    using R = pxAPMRecord;
    // A difference in another field of the apm row, such as Dual Door, does not count as a change
    // here. Values are compared as text.
    for (int field : {R::Index("Name"), R::Index("Address"), R::Index("Card Capacity"), R::Index("Anti Passback"),
                      R::Index("Enabled")})
        if (!is(pxText(apm, field), pxText(referenceApm_, field)))
            return true;
    return false;
}

// The model row is compared as a whole, so a value that an editor also puts into the reference row
// does not show as a change.
bool EditAPMDialog::HasChanged(const pxRecord &model, const pxAPMRecord &apm) {
    return ApmFieldsChanged(apm) || !model.IsEqual(*referenceModel_);
}

// The stored row takes the row's state; its other fields are what the save just wrote.
void EditAPMDialog::StoreApmState(const pxAPMRecord &apm) {
    pxAPMRecord stored = apm;
    apmTable_.Modify(stored, [&apm](pxRecord &row) {
        auto &r = static_cast<pxAPMRecord &>(row);
        r.SetText("Initialized", apm.Text("Initialized"));
        r.SetText("Modified", apm.Text("Modified"));
        return true;
    });
}

// With Panel Init at its default of 0 the question is not asked. In that case, or on an answer
// other than Yes, Initialized keeps its value and Modified tells whether the rows differ from the
// reference rows.
void EditAPMDialog::UpdateApmState(pxRecord &model, pxAPMRecord &apm) {
    const bool ask = ini::profileInt("Database Prefs", "Panel Init", 0) != 0;
    if (!ask || ProgramMessages().MessageBoxFromResource(this, MessageReinitialize, ui::BoxYesNo,
                                                         ErrorDialog::kObjectGroup) != ui::AnswerYes) {
        apm.SetText("Modified", HasChanged(model, apm) ? "Y" : "N");
        StoreApmState(apm);
        return;
    }
    // The new state is stored before the cards are rebuilt and the related rows marked. The flag
    // set at the end is what makes QueueCommands send the initialise command.
    apm.SetText("Initialized", "N");
    apm.SetText("Modified", "Y");
    StoreApmState(apm);
    const pxAPMRecord copy = apm;
    RebuildApmCards(copy, this);
    RelatedUpdate(apm.Text("Network"), apm.Text("Name")).MarkAllModified();
    reinitialised_ = true;
}

void EditAPMDialog::QueueCommands(const pxAPMRecord &apm) {
    TDispatchQueue *queue = ProgramDispatchQueue();
    if (!queue || !queue->SendAllowed())
        return;
    const std::string network = apm.Text("Network");
    const std::string path = JoinAtFields(network, apm.Text("Name"));
    // A new APM changes its network too, so the network's update is queued ahead of the commands
    // for the APM.
    if (mode_ == ModeNew)
        queue->Add(network.c_str(), NetworkKind, kUpdateCode);
    if (PointsChanged())
        queue->Add(path.c_str(), kApmKind, kUpdateCode);
    if (WasReinitialised())
        queue->Add(path.c_str(), kApmKind, kInitializeCode);
    // After a reinitialise Initialized is N, so this command is not added on top of the initialise
    // command.
    if (is(apm.Text("Modified"), "Y") && is(apm.Text("Initialized"), "Y"))
        queue->Add(path.c_str(), kApmKind, kModifiedCode);
}

// ---- the write ----

// The undos work on the editor's own tables, which outlive the group. The model row is
// written only while it is as loaded, so another station's change since is kept; the apm row
// is not held so: the door, point and group editors this editor opens mark it modified.
bool EditAPMDialog::WriteRows(pxAPMRecord &oldApm, pxAPMRecord &newApm, pxRecord &oldModel, pxRecord &newModel) {
    WriteGroup group;
    const auto write = [&](pxClass &table, pxRecord &oldRow, pxRecord &newRow, bool asRead) {
        // A new APM has no earlier row to restore, so its undo deletes what was inserted;
        // otherwise the undo replaces the new row with the old one. The lambdas hold references to
        // the caller's rows, which must stay alive and unchanged until the group is committed or
        // cancelled.
        if (mode_ == ModeNew)
            return group.Step(table.TableName().c_str(), [&] { return table.Insert(newRow); },
                              [&table, &newRow] { table.Delete(newRow); });
        return group.Step(
            table.TableName().c_str(),
            [&] { return asRead ? table.ReplaceAsRead(oldRow, newRow) : table.Replace(oldRow, newRow); },
            [&table, &oldRow, &newRow] { table.Replace(newRow, oldRow); });
    };
    // The steps run in this order, and the first one that fails keeps the later ones from being
    // tried.
    if (write(apmTable_, oldApm, newApm, false) && write(modelTable_, oldModel, newModel, true) &&
        WriteWithRows(group, oldModel, newModel) && group.Commit())
        return true;
    group.Cancel(); // the refused write's error stays the one told
    return false;
}

// The default adds nothing and lets the save go on. An override should add its writes to the given
// group, so that a failure takes back the apm and model rows with them.
bool EditAPMDialog::WriteWithRows(WriteGroup &, const pxRecord &, const pxRecord &) { return true; }

} // namespace orvessa
