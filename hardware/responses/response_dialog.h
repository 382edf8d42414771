#pragma once
// The Responses command: the list of event responses (ExceptionsDialog) and their editor.
// A response whose name is in angle brackets is built in and never deleted; one that a door or
// point names is not deleted either. Nothing here is queued for the I/O server.
#include "hardware/catalogs/catalog_dialog.h"
#include "hardware/responses/response_edit.h"

namespace orvessa {

class ExceptionsDialog : public CatalogDialog {
    Q_OBJECT
public:
    ExceptionsDialog(QWidget *parent, ResponseTables &tables);

    // Mode 1 starts from an empty row, so a new response inherits nothing of the one opened
    // before; else the row of the key, or the missing-row report and no editor.
    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;

    const pxExceptionRecord &Row() const { return row_; }

protected:
    // 866 for a built-in name, before 865 for a response in use.
    int DeleteRefusal(const std::string &name) override;
    bool DeleteNamed(const std::string &name) override;

private:
    ResponseTables &tables_;
    pxExceptionRecord row_;
    ResponseEditBuffer buffer_;
};

// Menu command 110: the four tables the list and its editors work on, open for the run of the
// list.
void RunResponseSetup(QWidget *parent);

} // namespace orvessa
