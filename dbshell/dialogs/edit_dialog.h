#pragma once
// EditDialog: the base of every record editor of the configuration programs. It fixes the
// order in which an editor opens, the caption that names the mode (1 " New", 2 and 4 "Edit",
// 3 "View", 5 " Def" over the first four characters of the caption), view mode (nothing can be
// changed, lists, labels and tabs can still be browsed, Cancel reads "&Done", no OK) and the
// save behind OK: validate, write, report a failed write; the editor closes only when the
// save succeeded.
//
// A derived editor fills the caption with SetCaptionTitle in its constructor and supplies
// WriteRecord; the other hooks have the behaviour noted.
#include "dbshell/dialogs/list_notification.h"
#include "platform/ui/dialog.h"

#include <cstdint>

class pxClass;
class pxRecord;

namespace orvessa {

// A control that view mode leaves usable: lists and list views, labels, tab controls.
bool IsBrowseControl(const QWidget *control);

class EditDialog : public ui::Dialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 1, ModeEdit = 2, ModeView = 3, ModeEditAlso = 4, ModeDefaults = 5 };
    static constexpr int HelpId = 9;
    static constexpr int CaptionSize = 40;

    EditDialog(QWidget *parent, int resourceId, int mode, pxClass *table, pxClass *secondTable);
    ~EditDialog() override;

    // Opening: controls, the window's set-up, LoadControls, ApplyViewMode, then by mode.
    virtual void EvInitDialog();
    // The set-up of the window itself (values into the controls); derived editors set their
    // help property and build tab pages here.
    virtual void SetupWindow();

    // Hooks in the order of the base's table.
    // The save behind OK; true when the editor may close.
    virtual bool SaveRecord();
    virtual bool Validate();
    virtual void LoadControls();
    virtual int ControlsToRecord(pxRecord *first, pxRecord *second);
    virtual void CmHelp();
    virtual int ApplyViewMode();
    virtual void EvListNotify(const ListNotification &notification);
    virtual void ColumnClicked(const ListNotification &notification);
    virtual int CreateControls();
    virtual void EnableBrowseControls();
    virtual void SetDefaults();
    // Non-zero when the rows were written.
    virtual int WriteRecord(int mode) = 0;
    virtual int SaveFirst(int mode);
    virtual int EnableControls();
    // A close request: the editor's open pop-ups close first, then it closes as with Cancel.
    void EvClose();
    // OK closes only when SaveRecord agrees; Cancel and the others close without a save.
    void closeWindow(int code) override;

    int Mode() const { return mode_; }
    const char *Caption() const { return caption_; }
    bool IsBusy() const { return busy_; }
    bool AskReinit() const { return askReinit_; }

protected:
    void setupWindow() override { EvInitDialog(); }
    void closeEvent(QCloseEvent *event) override;

    // Five blanks and the title: the mode word goes over the blanks.
    void SetCaptionTitle(const char *title);
    // The mode changes during the run (a new row saved first is edited from then on).
    void SetMode(int mode);

    bool busy_ = false;
    std::int32_t mode_;
    pxClass *table_;
    pxClass *secondTable_;
    char caption_[CaptionSize] = {};
    bool askReinit_ = true;

private:
    void WriteModeWord();
};

} // namespace orvessa
