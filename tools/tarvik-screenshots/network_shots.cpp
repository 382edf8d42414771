// The network dialogs as a person sees them: the list, the type question, the editor on a
// serial line, on a TCP/IP link and for a new dial-up network, and the rename window.
#include "tools/tarvik-screenshots/network_shots.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/dialogs/list_items.h"
#include "dbshell/dialogs/msg_dialog.h"
#include "hardware/networks/network_dialog.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <cstdio>

namespace orvessa {

namespace {

using namespace shots;




// Puts sample ports and network settings into one NetworkTables, then opens the dialogs on it one
// after another and saves a picture of each. The rows have to be in place before the list is
// built, and the two edited networks are looked up by name, so they must already exist. The list
// stays open as parent of the type question, the editors and the rename notice. A picture that
// fails turns the result false but does not stop the later ones.
void addRows(NetworkTables &tables) {
    pxComportRecord port;
    port.SetText("Id", "COM2:");
    port.SetText("Type", "Serial");
    port.SetText("Max Baud Rate", "9600");
    port.SetText("UseDefaults", "N");
    tables.ports.Insert(port);
    // A fresh record, so that values of the serial port, such as UseDefaults "N", do not carry
    // over into the next row.
    port = pxComportRecord();
    port.SetText("Id", "1");
    port.SetText("Type", "Remote");
    port.SetText("Max Baud Rate", "3001");
    port.SetText("IPAddress", "10.20.0.15");
    tables.ports.Insert(port);
    port = pxComportRecord();
    port.SetText("Id", "COM4:");
    port.SetText("Type", "Modem");
    tables.ports.Insert(port);

    // The name is enough for Find. The changes are made on a copy of the found row, so fields not
    // set here keep their values, and Replace gets both the old row and the new one.
    pxNetworkRecord row;
    row.SetText("Name", "Central Plant");
    tables.networks.Find(row);
    pxNetworkRecord changed = row;
    changed.SetText("Protocol", "4420e");
    changed.SetText("Baud Rate", "9600");
    changed.SetText("Comm Port", "COM2:");
    changed.SetText("Connect Schedule", "<Always>");
    changed.SetText("Description", "Boiler house and the east yard gates\nPanels on the yard loop");
    tables.networks.Replace(row, changed);
    row = pxNetworkRecord();
    row.SetText("Name", "Dock Gates");
    tables.networks.Find(row);
    changed = row;
    changed.SetText("Protocol", "4420k");
    changed.SetText("Site Code", "*");
    changed.SetText("Baud Rate", "9600");
    // This is the Id of the "Remote" port added above, the one row with an IPAddress. It is what
    // makes Dock Gates the TCP/IP example, as "COM2:" makes Central Plant the serial one.
    changed.SetText("Comm Port", "1");
    changed.SetText("Connect Schedule", "<Always>");
    tables.networks.Replace(row, changed);
}

// The editor of a network as the list opens it.
bool saveEditor(QWidget &parent, NetworkTables &tables, const char *name, int mode, const QDir &dir,
                const char *file) {
    pxNetworkRecord row;
    row.SetText("Name", name);
    std::unique_ptr<NetworkData> item;
    // A new network starts from the dial-up kind and is stored with true; the name is not used. An
    // existing one is read first, and its row is copied in between Allocate and Store(false).
    if (mode == EditDialog::ModeNew) {
        item = std::make_unique<NetworkData>(NetworkData::kDialup);
        item->Allocate();
        item->Store(true);
    } else {
        tables.networks.Find(row);
        item = std::make_unique<NetworkData>(row);
        item->Allocate();
        *item->Row() = row;
        item->Store(false);
    }
    NetworkEdit editor(&parent, *item, mode, tables);
    editor.create();
    // The result is kept because the picture needs the open editor, which is then cancelled before
    // returning.
    const bool ok = saveFramed(editor, dir, file);
    editor.closeWindow(ui::IdCancel);
    return ok;
}

} // namespace

bool SaveNetworkShots(DataWindow &window, const QDir &dir) {
    bool ok = true;
    NetworkTables tables;
    addRows(tables);

    NetworkDialog list(&window, tables);
    list.create();
    // The save stands left of &&, so it runs even when ok is already false.
    ok = saveFramed(list, dir, "tarvik-network-list.png") && ok;

    NetworkType type(&list);
    type.create();
    ok = saveFramed(type, dir, "tarvik-network-type.png") && ok;
    type.closeWindow(ui::IdCancel);

    ok = saveEditor(list, tables, "Central Plant", EditDialog::ModeEdit, dir, "tarvik-network-direct.png") && ok;
    ok = saveEditor(list, tables, "Dock Gates", EditDialog::ModeEdit, dir, "tarvik-network-tcpip.png") && ok;
    ok = saveEditor(list, tables, "", EditDialog::ModeNew, dir, "tarvik-network-dialup.png") && ok;

    // The notice places itself at the screen's centre: its own picture, not the screen's.
    TMsgDialog rename(&list, "Renaming Network...", "Updating Data...", TMsgDialog::NoticeType);
    rename.create();
    // This notice does not go through saveFramed, so it is settled here before its own widget is
    // grabbed.
    settle();
    ok = savePicture(rename.grab(), dir, "tarvik-network-rename.png") && ok;
    rename.EndWork();
    list.hide();
    return ok;
}

} // namespace orvessa
