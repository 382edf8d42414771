#pragma once
// Event Control Language modules: the register of the scripts the I/O server runs on events,
// table "script" (the module's name, the key by which doors, points and responses name it, and
// its file name in [Commander] ModuleDir). Menu command 113 and the response editor's button
// open the list; the editor can start the module editor program on the module's file.
// "Resident" belongs to the I/O server: a new module starts with it empty, an edit keeps it.
#include "common/pxtables/pxtables.h"
#include "hardware/catalogs/catalog_dialog.h"

#include <span>
#include <string>

namespace orvessa {

// The fields that name a module: doors, then input points, output points and responses.
std::span<const NamingField> ModuleUsers();

class ScriptEdit : public CatalogEdit {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 1075;
    static constexpr int EditModuleId = 101;

    // name and file: the list's buffer, shown when the editor opens, written back on OK.
    ScriptEdit(QWidget *parent, int mode, pxScript &table, const pxScriptRecord &loaded, std::string &name,
               std::string &file);

    // The name must not be empty nor another module's; then the row is built (BuildRecord), so
    // every refusal comes before anything is written.
    bool Validate() override;
    // Inserts the new row, or replaces the loaded one by it.
    int WriteRecord(int mode) override;
    // The form into the row: 0, or -1 when refused (an empty name; a rename of a module that
    // something names). The file is stored by the module file-name rule.
    int BuildRecord(pxScriptRecord &row);
    // The Open dialog in the module folder; a chosen file's name and extension into the file
    // name, a cancel leaves it.
    void CmBrowse();
    // Starts the module editor on the module's file in the module folder, or with nothing when
    // the file name is empty; a program that cannot start is reported.
    void CmEditModule();

    const pxScriptRecord &LoadedRow() const { return loaded_; }

private:
    pxScript &table_;
    pxScriptRecord loaded_;
    pxScriptRecord built_;
};

class ScriptSetupDialog : public CatalogDialog {
    Q_OBJECT
public:
    ScriptSetupDialog(QWidget *parent, pxScript &table);

    // Mode 1 starts from an empty row; else the row of the key, or the missing-row report and
    // no editor.
    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;

protected:
    bool DeleteNamed(const std::string &name) override;

private:
    pxScript &table_;
    pxScriptRecord row_;
    std::string name_, file_;
};

// Menu command 113: the list over a table of its own, modal over the parent.
void RunScriptSetup(QWidget *parent);

} // namespace orvessa
