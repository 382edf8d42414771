// A monitoring client on a computer of its own, for the tests of a site on several computers:
// the station as oskeln builds and runs it (site, settings and modes from the environment and
// the INI file), with lines on standard input standing in for the operator at it:
//
//   list                          "event <handle> <point> <card> <acked 0|1>" per listed event, then "end"
//   ack <handle>                  the event selected and Acknowledge pressed: "ack <handle> pressed",
//                                 or "ack <handle> not listed"
//   command <code> <target> <text>  one command to the I/O server as the command dialogs send it:
//                                 "command sent" or "command failed"
//   card <number> <group> <door>  the card program's rows of a new card in the access group, then
//                                 "addcard" for the door: "card <number> added" or "... failed: <why>"
//   seal <code> <target> <text>   "sealed <the command as the station seals it>" (nothing sent)
//
// Prints "ready <user id>" once an operator is on (the account's operator logs on by itself).
#include "client/shell/client_ids.h"
#include "client/events/ev_event.h"
#include "client/events/ev_list_box.h"
#include "client/events/ev_trigger.h"
#include "client/shell/zandrel_app.h"
#include "client/shell/zandrel_frame.h"
#include "client/shell/zandrel_window.h"
#include "common/command_seal.h"
#include "common/dde/dde_stations.h"
#include "common/ioserver_link.h"
#include "common/iodispatch.h"
#include "common/names.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "platform/ini/ini.h"
#include "programs/oskeln/resources/oskeln_resources.h"
#include "tests/support/stdin_lines.h"

#include <QTimer>

#include <iostream>
#include <sstream>
#include <string>

using namespace orvessa;

namespace {

constexpr int kAddcard = 65;

void say(const std::string &line) { std::cout << line << std::endl; }

client::EvClientListBox *listOf(ZandrelApp &app) {
    ZandrelFrame *frame = app.Frame();
    return frame ? dynamic_cast<client::EvClientListBox *>(frame->Client()->EventList()) : nullptr;
}

void list(ZandrelApp &app) {
    if (client::EvClientListBox *events = listOf(app))
        for (int row = 0; row < events->Count(); ++row) {
            client::EvEvent &e = events->EventAt(row);
            const client::EvTrigger *t = e.Trigger();
            say("event " + e.Handle() + " " + (t ? t->point : "-") + " " + (t ? t->cardNumber : "-") + " " +
                (e.IsAcknowledged() ? "1" : "0"));
        }
    say("end");
}

void acknowledge(ZandrelApp &app, const std::string &handle) {
    client::EvClientListBox *events = listOf(app);
    int row = -1;
    if (!events || !events->FindByHandle(handle, row)) {
        say("ack " + handle + " not listed");
        return;
    }
    events->SelectRow(row);
    app.Frame()->Client()->command(client::CmAcknowledgeId);
    say("ack " + handle + " pressed");
}

std::string addCard(const std::string &number, const std::string &group, const std::string &door) {
    pxCardRecord card;
    card.SetText("Number", number);
    card.SetText("Master", "N");
    card.SetText("Override AntiPassback", "N");
    if (!pxCard().Insert(card))
        return "failed: card row";
    pxCardAGRecord granted;
    granted.SetText("Card", number);
    granted.SetText("Access Group", group);
    if (!pxCardAG().Insert(granted))
        return "failed: access-group row";
    if (!IODispatch().SendCommandText(kAddcard, door.c_str(), number.c_str(), 1, 0, 0))
        return "failed: addcard not sent";
    return "added";
}

void take(ZandrelApp &app, const std::string &line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "list") {
        list(app);
    } else if (word == "ack") {
        std::string handle;
        in >> handle;
        acknowledge(app, handle);
    } else if (word == "command") {
        int code = 0;
        std::string target, text;
        in >> code >> target >> text;
        say(IODispatch().SendCommandText(static_cast<std::uint16_t>(code), target.c_str(), text.c_str(), 1, 0, 0)
                ? "command sent"
                : "command failed");
    } else if (word == "card") {
        std::string number, group, door;
        in >> number >> group >> door;
        say("card " + number + " " + addCard(number, group, door));
    } else if (word == "seal") {
        int code = 0;
        std::string target, text;
        in >> code >> target >> text;
        const auto command =
            IODispatch::CommandText(static_cast<std::uint16_t>(code), target.c_str(), 0, text.c_str(), nullptr, 0, 1, 0);
        const auto key = CommandKey::Read();
        say("sealed " + (key ? key->Seal(command.value_or("")) : command.value_or("")));
    } else {
        say("not understood: " + line);
    }
}

} // namespace

int main(int argc, char **argv) {
    RegisterOskelnResources();
    UseMonitoringClientNames();
    SetClientBuild(true);
    UseStationBuild(StationBuild::MonitoringClient);
    const std::string network = IniVocabulary[IV_Network];
    SetTcpIpMode(ini::profileFlag(network, "Networked", "N") && ini::profileFlag(network, "TCPIP", "N"));
    return RunStation(argc, argv, ProgramTable[PT_SemClient], [&] {
        ZandrelApp app(argc, argv);
        const auto input = test::OnInputLines([&](const std::string &line) { take(app, line); });
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, [&] {
            ZandrelFrame *frame = app.Frame();
            if (frame && frame->Client() && frame->Client()->IsLoggedOn()) {
                ready.stop();
                say("ready " + frame->Client()->RememberedUserId());
            }
        });
        ready.start(100);
        app.RunUntilClosed();
    }) == 0;
}
