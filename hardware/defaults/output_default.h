#pragma once
// OutputPointDefault: the values with which a new output point starts, kept in section "Output
// Point" of the INI file. It shows the output point form in the default-settings mode with the
// numbers 1 to 4, the pulse lengths 0 to 9 and every schedule, and none of the editor's rules;
// OK writes every key of the section, Cancel nothing. It reads and writes no row and queues
// nothing.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/outputs/output_form.h"

namespace orvessa {

class OutputPointDefault : public EditDialog {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 22;
    static constexpr int KeyCount = 14;

    // The menu handler's table objects of "outputpt" and "point", only handed to the base.
    OutputPointDefault(QWidget *parent, pxOutputPoint &outputs, pxPoint &points);
    ~OutputPointDefault() override;

    void SetupWindow() override;
    int CreateControls() override;
    void LoadControls() override { FillLists(); }
    int ApplyViewMode() override;
    void SetDefaults() override { LoadDefaults(); }
    bool Validate() override { return true; }
    int WriteRecord(int mode) override;

    void FillLists();
    void LoadDefaults();
    OutputForm &Form() { return form_; }

private:
    pxTimeSchedule schedules_;
    pxGraphic graphics_;
    pxException responses_;
    pxScript scripts_;
    OutputForm form_;
};

// The Output Point Defaults command: the dialog run modally over the window.
void RunOutputPointDefaults(QWidget *parent);

} // namespace orvessa
