// The input point dialogs as a person sees them: the list of a two-door 4420p's inputs with
// its tamper input, the editor of one input on each page, the tamper input's editor, and the
// interlock editor of an input and of an output.
#include "tools/tarvik-screenshots/input_shots.h"

#include "common/objectpath.h"
#include "common/pxtables/pxtables.h"
#include "custlib/tab_sheet.h"
#include "dbshell/shell/data_window.h"
#include "hardware/inputs/input_dialog.h"
#include "hardware/inputs/interlock_edit.h"
#include "hardware/inputs/point_save.h"
#include "platform/ui/list_controls.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QDir>

namespace orvessa {

namespace {

using namespace shots;

// These two names go into each row added here, into the choice made in the list and into the path
// given to the interlock editor. The APM is the one the door shots insert, so a change here needs
// the same change there.
constexpr const char *Network = "Central Plant", *Apm = "Boiler House";

// An input is stored as a point row and a detail row, which must agree in fields 0 to 2: name,
// network and APM. The open and closed texts go into the detail row, the address and the switches
// into the point row.
void addInput(const char *name, const char *address, const char *open, const char *closed) {
    InputPointRows rows;
    for (pxRecord *row : std::initializer_list<pxRecord *>{&rows.point, &rows.detail})
        pxSetText(*row, 0, name), pxSetText(*row, 1, Network), pxSetText(*row, 2, Apm);
    rows.point.SetText("Address", address);
    rows.point.SetText("Type", "Input");
    rows.point.SetText("Time Schedule", "<Never>");
    rows.point.SetText("Shunted", "N");
    rows.point.SetText("Enabled", "Y");
    rows.point.SetText("Interlock Point", "N");
    rows.point.SetText("Modified", "N");
    rows.detail.SetText("Open Name", open);
    rows.detail.SetText("Closed Name", closed);
    std::string failed;
    SavePointRows(1, rows, rows, failed);
}

// Unlike an input, an output gets a point row alone, so it is inserted directly without
// SavePointRows.
void addOutput(const char *name, const char *address) {
    pxPointRecord row;
    pxSetText(row, 0, name), pxSetText(row, 1, Network), pxSetText(row, 2, Apm);
    row.SetText("Address", address);
    row.SetText("Type", "Output");
    row.SetText("Modified", "N");
    pxPoint().Insert(row);
}

// One row ties one output to one input, each side named by point, APM and network. For "Extract
// Fan" and "Gas Detector" the first goes into "Name" and the second into "Input Name"; both sides
// get the same APM, so this helper cannot link points across APMs.
void addInterlock(const char *output, const char *input) {
    pxPointInterlockRecord row;
    row.SetText("Name", output), row.SetText("APM", Apm), row.SetText("Network", Network);
    row.SetText("Type", "0");
    row.SetText("Input Name", input), row.SetText("Input APM", Apm), row.SetText("Input Network", Network);
    row.SetText("Enabled", "Y");
    pxPointInterlock().Insert(row);
}

// Each selection made from code is followed by its handler, called by hand. The APM is searched
// for only after NetworkChanged(), when the APM list has had its chance to follow the network.
void chooseApm(InputPointDialog &list) {
    auto *networks = list.control<ui::ComboBox>(ApmPointList::NetworkListId);
    networks->SetSelIndex(networks->FindExactString(Network));
    list.NetworkChanged();
    auto *apms = list.control<ui::ComboBox>(ApmPointList::ApmListId);
    apms->SetSelIndex(apms->FindExactString(Apm));
    list.ApmChanged();
}

// Returns false without creating an editor when PrepareEdit refuses the point. Otherwise the
// editor is closed by Cancel whether or not its pictures were saved, so the list is free for the
// next call.
bool saveEditor(InputPointDialog &list, const char *input, const QDir &dir, std::initializer_list<const char *> files) {
    if (!list.PrepareEdit(input, EditDialog::ModeEdit))
        return false;
    bool ok = true;
    list.CreateEditor(input, EditDialog::ModeEdit);
    auto *editor = static_cast<InputPointEdit *>(list.Editor());
    editor->create();
    int tab = 0;
    for (const char *file : files) {
        // Names are matched to pages from 0 upwards, so "Gas Detector" with two names shows pages
        // 0 and 1, and the tamper input with one name stays on page 0.
        editor->Tabs()->setCurrentIndex(tab++);
        ok = saveFramed(*editor, dir, file) && ok;
    }
    editor->closeWindow(ui::IdCancel);
    return ok;
}

// Opens the interlock editor without a list, straight on the main window. The kind must fit the
// point: the calls below pass 1 with an input and 2 with an output. The point is named by its
// network, APM and own name joined into one path.
bool saveInterlocks(DataWindow &window, int kind, const char *point, const QDir &dir, const char *file) {
    PointInterlockEdit editor(&window, "", EditDialog::ModeEdit, JoinAtFields(Network, Apm, point), kind);
    editor.create();
    const bool ok = saveFramed(editor, dir, file);
    editor.closeWindow(ui::IdCancel);
    return ok;
}

} // namespace

bool SaveInputShots(DataWindow &window, const QDir &dir) {
    // The door shots add only the general APM row for "Boiler House". This row with its 4420p
    // settings is matched to it by name and network, and goes in before the input dialog is built.
    pxAPM4420pRecord model;
    model.SetText("Name", Apm);
    model.SetText("Network", Network);
    model.SetText("Egress", "Y");
    model.SetText("Input Modules", "2");
    pxAPM4420p().Insert(model);
    // The angle brackets are part of the name, and the same text is used below to open this
    // input's editor.
    addInput("<Tamper>", "9", "Tamper", "Normal");
    addInput("Boiler Room Motion", "103", "Motion", "Quiet");
    addInput("Fuel Store Door", "104", "Open", "Closed");
    addInput("Gas Detector", "109", "Gas Alarm", "Clear");
    addOutput("Boiler Siren", "305");
    addOutput("Extract Fan", "306");
    addOutput("Beacon", "307");
    // Three links give each interlock picture two entries: "Gas Detector" is tied to "Boiler
    // Siren" and "Extract Fan", and "Boiler Siren" to "Gas Detector" and "Boiler Room Motion".
    // "Beacon" stays without a link.
    addInterlock("Boiler Siren", "Gas Detector");
    addInterlock("Extract Fan", "Gas Detector");
    addInterlock("Boiler Siren", "Boiler Room Motion");
    bool ok = true;
    // Declared before the dialog that refers to it, so the tables are still there when the dialog
    // is destroyed.
    InputTables tables;
    InputPointDialog list(&window, tables);
    list.create();
    chooseApm(list);
    ok = saveFramed(list, dir, "tarvik-input-list.png") && ok;
    ok = saveEditor(list, "Gas Detector", dir, {"tarvik-input-editor.png", "tarvik-input-responses.png"}) && ok;
    ok = saveEditor(list, "<Tamper>", dir, {"tarvik-input-tamper.png"}) && ok;
    // The interlock editors have the main window as parent, not this list, so the list is put away
    // before they open.
    list.hide();
    ok = saveInterlocks(window, 1, "Gas Detector", dir, "tarvik-interlock-input.png") && ok;
    ok = saveInterlocks(window, 2, "Boiler Siren", dir, "tarvik-interlock-output.png") && ok;
    return ok;
}

} // namespace orvessa
