#pragma once
// AccessPointDefault: the values with which a new door starts, kept in section "Door" of the
// INI file. It shows the door form in the default-settings mode, as the door of a two-door
// APM, with every control on its page visible and enabled; OK writes every key of the
// section, Cancel nothing. It reads and writes no row and queues nothing.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/doors/door_form.h"

namespace orvessa {

class AccessPointDefault : public EditDialog {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 1080;
    static constexpr int DoorCount = 2;
    static constexpr int KeyCount = 31;

    // The menu handler's table objects of "accesspt" and "point", only handed to the base.
    AccessPointDefault(QWidget *parent, pxAccessPoint &doors, pxPoint &points);
    ~AccessPointDefault() override;

    void SetupWindow() override;
    int CreateControls() override;
    void LoadControls() override { FillLists(); }
    int ApplyViewMode() override;
    void SetDefaults() override { LoadDefaults(); }
    bool Validate() override { return true; }
    int WriteRecord(int mode) override;

    void FillLists();
    void LoadDefaults();
    void NumberChanged();
    DoorForm &Form() { return form_; }

private:
    std::string Text(int id) const;

    pxException responses_;
    pxGraphic graphics_;
    pxScript scripts_;
    pxTimeSchedule schedules_;
    DoorForm form_;
};

// The Door Defaults command: the dialog run modally over the window.
void RunDoorDefaults(QWidget *parent);

} // namespace orvessa
