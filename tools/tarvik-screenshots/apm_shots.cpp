// The APM dialogs as a person sees them: the list of a network's panels, the add question,
// a dual-door 4420 in its editor, the card format with a magnetic-stripe text, the
// occupancy settings, and the five pages of a dual-door 4420e with its doors, inputs and
// outputs, and its rename notice.
#include "tools/tarvik-screenshots/apm_shots.h"

#include "dbshell/shell/data_window.h"
#include "hardware/apm/apm_dialog.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/msg_dialog.h"
#include "hardware/defaults/apm_defaults.h"
#include "hardware/apm/apm_edit_4420e.h"
#include "hardware/apm/apm_edit_4420k.h"
#include "hardware/apm/apm_edit_old.h"
#include "hardware/card_formats/card_format_dialog.h"
#include "hardware/apm/occupancy_dialog.h"
#include "platform/ui/list_controls.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QDir>

namespace orvessa {

namespace {

using namespace shots;

// Fills a set of panel tables and drives the list dialog over them, saving a picture of each
// dialog on the way. The add functions insert rows that belong together only through the network
// and panel names they repeat. SaveApmShots keeps one APMTables and one APMDialog throughout and
// adds networks in three stages, selecting a panel in the list before each edit. Dialogs opened by
// the list or an editor are handled by drivers queued just before the opening call, and each
// driver has to close its dialog so the code can go on.
void addNetworkRow(APMTables &tables, const char *name, const char *protocol, const char *port) {
    pxNetworkRecord network;
    network.SetText("Name", name);
    network.SetText("Type", "Direct");
    network.SetText("Protocol", protocol);
    network.SetText("Comm Port", port);
    network.SetText("In Use", "N");
    tables.networks.Insert(network);
}

// Writes the row that every panel type has. The settings of its model go into a separate table
// under the same name and network, which the caller adds.
void addApmRow(APMTables &tables, const char *name, const char *network, const char *address, const char *type,
               const char *dual, const char *capacity) {
    pxAPMRecord row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    row.SetText("Address", address);
    row.SetText("Type", type);
    row.SetText("Dual Door", dual);
    row.SetText("Card Capacity", capacity);
    row.SetText("Anti Passback", "Y");
    row.SetText("Enabled", "Y");
    row.SetText("Initialized", "Y");
    row.SetText("Modified", "N");
    tables.apms.Insert(row);
}

// A point row of the APM with its input or output row (a door's row is the caller's).
void addPointRow(APMTables &tables, const char *network, const char *apm, const char *name, const char *address,
                 const char *type) {
    pxPointRecord p;
    p.SetText("Name", name);
    p.SetText("Network", network);
    p.SetText("APM", apm);
    p.SetText("Address", address);
    p.SetText("Type", type);
    p.SetText("Enabled", "Y");
    tables.points.Insert(p);
    // The record is taken by value, so one lambda can fill a fresh input or output record and
    // insert it through the table's base class.
    const auto detail = [&](auto row, pxClass &table) {
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("APM", apm);
        table.Insert(row);
    };
    // A type other than Input or Output gets the point row alone; for "Access" the caller adds the
    // door row itself.
    if (std::string(type) == "Input")
        detail(pxInputPointRecord(), tables.inputs);
    else if (std::string(type) == "Output")
        detail(pxOutputPointRecord(), tables.outputs);
}

// Pairs the common row with a 4420 model row on Yard Loop. Only the name, address, dual-door flag
// and capacity differ between panels; the rest is the same for all three.
void addApm(APMTables &tables, const char *name, const char *address, const char *dual, const char *capacity) {
    addApmRow(tables, name, "Yard Loop", address, "4420", dual, capacity);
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

// Gatehouse is the panel SaveApmShots later selects by name and edits, and its "Y" makes that
// editor the dual-door one.
void addRows(APMTables &tables) {
    addNetworkRow(tables, "Yard Loop", "4410/4420", "COM3:");
    addApm(tables, "Gatehouse", "4", "Y", "12500");
    addApm(tables, "Boiler House", "7", "N", "5500");
    addApm(tables, "East Yard Gate", "12", "Y", "5500");
}

// A dual-door 4420e on a network of its own, with its two doors, inputs and outputs.
void add4420e(APMTables &tables) {
    addNetworkRow(tables, "Plant Loop", "4420e", "COM4:");
    // North Gate is the only panel on Plant Loop, which is why SaveApmShots can select it by index
    // 0.
    addApmRow(tables, "North Gate", "Plant Loop", "3", "4420e", "Y", "8500");
    pxAPM4420eRecord model;
    model.SetText("Name", "North Gate");
    model.SetText("Network", "Plant Loop");
    model.SetText("Egress", "Y");
    model.SetText("Egress Message", "Y");
    model.SetText("Event Buffer Size", "500");
    model.SetText("Duplicate Timeout", "10");
    model.SetText("Site Codes", "12,77");
    model.SetText("Max Occupancy", "80");
    model.SetText("Max Occupancy Output", "2");
    tables.apm4420e.Insert(model);
    const auto point = [&tables](const char *name, const char *address, const char *type) {
        addPointRow(tables, "Plant Loop", "North Gate", name, address, type);
    };
    // Each door needs two rows, a point of type "Access" and an access point of the same name,
    // network and panel, because addPointRow adds no detail row for that type.
    for (const auto &[name, address] : {std::pair{"Main Entrance", "20"}, std::pair{"Loading Bay", "21"}}) {
        point(name, address, "Access");
        pxAccessPointRecord door;
        door.SetText("Name", name);
        door.SetText("Network", "Plant Loop");
        door.SetText("APM", "North Gate");
        tables.doors.Insert(door);
    }
    for (const auto &[name, address] : {std::pair{"<Tamper>", "9"}, std::pair{"Fence Zone 1", "103"},
                                        std::pair{"Fence Zone 2", "104"}, std::pair{"Roof Hatch", "105"}}) {
        point(name, address, "Input");
    }
    for (const auto &[name, address] : {std::pair{"Yard Lights", "302"}, std::pair{"Siren", "304"}}) {
        point(name, address, "Output");
    }
}

// A 4420p with two input modules and a 4420k elevator of nine floors on a network of their own.
void addModuleApms(APMTables &tables) {
    addNetworkRow(tables, "Store Loop", "4420", "COM5:");
    // Both panels share Store Loop but have different models, so each gets its settings in its own
    // table, under the name given here.
    addApmRow(tables, "Main Store", "Store Loop", "2", "4420p", "N", "8500");
    addApmRow(tables, "Goods Lift", "Store Loop", "5", "4420k", "N", "8500");
    pxAPM4420pRecord store;
    store.SetText("Name", "Main Store");
    store.SetText("Network", "Store Loop");
    store.SetText("Egress", "Y");
    store.SetText("Event Buffer Size", "300");
    store.SetText("Duplicate Timeout", "5");
    store.SetText("Input Modules", "2");
    store.SetText("Output Modules", "1");
    store.SetText("Has Battery", "Y");
    store.SetText("Supervised", "2");
    store.SetText("Keypad Enabled", "Y");
    store.SetText("Keypad Index Number", "12");
    store.SetText("Panic On Time", "5");
    store.SetText("Panic Timeout", "60");
    store.SetText("Keypad Time Schedule", "<Never>");
    store.SetText("Passback Forgiveness", "2");
    tables.apm4420p.Insert(store);
    pxAPM4420kRecord lift;
    lift.SetText("Name", "Goods Lift");
    lift.SetText("Network", "Store Loop");
    lift.SetText("Event Buffer Size", "100");
    lift.SetText("Floors", "9");
    lift.SetText("Floor Pulse Time", "5");
    lift.SetText("Output Modules", "3");
    tables.apm4420k.Insert(lift);
    // Here the panel stays a parameter, unlike in add4420e, since the points are divided between
    // Main Store and Goods Lift.
    const auto point = [&tables](const char *apm, const char *name, const char *address, const char *type) {
        addPointRow(tables, "Store Loop", apm, name, address, type);
    };
    point("Main Store", "Cage Door", "103", "Input");
    point("Main Store", "Dock Shutter", "110", "Input");
    point("Main Store", "Cold Room", "117", "Input");
    point("Main Store", "Dock Light", "305", "Output");
    // Four of the nine floors get an output, at 304 + floor: Floor 1 is at 305 and Floor 4 at 308.
    // Address 305 is also Dock Light's, but on the other panel. The temporary strings live until
    // the call ends, so passing their c_str() is valid.
    for (int floor = 1; floor <= 4; ++floor)
        point("Goods Lift", ("Floor " + std::to_string(floor)).c_str(), std::to_string(304 + floor).c_str(), "Output");
}

// Shows the next dialog the list runs, saves it, then lets act close it.
void shootNext(const QDir &dir, const char *file, bool &ok, std::function<void(ui::Dialog &)> act) {
    // The driver runs after this function has returned, so file and act are captured by value. The
    // folder and the flag are held by reference and must outlive the dialog, as SaveApmShots's own
    // do.
    ui::queueDialogDriver([&dir, file, &ok, act](ui::Dialog &d) {
        // The picture is taken before act runs, because act closes the dialog; saving comes first
        // in the expression so that an earlier failure does not skip it.
        ok = saveFramed(d, dir, file) && ok;
        act(d);
    });
}

} // namespace

bool SaveApmShots(DataWindow &window, const QDir &dir) {
    bool ok = true;
    // The list works on this object for the whole function, so rows added later reach it without a
    // new dialog. It is declared before the list and therefore destroyed after it.
    APMTables tables;
    addRows(tables);
    APMDialog list(&window, tables);
    list.create();
    auto *networks = list.control<ui::ComboBox>(APMDialog::NetworkId);
    networks->SetSelIndex(networks->FindExactString("Yard Loop"));
    // The index was set from code, so the list is told of the change as if a person had chosen the
    // network, and can show that network's panels.
    list.notify(APMDialog::NetworkId, ui::Notify::SelectionChanged);
    // A list entry is found by its network and panel name with a tab between them, the same form
    // used for Store Loop below.
    list.List()->SetSelString(QStringLiteral("Yard Loop\tGatehouse"), -1);
    list.SelectionChanged();
    ok = saveFramed(list, dir, "tarvik-apm-list.png") && ok;

    // The driver comes before EditRecord, which opens the question and does not hand control back
    // until it has been answered; cancelling leaves the tables as the next pictures expect them.
    shootNext(dir, "tarvik-apm-add.png", ok, [](ui::Dialog &d) { d.closeWindow(ui::IdCancel); });
    list.EditRecord(EditDialog::ModeNew);

    // Drivers are nested here: while the editor is open, its driver queues one for the card format
    // and clicks that button, then does the same for occupancy. Each inner driver is queued right
    // before its own click, so the two cannot be mixed up. The editor is cancelled last, after
    // both inner dialogs have closed.
    shootNext(dir, "tarvik-apm-4420-dual.png", ok, [&dir, &ok](ui::Dialog &editor) {
        shootNext(dir, "tarvik-apm-card-format.png", ok, [](ui::Dialog &d) { d.closeWindow(ui::IdCancel); });
        editor.notify(EditOldAPM::CardFormatId, ui::Notify::Clicked);
        shootNext(dir, "tarvik-apm-occupancy.png", ok, [](ui::Dialog &d) { d.closeWindow(ui::IdCancel); });
        editor.notify(EditOldAPM::OccupancyId, ui::Notify::Clicked);
        editor.closeWindow(ui::IdCancel);
    });
    list.EditRecord(EditDialog::ModeEdit);

    // The 4420e: each of its five pages, then the notice its rename shows.
    add4420e(tables);
    // The combo box was filled before Plant Loop existed, so its entries are replaced by hand
    // before the new network can be selected.
    networks->ClearList();
    networks->AddString("Yard Loop");
    networks->AddString("Plant Loop");
    networks->SetSelIndex(networks->FindExactString("Plant Loop"));
    list.notify(APMDialog::NetworkId, ui::Notify::SelectionChanged);
    list.List()->SetSelIndex(0);
    list.SelectionChanged();
    ui::queueDialogDriver([&dir, &ok](ui::Dialog &d) {
        // The cast to a reference throws std::bad_cast if another kind of dialog opens, so a wrong
        // selection in the list cannot pass unnoticed.
        auto &editor = dynamic_cast<Edit4420eAPM &>(d);
        const char *files[] = {"tarvik-apm-4420e-settings.png", "tarvik-apm-4420e-options.png",
                               "tarvik-apm-4420e-doors.png", "tarvik-apm-4420e-inputs.png",
                               "tarvik-apm-4420e-outputs.png"};
        // The tab index also picks the file name, so the names must stay in the order of the
        // pages, and the bound of 5 must match their number. saveFramed lets each page paint
        // before it is saved.
        for (int page = 0; page < 5; ++page) {
            editor.Tabs()->setCurrentIndex(page);
            ok = saveFramed(editor, dir, files[page]) && ok;
        }
        editor.closeWindow(ui::IdCancel);
    });
    list.EditRecord(EditDialog::ModeEdit);
    // The notice places itself at the screen's centre: its own picture, not the screen's.
    TMsgDialog rename(&list, "Renaming APM...", "Updating Data...", TMsgDialog::NoticeType);
    // The notice is created without a driver, since create returns here and the code goes on to
    // photograph it and end it itself.
    rename.create();
    settle();
    ok = savePicture(rename.grab(), dir, "tarvik-apm-4420e-rename.png") && ok;
    rename.EndWork();

    // A 4420p's Options and Inputs, a 4420k elevator's Elevator page.
    addModuleApms(tables);
    // Only the new network is appended; Yard Loop and Plant Loop are still there from the refill
    // above.
    networks->AddString("Store Loop");
    networks->SetSelIndex(networks->FindExactString("Store Loop"));
    list.notify(APMDialog::NetworkId, ui::Notify::SelectionChanged);
    struct Shot {
        const char *apm;
        // Each pair is a zero-based tab index and the file for that page: Main Store saves pages 1
        // and 3, Goods Lift only page 2.
        std::vector<std::pair<int, const char *>> pages;
    };
    for (const Shot &shot : {Shot{"Main Store", {{1, "tarvik-apm-4420p-options.png"}, {3, "tarvik-apm-4420p-inputs.png"}}},
                             Shot{"Goods Lift", {{2, "tarvik-apm-4420k-elevator.png"}}}}) {
        list.List()->SetSelString(QStringLiteral("Store Loop\t") + shot.apm, -1);
        list.SelectionChanged();
        // The shot is captured by reference, so the driver has to run within this turn of the
        // loop; the EditRecord call below sees to that.
        ui::queueDialogDriver([&dir, &ok, &shot](ui::Dialog &d) {
            // The same cast serves both panels, so the editor opened for the 4420k must also be an
            // Edit4420pAPM or derived from it; otherwise the cast throws.
            auto &editor = dynamic_cast<Edit4420pAPM &>(d);
            for (const auto &[page, file] : shot.pages) {
                editor.Tabs()->setCurrentIndex(page);
                ok = saveFramed(editor, dir, file) && ok;
            }
            editor.closeWindow(ui::IdCancel);
        });
        list.EditRecord(EditDialog::ModeEdit);
    }

    // The 4420p defaults form on its Options page.
    ui::queueDialogDriver([&dir, &ok](ui::Dialog &d) {
        // This form is reached through its own function and not through the list's selection, but
        // it follows the same pattern: driver first, then the call that opens it.
        auto &form = dynamic_cast<APM4420pDefault &>(d);
        form.Tabs()->setCurrentIndex(1);
        ok = saveFramed(form, dir, "tarvik-apm-defaults-4420p-options.png") && ok;
        form.closeWindow(ui::IdCancel);
    });
    RunApm4420pDefaultsDialog(&list, 1);
    // The list was shown with create and stayed open behind the other dialogs, so it is hidden
    // here before the result of all the pictures is returned.
    list.hide();
    return ok;
}

} // namespace orvessa
