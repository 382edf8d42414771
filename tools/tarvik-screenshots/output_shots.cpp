// The output point dialogs as a person sees them: the list of a 4420p's outputs and the editor
// of one output on each page.
#include "tools/tarvik-screenshots/output_shots.h"

#include "common/pxtables/pxtables.h"
#include "custlib/tab_sheet.h"
#include "dbshell/shell/data_window.h"
#include "hardware/outputs/output_dialog.h"
#include "hardware/inputs/point_save.h"
#include "platform/ui/list_controls.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QDir>

namespace orvessa {

namespace {

using namespace shots;

// Completes the output rows of one APM, selects that APM in the output list, and saves the list
// and two pages of one output's editor. The detail rows and the module count are written before
// the dialog is created. The network and APM names here are used for both the rows and the
// selection, so the two must stay the same text.
constexpr const char *Network = "Central Plant", *Apm = "Boiler House";

// The outputs the input shots left as bare "point" rows get their "outputpt" rows.
void addOutputDetail(const char *name, const char *open, const char *closed, const char *pulse) {
    pxOutputPointRecord row;
    // The first three fields are set by position: name, network and APM, in that order. The others
    // go by field name.
    pxSetText(row, 0, name), pxSetText(row, 1, Network), pxSetText(row, 2, Apm);
    row.SetText("Open Name", open);
    row.SetText("Closed Name", closed);
    row.SetText("Pulse Length", pulse);
    pxOutputPoint().Insert(row);
}

// Each selection made in code is followed by a direct call of its handler. The network comes
// first, and the APM is looked up only after NetworkChanged has run.
void chooseApm(OutputPointDialog &list) {
    auto *networks = list.control<ui::ComboBox>(ApmPointList::NetworkListId);
    networks->SetSelIndex(networks->FindExactString(Network));
    list.NetworkChanged();
    auto *apms = list.control<ui::ComboBox>(ApmPointList::ApmListId);
    apms->SetSelIndex(apms->FindExactString(Apm));
    list.ApmChanged();
}

} // namespace

bool SaveOutputShots(DataWindow &window, const QDir &dir) {
    pxAPM4420pRecord model;
    model.SetText("Name", Apm);
    model.SetText("Network", Network);
    if (pxAPM4420p().Find(model))
        pxAPM4420p().Modify(model, [](pxRecord &r) {
            // Modify passes the base record type, so the cast is needed to set a field by name.
            static_cast<pxAPM4420pRecord &>(r).SetText("Output Modules", "2");
            return true;
        });
    addOutputDetail("Boiler Siren", "Sounding", "Silent", "20");
    addOutputDetail("Extract Fan", "Running", "Stopped", "5");
    addOutputDetail("Beacon", "Flashing", "Off", "3");
    bool ok = true;
    OutputTables tables;
    OutputPointDialog list(&window, tables);
    list.create();
    chooseApm(list);
    ok = saveFramed(list, dir, "tarvik-output-list.png") && ok;
    // PrepareEdit has to accept the output before its editor is made. If it refuses, the result is
    // false and no editor picture is taken.
    if (!list.PrepareEdit("Boiler Siren", EditDialog::ModeEdit))
        return false;
    list.CreateEditor("Boiler Siren", EditDialog::ModeEdit);
    auto *editor = static_cast<OutputPointEdit *>(list.Editor());
    editor->create();
    // Files and pages are paired by order: page 0 gives tarvik-output-editor.png and page 1 gives
    // tarvik-output-responses.png.
    int tab = 0;
    for (const char *file : {"tarvik-output-editor.png", "tarvik-output-responses.png"}) {
        editor->Tabs()->setCurrentIndex(tab++);
        ok = saveFramed(*editor, dir, file) && ok;
    }
    editor->closeWindow(ui::IdCancel);
    return ok;
}

} // namespace orvessa
