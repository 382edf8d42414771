// The APM dialogs as a person sees them: the list of a network's panels, the add question,
// a dual-door 4420 in its editor, the card format with a magnetic-stripe text and the
// occupancy settings.
#include "tools/tarvik-screenshots/apm_shots.h"

#include "dbshell/data_window.h"
#include "hardware/apm_dialog.h"
#include "hardware/apm_edit_old.h"
#include "hardware/card_format_dialog.h"
#include "hardware/occupancy_dialog.h"
#include "platform/ui/list_controls.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QDir>

namespace orvessa {

namespace {

using namespace shots;

void addApm(APMTables &tables, const char *name, const char *address, const char *dual, const char *capacity) {
    pxAPMRecord row;
    row.SetText("Name", name);
    row.SetText("Network", "Yard Loop");
    row.SetText("Address", address);
    row.SetText("Type", "4420");
    row.SetText("Dual Door", dual);
    row.SetText("Card Capacity", capacity);
    row.SetText("Anti Passback", "Y");
    row.SetText("Enabled", "Y");
    row.SetText("Initialized", "Y");
    row.SetText("Modified", "N");
    tables.apms.Insert(row);
    pxAPM4420Record model;
    model.SetText("Name", name);
    model.SetText("Network", "Yard Loop");
    model.SetText("Egress", "Y");
    model.SetText("Event Buffer Size", "500");
    model.SetText("Duplicate Timeout", "10");
    model.SetText("Card Format", "B,2-5,6-13,;,D14,F15");
    model.SetText("Max Occupancy", "120");
    model.SetText("Current Occupancy", "0");
    model.SetText("Max Occupancy Output", "2");
    model.SetText("Disable Entry Head", "Y");
    tables.apm4420.Insert(model);
}

void addRows(APMTables &tables) {
    pxNetworkRecord network;
    network.SetText("Name", "Yard Loop");
    network.SetText("Type", "Direct");
    network.SetText("Protocol", "4410/4420");
    network.SetText("Comm Port", "COM3:");
    network.SetText("In Use", "N");
    tables.networks.Insert(network);
    addApm(tables, "Gatehouse", "4", "Y", "12500");
    addApm(tables, "Boiler House", "7", "N", "5500");
    addApm(tables, "East Yard Gate", "12", "Y", "5500");
}

// Shows the next dialog the list runs, saves it, then lets act close it.
void shootNext(const QDir &dir, const char *file, bool &ok, std::function<void(ui::Dialog &)> act) {
    ui::queueDialogDriver([&dir, file, &ok, act](ui::Dialog &d) {
        ok = saveFramed(d, dir, file) && ok;
        act(d);
    });
}

} // namespace

bool SaveApmShots(DataWindow &window, const QDir &dir) {
    bool ok = true;
    APMTables tables;
    addRows(tables);
    APMDialog list(&window, tables);
    list.create();
    auto *networks = list.control<ui::ComboBox>(APMDialog::NetworkId);
    networks->SetSelIndex(networks->FindExactString("Yard Loop"));
    list.notify(APMDialog::NetworkId, ui::Notify::SelectionChanged);
    list.List()->SetSelString(QStringLiteral("Yard Loop\tGatehouse"), -1);
    list.SelectionChanged();
    ok = saveFramed(list, dir, "tarvik-apm-list.png") && ok;

    shootNext(dir, "tarvik-apm-add.png", ok, [](ui::Dialog &d) { d.closeWindow(ui::IdCancel); });
    list.EditRecord(EditDialog::ModeNew);

    shootNext(dir, "tarvik-apm-4420-dual.png", ok, [&dir, &ok](ui::Dialog &editor) {
        shootNext(dir, "tarvik-apm-card-format.png", ok, [](ui::Dialog &d) { d.closeWindow(ui::IdCancel); });
        editor.notify(EditOldAPM::CardFormatId, ui::Notify::Clicked);
        shootNext(dir, "tarvik-apm-occupancy.png", ok, [](ui::Dialog &d) { d.closeWindow(ui::IdCancel); });
        editor.notify(EditOldAPM::OccupancyId, ui::Notify::Clicked);
        editor.closeWindow(ui::IdCancel);
    });
    list.EditRecord(EditDialog::ModeEdit);
    list.hide();
    return ok;
}

} // namespace orvessa
