#pragma once
// ExceptionDefault: the values with which a new event response starts, kept in section "Event
// Response" of the INI file. It shows the response form in the default-settings mode with both
// priority lists whatever Alert shows and the "To ..." buttons disabled; OK writes every key of
// the section (the priorities as their words), Cancel nothing. It reads and writes no row and
// queues nothing.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/responses/response_form.h"

namespace orvessa {

class ExceptionDefault : public EditDialog {
    Q_OBJECT
public:
    static constexpr int KeyCount = 10;

    // The menu handler's table object of "except", only handed to the base.
    ExceptionDefault(QWidget *parent, pxException &responses);

    int CreateControls() override;
    void LoadControls() override { FillLists(); }
    void SetDefaults() override { LoadDefaults(); }
    bool Validate() override { return true; }
    int WriteRecord(int mode) override;

    void FillLists();
    void LoadDefaults();
    void CmInitialPriority() { form_.FollowInitialPriority(); }
    ResponseForm &Form() { return form_; }

private:
    ResponseTables tables_;
    ResponseForm form_;
};

// The Response Defaults command: the dialog run modally over the window.
void RunResponseDefaults(QWidget *parent);

} // namespace orvessa
