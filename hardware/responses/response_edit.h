#pragma once
// ExceptionEdit: the editor of one event response (a row of table "except"): its name, log,
// history, alert with two priorities, instruction, graphic (and whether it opens by itself)
// and Event Control Language module. It checks and writes only that row; doors and points
// that name the response are not touched and nothing is queued for the I/O server. A response
// that doors or points use keeps its name; seven built-in names and every name while a
// network is in use cannot change.
//
// The Where Used button lists the doors and points that name the response as it is stored.
#include "hardware/catalogs/catalog_dialog.h"
#include "hardware/responses/response_form.h"

#include <string>

class StringPairList;

namespace orvessa {

// The list's editor buffer: the name and four check states, shown when the editor opens and
// written back on OK.
struct ResponseEditBuffer {
    std::string name;
    bool log = true, history = true, alert = true, autoDisplay = true;
};

class ExceptionEdit : public CatalogEdit {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 1066;

    // base: the row as the list read it (an empty row for a new response).
    ExceptionEdit(QWidget *parent, int mode, ResponseTables &tables, const pxExceptionRecord &base,
                  ResponseEditBuffer &buffer);

    void SetupWindow() override;
    int CreateControls() override;
    void LoadControls() override { FillLists(); }
    int ApplyViewMode() override;
    void SetDefaults() override { LoadDefaults(); }
    bool Validate() override;
    int WriteRecord(int mode) override;

    void FillLists();
    void LoadDefaults();
    void ShowPriorities();
    void FormToRecord(pxExceptionRecord &row) const;
    // The doors and points that name the response under its stored name.
    void CollectUses(const std::string &name, StringPairList &uses);

    void CmAlert();
    void CmCctv();
    void CmCctvSetup();
    void CmInitialPriority();
    void CmToGraphics();
    void CmToInstructions();
    void CmToScripts();
    void CmWhereUsed();

    ResponseForm &Form() { return form_; }
    const pxExceptionRecord &BaseRow() const { return base_; }

private:
    // Runs the catalog's list over the editor, then refills the name list keeping its text.
    template <class List, class Table> void RunCatalog(int listId, Table &table);

    ResponseTables &tables_;
    pxExceptionRecord base_;
    ResponseForm form_;
};

} // namespace orvessa
