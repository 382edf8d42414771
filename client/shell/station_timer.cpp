// ZandrelWindow: the one-second timer.
#include "client/shell/zandrel_window.h"

#include "client/events/ev_event.h"
#include "client/events/ev_response.h"
#include "client/shell/zandrel_frame.h"
#include "common/ioserver_link.h"
#include "common/timedate.h"

#include <QApplication>

namespace orvessa {

void ZandrelWindow::evTimer(int id) {
    if (id == TimerId)
        OnTimer();
}

void ZandrelWindow::OnTimer() {
    KeepLogonDialogInFront();
    tick_ = (tick_ + 1) % 5;
    const bool minute = StepSeconds();
    StepAlertLoading();
    if (!StepServerLink())
        return;
    if (minute) {
        ClearResponseCache();
        KeepSecondsInStep();
        CatchUpStoredAlerts();
    }
    SoundAlarm();
    EnableCommands();
}

bool ZandrelWindow::StepSeconds() {
    if (++seconds_ == 60)
        seconds_ = 0;
    return seconds_ == 0;
}

void ZandrelWindow::KeepSecondsInStep() {
    if (const int second = timedate().Second(); second != 0)
        seconds_ = second;
}

// The logon box stays in front of everything while it is open.
void ZandrelWindow::KeepLogonDialogInFront() {
    if (!logonDialog_ || QApplication::activeWindow() == logonDialog_)
        return;
    QWidget *frame = window();
    frame->show();
    frame->activateWindow();
    frame->raise();
    logonDialog_->show();
    logonDialog_->activateWindow();
    logonDialog_->raise();
}

void ZandrelWindow::StepAlertLoading() {
    if (alertLoadCountdown_ == 0) {
        alertLoadCountdown_ = -1;
        if (eventList_)
            eventList_->StartLoadingAlerts();
    } else if (alertLoadCountdown_ > 0) {
        --alertLoadCountdown_;
    }
}

// Datagrams do not arrive while the link to the event manager is down, and nothing says one
// was lost: once a minute a station in TCP/IP mode reads the stored alerts again, taking the
// events and acknowledgements it missed. A station keeping its own rows has nothing to miss.
void ZandrelWindow::CatchUpStoredAlerts() {
    if (IsTcpIpMode() && alertLoadCountdown_ < 0 && !client::CurrentEvEventKeeper())
        alertLoadCountdown_ = 0;
}

// The event responses read since the last minute are read afresh.
void ZandrelWindow::ClearResponseCache() { client::ClearResponseCache(); }

// The alarm sounds again on every tick while the event list holds an alarm.
void ZandrelWindow::SoundAlarm() {
    if (eventList_)
        sounds_.Sound(eventList_->ActiveAlarmLevel());
}

} // namespace orvessa
