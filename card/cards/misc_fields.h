#pragma once
// The 18 miscellaneous card fields (dialog 604 "Edit Miscellaneous Fields"). A site names the
// fields once ([Misc Fields], keyed by the misc table's field names "Field_1" ... "Field_18");
// each card keeps its values in one `miscfld` row and a new card starts from [Card]'s values.
// MiscFieldDefault renames the fields; MiscFieldEdit edits one card's values (modes 1, 2, 3)
// or the values of new cards (mode 5). Fields 1-10 are on the first page, 11-18 (the badge
// fields) on the second.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"

#include <string>

namespace orvessa {

class TNameEdit;
class TTabSheet;

void RegisterMiscFieldResources();

// The key of field i (1 to 18): the misc table's name of the field.
std::string MiscFieldKey(pxMisc &table, int i);
// The display name of field i, the key itself when [Misc Fields] has none.
std::string MiscFieldName(const std::string &key);

// The two pages, the labels and the edits both dialogs share.
class MiscFieldDialog : public EditDialog {
    Q_OBJECT
public:
    static constexpr int DialogId = 604;
    static constexpr unsigned HelpContext = 81;
    static constexpr int FieldCount = 18, FirstPageFields = 10;
    static constexpr int FirstEditId = 150, FirstLabelId = 170, OldHeadingId = 190, NewHeadingId = 191, TabsId = 200;
    // Characters a name or a value holds.
    static constexpr int FieldLength = 25;

    ~MiscFieldDialog() override;

    int CreateControls() override;
    void SetupWindow() override;
    void PageChanged();

    // Field i, 1 to 18.
    TNameEdit *Edit(int i) const { return edits_[i - 1]; }
    void SetLabel(int i, const std::string &text);
    std::string EditText(int i) const;
    TTabSheet *Tabs() const { return tabs_; }

protected:
    MiscFieldDialog(QWidget *parent, int mode);

private:
    TNameEdit *edits_[FieldCount] = {};
    TTabSheet *tabs_ = nullptr;
};

// Command 103 "Misc Field Names".
class MiscFieldDefault : public MiscFieldDialog {
    Q_OBJECT
public:
    static constexpr int Title = 33; // string 1033 "Setup Miscellaneous Fields"

    MiscFieldDefault(QWidget *parent, pxMisc &misc);

    void SetupWindow() override;
    void SetDefaults() override; // LoadDefaults: the names as old and new
    int WriteRecord(int mode) override;

private:
    pxMisc &misc_;
};

// What the card editor and the card defaults hand the field editor: the card number, and
// whether the values changed (set by OK).
struct MiscFieldLink {
    std::string number;
    bool changed = false;
};

class MiscFieldEdit : public MiscFieldDialog {
    Q_OBJECT
public:
    static constexpr int Title = 32; // string 1032 "Miscellaneous Fields"

    MiscFieldEdit(QWidget *parent, MiscFieldLink &link, int mode);

    void SetupWindow() override;
    void LoadControls() override; // LoadFields
    int WriteRecord(int mode) override;

    // [Card]'s values for a new card into the old record.
    void LoadDefaults();
    const pxMiscRecord &OldRecord() const { return old_; }

private:
    // Mode 2: the card's row replaced in one run of changes; a refused insert keeps the old row.
    bool ReplaceRow();

    MiscFieldLink &link_;
    std::string number_;
    pxMiscRecord old_, new_;
    pxMisc misc_;
};

// Command 103: the names over a misc table of the command's own.
void RunMiscFieldNames(QWidget *parent);

} // namespace orvessa
