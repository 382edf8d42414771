#pragma once
// ExamDialog: the base of every list dialog of the configuration programs. It shows the rows of
// its table in list 500 with the buttons Edit (501), New (502), Delete (503) and OK, applies the
// operator's right to change rows (without it Edit reads "&View..." and opens rows read-only,
// New and Delete are off), opens the record editor for the selected row in the fitting mode,
// and brings the list up to date when the editor closes with OK.
//
// A derived dialog sets its right mask, bitmap id and title id in its constructor and supplies
// CreateEditor, GetListTexts and CmDelete; the other hooks have the behaviour noted.
#include "custlib/list_box_wind.h"
#include "dbshell/dialogs/list_notification.h"
#include "platform/ui/dialog.h"
#ifndef Q_MOC_RUN // the moc does not read the concepts the table-bound boxes use
#include "custlib/pxbox.h"
#endif

#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class pxClass;

namespace orvessa {

class EditDialog;
class TDrawableButton;
class TXBitmapControl;

class ExamDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int ListId = 500, EditId = 501, NewId = 502, DeleteId = 503, DuplicateId = 504;
    static constexpr int TitleId = 510, PictureId = 512;
    // Buffers, the terminator included.
    static constexpr int KeySize = 95, TitleSize = 40, ListTextSize = 96;

    ExamDialog(QWidget *parent, int resourceId, pxClass *table, pxClass *secondTable);
    ~ExamDialog() override;

    // Opening: controls, columns, caption, the window's set-up, then SetupList.
    virtual void EvInitDialog();
    // The set-up of the window itself (values into the controls); derived dialogs set their
    // help property here.
    virtual void SetupWindow();

    // Hooks in the order of the base's table.
    virtual int AddRow(const char *rowText);
    virtual void GetSelectedName();
    virtual int DeleteRow(int row);
    virtual void CmOk();
    virtual void EditRecord(int mode);
    virtual void Refresh();
    virtual void FillList();
    virtual bool PrepareEdit(const char *key, int mode);
    virtual void CreateEditor(const char *key, int mode) = 0;
    // The list text of the edited row before and after the edit, into two buffers of
    // ListTextSize.
    virtual void GetListTexts(char *oldText, char *newText) = 0;
    virtual void CmDelete() = 0;
    virtual void CmEdit();
    virtual void CmNew();
    virtual void EvListNotify(const ListNotification &notification);
    virtual int SetupList();
    virtual void ColumnClicked(const ListNotification &notification);
    virtual int ShowMissingRecord(const std::string &tablePath);
    virtual int CreateControls();
    virtual void AfterEdit(int mode, bool refresh);
    virtual int EnableButtons();
    virtual void SetupColumns();
    virtual void RestoreLastViewed();
    virtual void SaveLastViewed();
    virtual int SelectionChanged();
    // Command 2 (Cancel, Escape) closes with 2; any other goes to the controls' handling.
    virtual void EvCommand(int id);
    // A close request: the dialog's open pop-ups close first.
    void EvClose();

    // The logged-on operator's privilege mask against the right mask, asked afresh.
    bool OperatorHasRight() const;

    TpxBox<TListBoxWind, StringList> *List() const { return list_; }
    const char *Key() const { return key_; }
    const char *TitleText() const { return titleText_; }
    EditDialog *Editor() const { return editor_.get(); }
    bool HasRight() const { return hasRight_; }
    int RowCount() const { return rowCount_; }

protected:
    void setupWindow() override { EvInitDialog(); }
    void cmOk() override { CmOk(); }
    void reject() override { EvCommand(ui::IdCancel); }
    void closeEvent(QCloseEvent *event) override;

    TpxBox<TListBoxWind, StringList> *list_ = nullptr;
    TDrawableButton *newButton_ = nullptr;
    TDrawableButton *editButton_ = nullptr;
    TDrawableButton *deleteButton_ = nullptr;
    TDrawableButton *okButton_ = nullptr;
    QLabel *titleStatic_ = nullptr;
    TXBitmapControl *picture_ = nullptr;
    std::int32_t bitmapId_ = 0;
    std::int32_t titleId_ = 0;
    std::uint32_t rightMask_ = 0;
    char key_[KeySize] = {};
    char titleText_[TitleSize] = {};
    std::unique_ptr<EditDialog> editor_;
    pxClass *table_;
    pxClass *secondTable_;
    bool hasRight_ = false;
    std::int32_t rowCount_ = 0;

private:
    void WatchList();
};

} // namespace orvessa
