#pragma once
// The elevator's state dialog (3): the APM's row, its floors with their states as they are when
// it opens, the enable box and the reloads, restarts and initialisation of the panel. Unlike
// the other state dialogs, its enable box acts on the elevator even when the "apm" row is
// missing or already in the new state.
#include "ioserver/windows/apm_state_dialog.h"

namespace orvessa {

class IOElevator;

class ApmIOElevatorDialog : public ApmPropertiesDialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 3;
    static constexpr int ID_FLOORS = ID_OUTPUTS;
    static const ui::DialogResource &Resource();

    ApmIOElevatorDialog(QWidget *parent, IOElevator &elevator);

    void CmReloadAll(IOApm &apm);
    void CmReloadHolidays(IOApm &apm);
    void CmReloadTimeSchedules(IOApm &apm);
    void CmReloadCards(IOApm &apm);
    void CmInitialize(IOApm &apm);

protected:
    void fillPoints(IOApm &apm) override;
    void CmApmEnabled() override;
};

} // namespace orvessa
