// ParseServerCommand: what the station does with each command of the event manager.
#include "client/shell/zandrel_window.h"

#include "common/ex_command.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <cstdio>

namespace orvessa {

using namespace client;

int ParseServerCommand(ZandrelWindow &window, const std::string &command) {
    ExCommand c;
    const ExParse parse = ParseExCommand(command, c);
    if (!parse.understood) {
        QWidget *focus = QApplication::focusWidget();
        ui::messageBox(focus ? focus : &window, "Cannot understand DDE Command", command, ui::BoxOk);
        return 0;
    }
    // A cut field is only logged; the command is still carried out with what was kept.
    if (parse.cut)
        std::fprintf(stderr, "orvessa: event manager: a field longer than its limit was cut: %s\n", command.c_str());
    switch (ExVerbCode(c.verb)) {
    case ExAck:
    case ExAbClear:
        // Comes before the event is touched, because over datagrams this call may first resume a
        // stopped link and make the list forget its requests.
        window.NoteServerAlive();
        window.EventAcknowledged(c.handle, ExVerbCode(c.verb) == ExAbClear);
        break;
    case ExAbAdd:
        window.NoteServerAlive();
        if (ClientEventList *list = window.EventList())
            list->AddEventFromManager(c.handle, c.text1);
        break;
    case ExComment:
        window.NoteServerAlive();
        window.EventCommented(c.handle);
        break;
    case ExAaControl: window.NoteServerAlive(); break;
    // The one handled verb that does not call NoteServerAlive: over datagrams a repeated stop
    // would otherwise clear the reconnect wish and send ExClientStart to a server that has just
    // said it stopped.
    case ExServerStop: window.ServerStopped(); break;
    default: break; // the client's own verbs, and names that are none
    }
    return 0;
}

} // namespace orvessa
