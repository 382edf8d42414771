/*
 * Carries events and state changes out through the main window, which supplies the DDE service,
 * the datagram sender, the notices and the mode flags. An event takes one of two ways, chosen
 * afresh at each call; a state change takes both of its ways, DDE first and the mailslot second.
 * An exception while setting the DDE item is caught, logged and shown, so the mailslot step still
 * runs.
 */
#include "ioserver/publishing/publisher.h"

#include "ioserver/publishing/event_sender.h"
#include "ioserver/publishing/event_text.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/publishing/service.h"
#include "ioserver/publishing/notices.h"
#include "ioserver/publishing/state_change_broadcast.h"
#include "platform/ini/ini.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace orvessa {

void ServerPublisher::publishException(const std::string &response, const NMessage &message,
                                       const std::string &network, const std::string &apm, const std::string &point) {
    // A message left without a time happened now.
    std::string text;
    if (message.time != 0) {
        text = EventText(response, message, network, apm, point);
    } else {
        // The caller's message is const, so the time goes into a copy; the other fields pass
        // unchanged.
        NMessage stamped = message;
        stamped.time = NMessage::OrNow(0);
        text = EventText(response, stamped, network, apm, point);
    }
    if (window_.EventDatagrams())
        window_.SendEventDatagram(text, window_.ServerAddress());
    else
        window_.Service()->Event()->SetException(text);
    if (window_.DebugMode())
        countException();
}

void ServerPublisher::publishStateChange(const std::string &network, const std::string &apm,
                                         const std::string &point) {
    const std::string text = ObjectPath(network, apm, point);
    setChangeOfState(text);
    BroadcastStateChange(text, window_.Notices());
}

// The DDE readers' copy; the mailslot readers get theirs whatever happens here.
void ServerPublisher::setChangeOfState(const std::string &text) {
    try {
        window_.Service()->Event()->SetChangeOfState(text);
    } catch (const std::exception &failure) {
        char number[16];
        std::snprintf(number, sizeof number, "%X", static_cast<unsigned>(errno));
        ServerNotices::Log(std::string("change of state ") + text + " not set: " + failure.what());
        // The box is keyed by caption and number: the same number again, while it is open, only
        // adds log lines.
        window_.Notices().Show(number, "Change of State Error in Hex");
    }
}

void ServerPublisher::countException() {
    // Text without a leading number reads as 0, so the count then starts again at 1.
    const long count = std::strtol(ini::profileString("IO Debug", "Exceptions", "0").c_str(), nullptr, 10);
    ini::writeProfileString("IO Debug", "Exceptions", std::to_string(count + 1));
}

} // namespace orvessa
