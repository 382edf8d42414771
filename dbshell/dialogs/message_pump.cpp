/*
 * Runs one pass over the waiting events unless a quit has been requested.
 */
#include "dbshell/dialogs/message_pump.h"

#include "platform/ui/application.h"

#include <QCoreApplication>

namespace orvessa {

bool PumpWaitingMessages() {
    if (ui::Application::quitRequested())
        return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // An event just handled may itself have requested the quit.
    return !ui::Application::quitRequested();
}

} // namespace orvessa
