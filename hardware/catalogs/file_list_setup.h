#pragma once
// Graphics and instructions: named references to a picture file (table "graphic") and to a
// text file (table "instruct") that the operator stations show with an event. One list and one
// editor serve both; what the two differ in is data (FileListKind). Menu commands 111 and 112,
// and the response editor's buttons, which open the same lists over their own parent.
//
// The file name is kept as entered (usually the full path the Open dialog chose), at most 98
// characters; nothing here opens or checks the file.
#include "common/pxtables/pxtables.h"
#include "hardware/catalogs/catalog_dialog.h"

#include <string>

namespace orvessa {

// The points in which instructions differ from graphics.
struct FileListKind {
    CatalogLook list;
    int editorDialogId;
    int captionTitleId; // string captionTitleId + 1000 after the mode word
    int noName, nameTaken, renameRefused;
    const char *browseFile; // the name the Open dialog offers
    int browseFilter;       // string of the Open dialog's filter
    const char *browseTitle;
    // An editor opened with Edit is read-only while any network is in use.
    bool lockedWhileNetworksInUse;
};

struct GraphicCatalog {
    using Table = pxGraphic;
    using Row = pxGraphicRecord;
    static const FileListKind Kind;
};

struct InstructionCatalog {
    using Table = pxInstruction;
    using Row = pxInstructionRecord;
    static const FileListKind Kind;
};

template <class Catalog> class FileListEdit : public CatalogEdit {
public:
    using Table = typename Catalog::Table;
    using Row = typename Catalog::Row;

    // name and file: the list's buffer, shown when the editor opens, written back on OK.
    FileListEdit(QWidget *parent, int mode, Table &table, const Row &loaded, std::string &name, std::string &file);

    // The name must not be empty; a renamed row's old name must be unused; a new or renamed
    // row's name must be free. Nothing is written before these hold.
    bool Validate() override;
    int ApplyViewMode() override;
    // A new row is inserted; an edited one replaces the loaded row (also when only the file
    // name changed), in one step that keeps the old row when the new one cannot go in.
    int WriteRecord(int mode) override;
    void CmBrowse();

    bool IsLocked() const { return locked_; }
    const Row &LoadedRow() const { return loaded_; }

private:
    Table &table_;
    Row loaded_;
    bool locked_ = false;
};

template <class Catalog> class FileListSetupDialog : public CatalogDialog {
public:
    using Table = typename Catalog::Table;
    using Row = typename Catalog::Row;
    using Edit = FileListEdit<Catalog>;

    FileListSetupDialog(QWidget *parent, Table &table);

    // Mode 1 starts from an empty row; else the row of the key, or the missing-row report and
    // no editor.
    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    // The name as loaded and as the editor left it.
    void GetListTexts(char *oldText, char *newText) override;

protected:
    bool DeleteNamed(const std::string &name) override;

private:
    Table &table_;
    Row row_;
    std::string name_, file_;
};

extern template class FileListEdit<GraphicCatalog>;
extern template class FileListEdit<InstructionCatalog>;
extern template class FileListSetupDialog<GraphicCatalog>;
extern template class FileListSetupDialog<InstructionCatalog>;

using GraphicEdit = FileListEdit<GraphicCatalog>;
using InstructionEdit = FileListEdit<InstructionCatalog>;
using GraphicSetupDialog = FileListSetupDialog<GraphicCatalog>;
using InstructionSetupDialog = FileListSetupDialog<InstructionCatalog>;

// Menu commands 111 and 112: the list over a table of its own, modal over the parent.
void RunGraphicSetup(QWidget *parent);
void RunInstructionSetup(QWidget *parent);

} // namespace orvessa
