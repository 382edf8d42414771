#include "client/commands/command_point_dialogs.h"

#include "client/commands/command_resources.h"
#include "client/commands/command_schedule_dialog.h"
#include "common/strlist.h"

namespace orvessa::client {

namespace {

// The names of the points of one APM in a point table, once each, into the list; line 0 chosen.
template <typename Table, typename Row>
std::string FillPointNames(TpxBox<ui::ListBox> &list, Table &table, const std::string &network,
                           const std::string &apm) {
    list.ClearList();
    if (network.empty() || apm.empty())
        return {};
    StringList rows;
    table.GetFieldValuesWhere(rows, Row::Index("Name"), {{Row::Index("Network"), network}, {Row::Index("APM"), apm}});
    SortedStringSet names;
    for (const nstring &name : rows)
        names.Add(name);
    list.Fill(names);
    return list.GetSelString().toStdString();
}

template <typename Table, typename Row>
bool ReadPointRow(Table &table, Row &row, const std::string &point, const std::string &network,
                  const std::string &apm) {
    row.SetText("Name", point);
    row.SetText("Network", network);
    row.SetText("APM", apm);
    return table.Find(row);
}

void ScheduleFor(CommandDialog &parent, const CommandLink &link) {
    CommandScheduleDialog schedule(&parent, link);
    schedule.SetTarget(parent.TargetPath());
    schedule.SetCapabilities(parent.Capabilities());
    schedule.execute();
}

} // namespace

CommandInputPointDialog::CommandInputPointDialog(QWidget *parent, CommandLink link)
    : CommandDialog(parent, InputCommandDialogId, CanShunt, std::move(link)) {
    for (int id : {ToggleButtonId, PrimaryButtonId, ReaderLockButtonId})
        showControl(id, false);
}

void CommandInputPointDialog::FillPoints() {
    network_ = SelectedText(networkList_);
    apm_ = SelectedText(apmList_);
    point_ = FillPointNames<pxInputPoint, pxInputPointRecord>(*pointList_, inputs_, network_, apm_);
}

bool CommandInputPointDialog::UpdateState() {
    if (!CommandDialog::UpdateState())
        return false;
    pxInputPointRecord row;
    const bool found = ReadPointRow(inputs_, row, point_, network_, apm_);
    switch (stateCode_) {
    case 1: SetText(PointStatusId, found ? row.Text("Closed Name") : ""); break;
    case 2: SetText(PointStatusId, found ? row.Text("Open Name") : ""); break;
    case 12: SetText(PointStatusId, "Failed"); break;
    default: SetText(PointStatusId, "Unknown"); break;
    }
    return true;
}

void CommandInputPointDialog::CmSchedule() { ScheduleFor(*this, link_); }

CommandOutputPointDialog::CommandOutputPointDialog(QWidget *parent, CommandLink link)
    : CommandDialog(parent, OutputCommandDialogId, CanPrimary | CanToggle, std::move(link)) {
    first_.code = 10;  // latch on
    second_.code = 11; // latch off
    for (int id : {ShuntButtonId, ReaderLockButtonId})
        showControl(id, false);
}

void CommandOutputPointDialog::FillPoints() {
    network_ = SelectedText(networkList_);
    apm_ = SelectedText(apmList_);
    point_ = FillPointNames<pxOutputPoint, pxOutputPointRecord>(*pointList_, outputs_, network_, apm_);
}

// The toggle's caption always names what it sends: in states 7 (pulsing) and 12 (failed) it
// sends latch off, so it reads the closed name. The labels start from the defaults for every
// point, so a point without names never shows the names of the point shown before it.
bool CommandOutputPointDialog::UpdateState() {
    first_.label = "&Open";
    second_.label = "&Close";
    if (!CommandDialog::UpdateState()) {
        SetText(ToggleButtonId, second_.label);
        toggleSendsFirst_ = false;
        return false;
    }
    pxOutputPointRecord row;
    if (ReadPointRow(outputs_, row, point_, network_, apm_)) {
        if (*row.Text("Closed Name"))
            second_.label = row.Text("Closed Name");
        if (*row.Text("Open Name"))
            first_.label = row.Text("Open Name");
    }
    toggleSendsFirst_ = stateCode_ == 1 || stateCode_ == 11;
    SetText(ToggleButtonId, toggleSendsFirst_ ? first_.label : second_.label);
    switch (stateCode_) {
    case 1:
    case 11: SetText(PointStatusId, second_.label); break;
    case 2:
    case 10: SetText(PointStatusId, first_.label); break;
    case 7: SetText(PointStatusId, "Pulsing"); break;
    case 12: SetText(PointStatusId, "Failed"); break;
    default: SetText(PointStatusId, "Unknown"); break;
    }
    return true;
}

// The scheduled form keeps its own labels and codes: open (2) and close (1).
void CommandOutputPointDialog::CmSchedule() { ScheduleFor(*this, link_); }

} // namespace orvessa::client
