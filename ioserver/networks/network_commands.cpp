// The commands of the network window, decided here so that the window only shows them: the
// per-APM commands of menu 3 for the APM of the selected row, and the view commands of menu
// 1009.
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "platform/msgbox/msgbox.h"

#include <memory>

namespace orvessa {

namespace {

bool confirmed() {
    return msgbox::showMessage("Are you sure?", "WARNING", {msgbox::Buttons::yesNo, msgbox::Icon::question}) ==
           msgbox::Answer::yes;
}

// Relies on the view command numbers lying in one unbroken run from CM_LARGE_ICONS to
// CM_AUTO_ARRANGE; a command numbered inside that run would skip the privilege check in
// CommandEnabled.
bool isViewCommand(int command) {
    return command >= IONetwork::CM_LARGE_ICONS && command <= IONetwork::CM_AUTO_ARRANGE;
}

} // namespace

// The pointer is borrowed from the list row and is null when the selected row is negative. It must
// not be kept across a message box, because the APM can be destroyed meanwhile.
IOApm *IONetwork::selectedApm() const {
    const int row = list_.selectedRow();
    return row >= 0 ? list_.at(row).apm : nullptr;
}

bool IONetwork::CommandEnabled(int command) const {
    if (isViewCommand(command))
        return true;
    const IOApm *apm = selectedApm();
    // Without a selected APM, or without the privilege bit, the per-APM commands are off whatever
    // the model is.
    if (!apm || (ServerServices().PrivilegeMask() & kApmCommandPrivilege) == 0)
        return false;
    switch (command) {
    // Compares by the order of ApmModel: 4420e is 3, so 4420e, 4420p, 4420k and the elevator pass,
    // while 4410 (1) and 4420 (2) do not. A new model has to be numbered with this in mind.
    case CM_RELOAD_CARDS: return apm->model() >= APM_4420E;
    case CM_COLD_RESTART:
    case CM_WARM_RESTART: return apm->model() >= APM_4420P;
    case CM_RELOAD_TIME_SCHEDULES:
    case CM_RELOAD_HOLIDAYS:
    case CM_RELOAD_ALL:
    case CM_INITIALIZE_APM:
    case CM_PROPERTIES: return true;
    default: return false;
    }
}

bool IONetwork::CommandChecked(int command) const {
    switch (command) {
    case CM_LARGE_ICONS:
    case CM_SMALL_ICONS:
    case CM_LIST:
    // The list type is the command's distance from CM_LARGE_ICONS, so large icons is type 0.
    // RunCommand stores it by the same subtraction, and the two must stay in step.
    case CM_DETAIL: return listType() == command - CM_LARGE_ICONS;
    case CM_SORT_BY_NUMBER: return !sortByName();
    case CM_SORT_BY_NAME: return sortByName();
    case CM_AUTO_ARRANGE: return list_.autoArrange();
    default: return false;
    }
}

void IONetwork::RunCommand(int command) {
    switch (command) {
    case CM_LARGE_ICONS:
    case CM_SMALL_ICONS:
    case CM_LIST:
    case CM_DETAIL:
        setListType(command - CM_LARGE_ICONS);
        if (list_.onReset)
            list_.onReset();
        return;
    case CM_SORT_BY_NUMBER:
    case CM_SORT_BY_NAME:
        setSortByName(command == CM_SORT_BY_NAME);
        list_.Sort(sortByName());
        return;
    case CM_AUTO_ARRANGE: list_.setAutoArrange(!list_.autoArrange()); return;
    default: break;
    }
    // The enabled test is repeated here, so a command that arrives without passing through a
    // greyed menu still needs the selection, the privilege and the right model.
    if (IOApm *apm = selectedApm(); apm && CommandEnabled(command))
        runApmCommand(command, *apm);
}

void IONetwork::runApmCommand(int command, IOApm &apm) {
    // A tick runs while a box waits for the operator and may destroy the APM: after each
    // question (its own ones too) it is taken up again through its handle.
    const std::weak_ptr<IOApm *> handle = apm.Handle();
    // Two ways of being gone are covered: lock fails once the last owner of the handle has let go,
    // and the held pointer is null when the APM's destructor has run but a callback still keeps
    // the handle alive.
    const auto live = [&handle]() -> IOApm * {
        const std::shared_ptr<IOApm *> held = handle.lock();
        return held ? *held : nullptr;
    };
    const auto confirmedLive = [&]() -> IOApm * { return confirmed() ? live() : nullptr; };
    switch (command) {
    case CM_RELOAD_CARDS:
        if (IOApm *still = confirmedLive())
            still->ReloadCards();
        break;
    case CM_RELOAD_TIME_SCHEDULES:
        if (IOApm *still = confirmedLive())
            still->ReloadTimeSchedules();
        break;
    case CM_RELOAD_HOLIDAYS: apm.ReloadHolidays(); break;
    case CM_RELOAD_ALL:
        // One question covers the three reloads, yet the APM is looked up again before each, since
        // the reload before it may have let a tick run. If it is gone, the remaining steps are
        // skipped.
        if (IOApm *still = confirmedLive()) {
            still->ReloadHolidays();
            if ((still = live()))
                still->ReloadTimeSchedules();
            if ((still = live()))
                still->ReloadCards();
        }
        break;
    case CM_INITIALIZE_APM:
        if (IOApm *still = confirmedLive())
            still->Reinitialize();
        break;
    case CM_COLD_RESTART:
        if (IOApm *still = confirmedLive())
            still->ColdRestart();
        break;
    case CM_WARM_RESTART:
        if (IOApm *still = confirmedLive())
            still->WarmRestart();
        break;
    case CM_PROPERTIES: apm.OpenStateDialog(); break;
    default: break;
    }
}

void IONetwork::OnColumnClick(int column) {
    if (column == 0 || column == 1)
        RunCommand(sortByName() ? CM_SORT_BY_NUMBER : CM_SORT_BY_NAME);
}

} // namespace orvessa
