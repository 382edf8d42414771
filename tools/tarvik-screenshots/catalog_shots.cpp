// The catalogs as a person sees them, on a few rows of each made for the purpose.
#include "tools/tarvik-screenshots/catalog_shots.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/catalogs/file_list_setup.h"
#include "hardware/catalogs/script_setup.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <cstdio>

namespace orvessa {

namespace {

using namespace shots;



// Name and file name, the first two fields of each catalog.
template <class Table, class Row> void addRows(std::initializer_list<std::pair<const char *, const char *>> rows) {
    // The fields are set by position, so Table and Row must belong to a catalog that keeps the
    // name in field 0 and the file in field 1. The fields after those two are left as a new Row
    // has them.
    Table table;
    for (const auto &[name, file] : rows) {
        Row row;
        pxSetText(row, 0, name);
        pxSetText(row, 1, file);
        table.Insert(row);
    }
}

// SaveCatalogShots finds "East Yard Gates", "Fire Alarm" and "Gate Unlock" again by these exact
// names, so a row renamed here must be renamed there too.
void addCatalogRows() {
    addRows<pxGraphic, pxGraphicRecord>({{"Boiler House", "C:\\cordex32\\graphics\\boiler.bmp"},
                                         {"East Yard Gates", "C:\\cordex32\\graphics\\eastyard.bmp"},
                                         {"Main Lobby", "C:\\cordex32\\graphics\\lobby.bmp"}});
    addRows<pxInstruction, pxInstructionRecord>({{"Fire Alarm", "C:\\cordex32\\instruct\\fire.txt"},
                                                 {"Forced Door", "C:\\cordex32\\instruct\\forced.txt"}});
    addRows<pxScript, pxScriptRecord>(
        {{"Gate Unlock", "gate.ecl"}, {"Lobby Lights", "lights.ecl"}, {"Night Lockdown", "lockdown.ecl"}});
}

// The editor of a row as the list opens it.
bool saveEditor(ExamDialog &list, const char *name, int mode, const QDir &dir, const char *file) {
    // Selection, PrepareEdit and CreateEditor all get the same name, so the list and its editor
    // agree on the row. The null check on Editor() below is what turns an editor that did not come
    // about into a false result.
    list.List()->SetSelIndex(list.List()->FindString(QString::fromLatin1(name), -1));
    list.PrepareEdit(name, mode);
    list.CreateEditor(name, mode);
    EditDialog *editor = list.Editor();
    if (!editor)
        return false;
    editor->create();
    // The result is kept rather than returned at once, so the editor is closed even when its
    // picture could not be saved.
    const bool ok = saveFramed(*editor, dir, file);
    editor->closeWindow(ui::IdCancel);
    return ok;
}

} // namespace

// Adds the rows first, then gives each catalog a block of its own. Within a block the table is
// declared before the dialog that refers to it, so it is destroyed after the dialog.
bool SaveCatalogShots(DataWindow &window, const QDir &dir) {
    addCatalogRows();
    bool ok = true;
    {
        pxGraphic table;
        GraphicSetupDialog list(&window, table);
        list.create();
        // The save stands left of "&& ok", so it still runs after an earlier failure. With ok
        // already false, a good save gives true && false, which stays false, and the remaining
        // pictures are still taken.
        ok = saveFramed(list, dir, "tarvik-graphics.png") && ok;
        ok = saveEditor(list, "East Yard Gates", EditDialog::ModeEdit, dir, "tarvik-graphic-edit.png") && ok;
        list.hide();
    }
    {
        pxInstruction table;
        InstructionSetupDialog list(&window, table);
        list.create();
        ok = saveFramed(list, dir, "tarvik-instructions.png") && ok;
        ok = saveEditor(list, "Fire Alarm", EditDialog::ModeEdit, dir, "tarvik-instruction-edit.png") && ok;
        // The I/O server runs a network meanwhile.
        pxNetworkRecord network;
        // This row must go in after the ordinary instruction editor was photographed and before
        // the second one opens. "In Use" set to "Y" is what sets the locked picture apart, as both
        // open the same "Fire Alarm" row.
        network.SetText("Name", "Shot Plant");
        network.SetText("Type", "Direct");
        network.SetText("In Use", "Y");
        pxNetwork networks;
        networks.Insert(network);
        ok = saveEditor(list, "Fire Alarm", EditDialog::ModeEdit, dir, "tarvik-instruction-locked.png") && ok;
        // Taken out again so that the dialogs photographed later do not find a network in use.
        networks.Delete(network);
        list.hide();
    }
    {
        pxScript table;
        ScriptSetupDialog list(&window, table);
        list.create();
        ok = saveFramed(list, dir, "tarvik-modules.png") && ok;
        ok = saveEditor(list, "Gate Unlock", EditDialog::ModeEdit, dir, "tarvik-module-edit.png") && ok;
        list.hide();
    }
    return ok;
}

} // namespace orvessa
