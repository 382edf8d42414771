/*
 * Lists and edits graphics and instructions with one pair of templates, steered by the Kind
 * constant of each catalog. The list's PrepareEdit loads a row into its buffers, CreateEditor
 * opens the editor over them, and GetListTexts reports the old and new name afterwards. In the
 * editor, Validate has to pass before WriteRecord inserts or replaces the row. The name and file
 * strings belong to the list and are shared with the editor, which keeps its own copy of the
 * loaded row for comparison.
 */
#include "hardware/catalogs/file_list_setup.h"

#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/find_file_dialog.h"
#include "dbshell/queue/related_tables.h"
#include "hardware/catalogs/catalog_resources.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"

namespace orvessa {

namespace {

// The rows that use a graphic, in the order they are asked; an instruction only responses use.
constexpr NamingField GraphicUsers[] = {
    {NamingTable::Doors, pxAccessPointRecord::Index("Graphic")},
    {NamingTable::Inputs, pxInputPointRecord::Index("Open Graphic")},
    {NamingTable::Inputs, pxInputPointRecord::Index("Closed Graphic")},
    {NamingTable::Outputs, pxOutputPointRecord::Index("Open Graphic")},
    {NamingTable::Outputs, pxOutputPointRecord::Index("Closed Graphic")},
    {NamingTable::Responses, pxExceptionRecord::Index("Graphics")},
};
constexpr NamingField InstructionUsers[] = {
    {NamingTable::Responses, pxExceptionRecord::Index("Instructions")},
};

} // namespace

// The table of differences.
const FileListKind GraphicCatalog::Kind{
    .list = {.titleId = 124, .bitmapId = 1882, .helpContext = 1072, .deleteRefused = 905, .users = GraphicUsers},
    .editorDialogId = kGraphicEditDialog,
    .captionTitleId = 25,
    .noName = 901,
    .nameTaken = 902,
    .renameRefused = 904,
    .browseFile = "*.BMP",
    .browseFilter = 919,
    .browseTitle = "Find Bitmap",
    .lockedWhileNetworksInUse = false,
};

// An instruction has one naming field, so checking its use takes a single query, against up to six
// for a graphic. The list dialog keeps a reference to the list member, so a Kind must outlive the
// dialogs; as a static it does.
const FileListKind InstructionCatalog::Kind{
    .list = {.titleId = 123, .bitmapId = 1883, .helpContext = 1075, .deleteRefused = 885, .users = InstructionUsers},
    .editorDialogId = kInstructionEditDialog,
    .captionTitleId = 24,
    .noName = 881,
    .nameTaken = 882,
    .renameRefused = 884,
    .browseFile = "*.TXT",
    .browseFilter = 899,
    .browseTitle = "Find Instruction File",
    .lockedWhileNetworksInUse = true,
};

// ---- the editor ----

template <class Catalog>
FileListEdit<Catalog>::FileListEdit(QWidget *parent, int mode, Table &table, const Row &loaded, std::string &name,
                                    std::string &file)
    : CatalogEdit(parent, Catalog::Kind.editorDialogId, mode, table, Catalog::Kind.captionTitleId,
                  Catalog::Kind.list.helpContext),
      table_(table), loaded_(loaded) {
    // The buffer is bound to strings owned by the list dialog, so the list must outlive its
    // editor.
    transferBuffer().bind(kCatalogNameId, name);
    transferBuffer().bind(kCatalogFileId, file);
    respond(kCatalogBrowseId, ui::Notify::Clicked, [this] { CmBrowse(); });
}

// The lock is decided after the base has applied its own view mode. The networks are asked about
// only for an edit in a catalog that wants the lock, so a new instruction can still be entered
// while a network is in use. Once set, locked_ stays set for the life of the editor.
template <class Catalog> int FileListEdit<Catalog>::ApplyViewMode() {
    EditDialog::ApplyViewMode();
    if (Catalog::Kind.lockedWhileNetworksInUse && mode_ == ModeEdit && RelatedTables().IsAnyNetworkInUse()) {
        locked_ = true;
        MakeReadOnly();
    }
    return 0;
}

// Checks run in a fixed order: lock, empty name, old name in use, new name taken. The first that
// fails shows its message, except that the lock refuses silently.
template <class Catalog> bool FileListEdit<Catalog>::Validate() {
    const FileListKind &kind = Catalog::Kind;
    if (locked_)
        return false; // a read-only form saves nothing, however OK was asked

    const std::string name = Text(kCatalogNameId);
    if (name.empty())
        return Refuse(kind.noName);
    const std::string loadedName = loaded_.Text("Name");
    // The comparison is exact, so changing "Gate" to "gate" counts as a rename and passes through
    // both checks below.
    const bool renamed = mode_ == ModeEdit && name != loadedName;
    // It is the old name that must be unused, because other rows hold that one and would be left
    // pointing at nothing.
    if (renamed && NameUsers().FirstUse(loadedName, kind.list.users))
        return Refuse(kind.renameRefused);
    // An edit that keeps its name skips the lookup, which would find the row being edited and
    // refuse it as taken.
    if (mode_ == ModeNew || renamed) {
        Row other;
        other.SetText("Name", name);
        if (table_.Find(other))
            return Refuse(kind.nameTaken);
    }
    return true;
}

// Both rows start as copies of the loaded one, so fields the form does not show keep their values.
// For a new row loaded_ is the empty row that PrepareEdit left.
template <class Catalog> int FileListEdit<Catalog>::WriteRecord(int mode) {
    Row oldRow = loaded_;
    Row newRow = loaded_;
    newRow.SetText("Name", Text(kCatalogNameId));
    newRow.SetText("Filename", Text(kCatalogFileId));
    return mode == ModeNew ? table_.Insert(newRow) : table_.Replace(oldRow, newRow);
}

// A cancelled Open dialog leaves the file name as it was.
template <class Catalog> void FileListEdit<Catalog>::CmBrowse() {
    const FileListKind &kind = Catalog::Kind;
    // This string works both ways: it goes in as the pattern to offer and comes back as the chosen
    // file, or empty.
    std::string file = kind.browseFile;
    FindFileDialog(this, file, res::loadString(kind.browseFilter), kind.browseTitle, "");
    if (!file.empty())
        SetText(kCatalogFileId, file);
}

// ---- the list ----

template <class Catalog>
FileListSetupDialog<Catalog>::FileListSetupDialog(QWidget *parent, Table &table)
    : CatalogDialog(parent, table, Catalog::Kind.list), table_(table) {}

// The buffers are cleared first so that nothing from the previous edit shows up in a new row or
// remains after a failed lookup.
template <class Catalog> bool FileListSetupDialog<Catalog>::PrepareEdit(const char *key, int mode) {
    name_.clear();
    file_.clear();
    row_ = Row();
    if (mode == EditDialog::ModeNew)
        return true;
    row_.SetText("Name", key);
    // Find looks the row up by the name just set and fills in the rest, which is why Filename can
    // be read below.
    if (!table_.Find(row_)) {
        ShowMissingRecord(table_.FullPath());
        return false;
    }
    name_ = row_.Text("Name");
    file_ = row_.Text("Filename");
    return true;
}

// Relies on PrepareEdit having just run: the key is ignored, since row_, name_ and file_ already
// hold what it led to.
template <class Catalog> void FileListSetupDialog<Catalog>::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<Edit>(this, mode, table_, row_, name_, file_);
}

// row_ still has the name as loaded, while name_ has been overwritten by the editor's OK. For a
// new row the old text is empty.
template <class Catalog> void FileListSetupDialog<Catalog>::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, row_.Text("Name"));
    CopyText(newText, ListTextSize, name_.c_str());
}

// Only the name is filled in to identify the row. A false result makes CmDelete keep the list
// entry.
template <class Catalog> bool FileListSetupDialog<Catalog>::DeleteNamed(const std::string &name) {
    Row row;
    row.SetText("Name", name);
    return table_.Delete(row);
}

// The member definitions live in this source file and the header declares these instances extern,
// so a further catalog needs its lines in both places or it will not link.
template class FileListEdit<GraphicCatalog>;
template class FileListEdit<InstructionCatalog>;
template class FileListSetupDialog<GraphicCatalog>;
template class FileListSetupDialog<InstructionCatalog>;

// ---- the commands ----

void RunGraphicSetup(QWidget *parent) {
    // Declared before the dialog, so it is destroyed after it; the dialog and its editor hold
    // references to the table.
    pxGraphic table;
    GraphicSetupDialog dialog(parent, table);
    dialog.execute();
}

void RunInstructionSetup(QWidget *parent) {
    // Must likewise outlive the dialog, which works on it by reference.
    pxInstruction table;
    InstructionSetupDialog dialog(parent, table);
    dialog.execute();
}

} // namespace orvessa
