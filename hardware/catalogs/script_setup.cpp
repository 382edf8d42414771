/*
 * Lists and edits Event Control Language modules, each a named row with the name of a file in the
 * module folder. The list loads a row into its buffers and opens the editor over them. On a save,
 * Validate checks the name and has BuildRecord prepare built_, which WriteRecord then stores, so
 * the two must run in that order. The editor can also start the external module editor on the file
 * now shown, without saving the row.
 */
#include "hardware/catalogs/script_setup.h"

#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/find_file_dialog.h"
#include "hardware/catalogs/catalog_resources.h"
#include "hardware/catalogs/module_files.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <cstdio>

namespace orvessa {

namespace {

// The title numbers are offsets, 125 standing for string 1125 and 46 for 1046, whereas
// CaptionModules is passed to loadString unchanged.
constexpr int TitleScripts = 125, BitmapScripts = 1884, TitleModule = 46, CaptionModules = 960;
constexpr unsigned HelpScripts = 1075;
constexpr int MessageNoName = 961, MessageNameTaken = 962, MessageRenameInUse = 964, MessageDeleteInUse = 965;
constexpr int FilterModules = 979;
constexpr int FileNotFound = 2;
// Characters of the file name the module editor is started on.
constexpr std::size_t EditedFileSize = 127;

// "CCTV String" is where the response editor keeps a response's module.
constexpr NamingField Users[] = {
    {NamingTable::Doors, pxAccessPointRecord::Index("Valid String")},
    {NamingTable::Doors, pxAccessPointRecord::Index("Invalid String")},
    {NamingTable::Doors, pxAccessPointRecord::Index("Duress String")},
    {NamingTable::Doors, pxAccessPointRecord::Index("Door Ajar String")},
    {NamingTable::Doors, pxAccessPointRecord::Index("Forced Open String")},
    {NamingTable::Doors, pxAccessPointRecord::Index("Door Closed String")},
    {NamingTable::Doors, pxAccessPointRecord::Index("Command String")},
    {NamingTable::Inputs, pxInputPointRecord::Index("Open String")},
    {NamingTable::Inputs, pxInputPointRecord::Index("Closed String")},
    {NamingTable::Outputs, pxOutputPointRecord::Index("Open String")},
    {NamingTable::Outputs, pxOutputPointRecord::Index("Closed String")},
    {NamingTable::Outputs, pxOutputPointRecord::Index("Command String")},
    {NamingTable::Responses, pxExceptionRecord::Index("CCTV String")},
};

// The values follow the member order of CatalogLook. The leading numbers would still compile if
// swapped, so check them against the struct when changing either.
constexpr CatalogLook ModuleLook{TitleScripts, BitmapScripts, HelpScripts, MessageDeleteInUse, Users};

// Without a slash find_last_of gives npos, and adding 1 wraps to 0, so "gate.ecl" comes back whole
// while "C:\temp\gate.ecl" loses its folder.
std::string nameAndExtension(const std::string &path) { return path.substr(path.find_last_of("/\\") + 1); }

} // namespace

// Lends out the static array without copying it. A name that no row holds costs thirteen queries,
// spread over four tables.
std::span<const NamingField> ModuleUsers() { return Users; }

// ---- the editor ----

ScriptEdit::ScriptEdit(QWidget *parent, int mode, pxScript &table, const pxScriptRecord &loaded, std::string &name,
                       std::string &file)
    : CatalogEdit(parent, kScriptEditDialog, mode, table, TitleModule, HelpContext), table_(table), loaded_(loaded) {
    // Both strings are members of the list dialog, which therefore has to outlive this editor.
    transferBuffer().bind(kCatalogNameId, name);
    transferBuffer().bind(kCatalogFileId, file);
    respond(kCatalogBrowseId, ui::Notify::Clicked, [this] { CmBrowse(); });
    respond(EditModuleId, ui::Notify::Clicked, [this] { CmEditModule(); });
}

// The search for a taken name comes before the check for users, which sits in BuildRecord.
// Renaming a module in use to a name already taken is thus refused with message 962, not 964.
bool ScriptEdit::Validate() {
    const std::string name = Text(kCatalogNameId);
    if (name.empty())
        return Refuse(MessageNoName);
    // An unchanged name is not looked up, as the row itself would be found.
    if (mode_ == ModeNew || (mode_ == ModeEdit && name != loaded_.Text("Name"))) {
        pxScriptRecord other;
        other.SetText("Name", name);
        if (table_.Find(other))
            return Refuse(MessageNameTaken);
    }
    // The base reports any failed write as a database error: the row's own refusals come first.
    built_ = loaded_;
    // BuildRecord takes the old name from the row it is given, so built_ has to be a fresh copy of
    // loaded_ each time. Left over from an earlier attempt, it could already carry the new name
    // and the rename would go unnoticed.
    return BuildRecord(built_) == 0;
}

// Returns 0 with the row filled in, or -1 after showing the message itself, in which case the row
// is unchanged.
int ScriptEdit::BuildRecord(pxScriptRecord &row) {
    const std::string name = Text(kCatalogNameId);
    if (name.empty()) {
        Refuse(MessageNoName);
        return -1;
    }
    // Has to be read before SetText below overwrites the name in the same row.
    const std::string oldName = row.Text("Name");
    if (mode_ == ModeEdit && name != oldName && NameUsers().FirstUse(oldName, Users)) {
        Refuse(MessageRenameInUse);
        return -1;
    }
    row.SetText("Name", name);
    // What is stored can differ from what was typed: "C:\temp\gate.txt" is kept as "gate.ecl", and
    // an empty field stays empty.
    row.SetText("File", ModuleFileName(Text(kCatalogFileId)));
    return 0;
}

// Writes the row Validate prepared and does not read the controls again. Replace also needs the
// row as loaded, to find what it replaces.
int ScriptEdit::WriteRecord(int mode) {
    pxScriptRecord oldRow = loaded_;
    return mode == ModeNew ? table_.Insert(built_) : table_.Replace(oldRow, built_);
}

void ScriptEdit::CmBrowse() {
    std::string file = "*.ecl";
    FindFileDialog(this, file, res::loadString(FilterModules), "Find Script File", ModuleDir());
    // The folder is dropped because a stored name is resolved against ModuleDir in ModuleFilePath,
    // wherever the file was picked.
    if (!file.empty())
        SetText(kCatalogFileId, nameAndExtension(file));
}

// Works from the text in the field at this moment, saved or not. With an empty field the path
// passed on is empty too.
void ScriptEdit::CmEditModule() {
    std::string text = Text(kCatalogFileId);
    if (text.size() > EditedFileSize)
        text.resize(EditedFileSize);
    // Zero means the editor was started; error 2 selects the "not found" wording and other values
    // the general one.
    const int error = StartModuleEditor(ModuleFilePath(text));
    if (error == 0)
        return;
    const std::string program = ModuleEditorProgram();
    const std::string message = error == FileNotFound ? "The module editor \"" + program + "\" was not found."
                                                      : "The module editor \"" + program + "\" could not be started.";
    // Logged as well as shown, so a trace remains after the box is closed.
    std::fprintf(stderr, "orvessa: %s\n", message.c_str());
    ui::messageBox(this, message, res::loadString(CaptionModules), ui::BoxOk | ui::BoxIconExclamation);
}

// ---- the list ----

ScriptSetupDialog::ScriptSetupDialog(QWidget *parent, pxScript &table)
    : CatalogDialog(parent, table, ModuleLook), table_(table) {}

// Resets the buffers before anything else, so a new module starts blank. In the other modes the
// row is read again from the table, and if it has gone meanwhile the report is shown and no editor
// opens.
bool ScriptSetupDialog::PrepareEdit(const char *key, int mode) {
    name_.clear();
    file_.clear();
    row_ = pxScriptRecord();
    if (mode == EditDialog::ModeNew)
        return true;
    row_.SetText("Name", key);
    if (!table_.Find(row_)) {
        ShowMissingRecord(table_.FullPath());
        return false;
    }
    name_ = row_.Text("Name");
    file_ = row_.Text("File");
    return true;
}

// The editor copies row_ but shares name_ and file_, all of them set by the PrepareEdit before it.
void ScriptSetupDialog::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<ScriptEdit>(this, mode, table_, row_, name_, file_);
}

// After OK name_ holds the edited name and row_ the one loaded, which together tell the list what
// to change.
void ScriptSetupDialog::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, row_.Text("Name"));
    CopyText(newText, ListTextSize, name_.c_str());
}

// The name alone identifies the row to delete; false leaves the entry in the list.
bool ScriptSetupDialog::DeleteNamed(const std::string &name) {
    pxScriptRecord row;
    row.SetText("Name", name);
    return table_.Delete(row);
}

// ---- the command ----

void RunScriptSetup(QWidget *parent) {
    // Created first and so destroyed last, since the dialog keeps a reference to it.
    pxScript table;
    ScriptSetupDialog dialog(parent, table);
    dialog.execute();
}

} // namespace orvessa
