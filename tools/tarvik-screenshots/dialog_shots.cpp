// The dialog bases as a person sees them: a filled list dialog, an editor in view mode, the
// message dialog's types 0, 3 and 8, an error list, and list cells too narrow for their text.
#include "tools/tarvik-screenshots/dialog_shots.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/dialogs/list_dialogs.h"
#include "tools/config-sample/sample_network_list.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdio>

namespace orvessa {

namespace {

using namespace shots;



void addRows(pxNetwork &networks, pxAPM &apms) {
    // The names stand in alphabetical order, so "Central Plant" has index 1 by insertion and by
    // name alike. SaveDialogShots selects index 1 and then opens "Central Plant" by name, and the
    // two should stay the same network.
    const char *names[] = {"Annex", "Central Plant", "Dock Gates", "East Campus Parking Structure", "Plant"};
    for (const char *name : names) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        row.SetText("Type", "Direct");
        // The std::string makes the + a joining of texts, as two plain char pointers cannot be
        // added. "Annex" becomes "Panels of the Annex".
        row.SetText("Description", std::string("Panels of the ") + name);
        row.SetText("Site Code", "17");
        networks.Insert(row);
    }
    // Each entry is name, address and type. They all go under "Central Plant", the network whose
    // editor is photographed, and the long names give the narrowed cells something to cut.
    const char *panels[][3] = {{"Gate House Entry Controller", "1", "4420e"},
                               {"Loading Dock", "2", "4420p"},
                               {"Parking Level Two North Stairwell", "12", "4420k"},
                               {"Lobby", "3", "4410"}};
    for (const auto &p : panels) {
        pxAPMRecord row;
        row.SetText("Name", p[0]);
        row.SetText("Network", "Central Plant");
        row.SetText("Address", p[1]);
        row.SetText("Type", p[2]);
        apms.Insert(row);
    }
}

} // namespace

// The rows are added before the dialogs are built on them. The dialogs are locals shown one after
// another, each put away before the next kind comes up, so that it does not stand in the next
// picture.
bool SaveDialogShots(DataWindow &window, const QDir &dir) {
    bool ok = true;
    pxNetwork networks;
    pxAPM apms;
    addRows(networks, apms);

    sample::SampleNetworkList list(&window, networks);
    list.create();
    list.List()->SetSelIndex(1);
    ok = saveFramed(list, dir, "tarvik-list-dialog.png") && ok;

    pxNetworkRecord plant;
    plant.SetText("Name", "Central Plant");
    // Until Find has run, plant holds nothing but its name. The description and site code read for
    // texts on the next line depend on it.
    networks.Find(plant);
    sample::NetworkTexts texts{plant.Text("Name"), plant.Text("Description"), plant.Text("Site Code")};
    sample::SampleNetworkEdit view(&list, EditDialog::ModeView, networks, plant, texts);
    view.create();
    ok = saveFramed(view, dir, "tarvik-editor-view.png") && ok;
    // Hidden, not closed, because the same editor is shown again below with narrower columns.
    view.hide();

    // Cells too narrow: a beginning and "...", or the dots alone.
    TListBoxWind *cells = view.ApmList();
    // 110 pixels leave room for the start of a long name, while 20 leave room for the dots only.
    // The widths are set while the editor is hidden, before show() and the next picture.
    cells->header()->resizeSection(0, 110);
    cells->header()->resizeSection(1, 20);
    view.show();
    ok = saveFramed(view, dir, "tarvik-cut-cells.png") && ok;
    view.hide();
    list.hide();

    TMsgDialog ok0(&window, "The network was saved.", "Network", 0);
    ok0.create();
    ok = saveFramed(ok0, dir, "tarvik-message-type0.png") && ok;
    ok0.hide();
    // The last hex digit of 0x203 is 3, the type the picture is named for.
    TMsgDialog yesNoCancel(&window, "Would you like the APM reinitialized with the changes?", "APM", 0x203);
    yesNoCancel.create();
    ok = saveFramed(yesNoCancel, dir, "tarvik-message-type3.png") && ok;
    yesNoCancel.hide();
    TMsgDialog notice(&window, "Renaming APM...", "Updating Data...", 8);
    notice.create();
    ok = saveFramed(notice, dir, "tarvik-message-type8.png") && ok;
    // The type 8 dialog is put away through EndWork(), where the other message dialogs are simply
    // hidden.
    notice.EndWork();

    // The error dialog is given the address of this list, so the list is declared first and
    // outlives it.
    StringPairList errors;
    errors.Add(StringPair("Front Door", "Its APM has no free reader"));
    errors.Add(StringPair("Back Door", "No time schedule"));
    errors.Add(StringPair("Loading Dock", "The door number is already defined"));
    TErrorListDialog errorList(&window, &errors, "These doors could not be saved:", "Doors", 1);
    errorList.create();
    errorList.List()->SetSelIndex(1);
    // The row was selected from code, not by a click, so the handler is called by hand to let the
    // dialog respond to the selection before the picture is taken.
    errorList.EvListNotify(ui::Notify::SelectionChanged);
    ok = saveFramed(errorList, dir, "tarvik-error-list.png") && ok;
    errorList.hide();
    return ok;
}

} // namespace orvessa
