/*
 * Holds the message texts, file filters and editor layouts of the three catalogs and hands them to
 * the resource layer. Graphics and instructions share one layout function, while modules have
 * their own with one more button. The dialogs refer to all of this by number, so registration has
 * to come before a dialog is built or a message is loaded.
 */
#include "hardware/catalogs/catalog_resources.h"

#include "dbshell/shell/config_resources.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

// 882 and 902 are new: a name another row holds is refused with them before anything is written.
constexpr res::StringEntry kMessages[] = {
    {881, "An Instruction Must Have a Name."},
    {882, "This Instruction name is already being used."},
    {884, "You cannot rename Instructions which are being used."},
    {885, "To DELETE this Instruction you must first : \n    a) Remove it from all Exceptions using it."},
    {899, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"},
    {901, "A Graphic Must Have a Name."},
    {902, "This Graphic name is already being used."},
    {904, "You cannot rename a Graphic which is being used."},
    {905, "To DELETE this Graphic you must first : \n    a) Remove it from all Exceptions using it."},
    {919, "Bitmap Files (*.bmp)|*.bmp|"},
    {961, "A Module Must Have a Name."},
    {962, "This Module name is already being used."},
    {964, "You cannot rename a Module which is associated with a point or event."},
    {965, "To DELETE this Module you must first : \n    a) Remove it from all Points using it."},
    {979, "Module Files (*.ecl)|*.ecl|All Files (*.*)|*.*|"},
};

// Shared by both layouts, so a change here resizes the name and file fields of all three editors.
constexpr int NameWidth = 220, FileWidth = 340;

// The ids of the name, file and Browse controls are the same whatever id and title are passed,
// which lets one editor template bind them for both catalogs. The file field takes up to 98
// characters.
ui::DialogResource fileListEditor(int id, const char *title, const char *nameLabel) {
    return {id,
            title,
            {
                {IdNone, ControlKind::Label, nameLabel},
                {kCatalogNameId, ControlKind::Edit, "", ui::StyleNone, 30, NameWidth},
                {IdNone, ControlKind::Label, "&FileName :"},
                {kCatalogFileId, ControlKind::Edit, "", ui::StyleNone, 98, FileWidth},
                {kCatalogBrowseId, ControlKind::PushButton, "&Browse...", ui::StyleBeside},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
            }};
}

// Uses the same ids for name, file and Browse as fileListEditor, but the file field's limit is 128
// instead of 98, and button 101 is added for opening the module itself.
ui::DialogResource scriptEditor() {
    return {kScriptEditDialog,
            "Event Control Language",
            {
                {IdNone, ControlKind::Label, "Module Description:"},
                {kCatalogNameId, ControlKind::Edit, "", ui::StyleNone, 30, NameWidth},
                {IdNone, ControlKind::Label, "Module File Name:"},
                {kCatalogFileId, ControlKind::Edit, "", ui::StyleNone, 128, FileWidth},
                {kCatalogBrowseId, ControlKind::PushButton, "&Browse...", ui::StyleBeside},
                {101, ControlKind::PushButton, "&Edit/Create Module"},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
            }};
}

} // namespace

// The dialog constructors call this through a comma expression in the arguments of their base
// class, so the resources exist before the base receives the dialog's id. Calling it again costs
// next to nothing.
void RegisterCatalogResources() {
    static std::once_flag once;
    // A second thread arriving during the first call waits until it has finished. If the
    // registration throws, the flag stays unset and the next call runs the whole block again.
    std::call_once(once, [] {
        RegisterConfigResources();
        res::registerStrings(kMessages);
        // One layout registered under two ids; only the title and the label of the name field
        // differ.
        ui::registerDialogResource(fileListEditor(kGraphicEditDialog, "Graphic Setup", "&Graphic Name :"));
        ui::registerDialogResource(fileListEditor(kInstructionEditDialog, "Instruction Setup", "&Instruction Name :"));
        ui::registerDialogResource(scriptEditor());
    });
}

} // namespace orvessa
