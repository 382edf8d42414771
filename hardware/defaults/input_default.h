#pragma once
// InputPointDefault: the values with which a new input point starts, kept in section "Input
// Point" of the INI file. It shows the input point form in the default-settings mode with the
// numbers 1 to 8 and every schedule, and none of the editor's rules; OK writes every key of
// the section, Cancel nothing. It reads and writes no row and queues nothing.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/inputs/input_form.h"

namespace orvessa {

class InputPointDefault : public EditDialog {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 1103;
    static constexpr int KeyCount = 14;

    // The menu handler's table objects of "inputpt" and "point", only handed to the base.
    InputPointDefault(QWidget *parent, pxInputPoint &inputs, pxPoint &points);
    ~InputPointDefault() override;

    void SetupWindow() override;
    int CreateControls() override;
    void LoadControls() override { FillLists(); }
    int ApplyViewMode() override;
    void SetDefaults() override { LoadDefaults(); }
    bool Validate() override { return true; }
    int WriteRecord(int mode) override;

    void FillLists();
    void LoadDefaults();
    InputForm &Form() { return form_; }

private:
    pxTimeSchedule schedules_;
    pxGraphic graphics_;
    pxException responses_;
    pxScript scripts_;
    InputForm form_;
};

// The Input Point Defaults command: the dialog run modally over the window.
void RunInputPointDefaults(QWidget *parent);

} // namespace orvessa
