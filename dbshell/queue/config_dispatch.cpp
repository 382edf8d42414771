/*
 * Settles where commands go when the sender is built, then wraps the shared sender so that each
 * command ends with one of three results. Send sorts out what can never leave before it judges
 * delivery, and keeps the result for the caller to read. A change between delivered and not
 * delivered passes to NoteDelivery, which logs only the turn.
 */
#include "dbshell/queue/config_dispatch.h"

#include "common/ioserver_link.h"
#include "common/names.h"
#include "platform/ini/ini.h"

#include <cstdio>

namespace {

constexpr std::size_t kServerNameBuffer = 80;
constexpr const char *kDefaultServerName = "Server";
constexpr const char *kThisComputer = ".";

ConfigDispatch *programSender = nullptr;

std::string mailslotServer(int networkedFlag) {
    using namespace orvessa;
    if (networkedFlag == 0)
        return kThisComputer;
    return ini::profileString(IniVocabulary[IV_Network], IniVocabulary[IV_ServerName], kDefaultServerName,
                              kServerNameBuffer);
}

} // namespace

int ReadNetworkedFlag() {
    using namespace orvessa;
    return ini::profileInt(IniVocabulary[IV_Network], "Networked", 0);
}

ConfigDispatch::ConfigDispatch(int networkedFlag) : IODispatch(mailslotServer(networkedFlag)) {}

bool ConfigDispatch::Send(std::uint16_t code, const char *target, std::int32_t number, const char *text,
                          const char *extra, CommandTime time, std::int32_t priority, std::int32_t latency) {
    // Settled before the base class is called, so a code without a verb leaves failure_ and the
    // outage state untouched.
    if (!VerbOf(code)) {
        last_ = SendResult::neverSendable;
        return false;
    }
    // Found out beforehand because a false from the base call could mean either a refused field or
    // a failed delivery, and only the second is worth another try.
    const bool refused = ForgingField(target, text, extra) != nullptr;
    failure_.clear();
    // A refused field is reported by the sender itself; it never reaches the server.
    const bool delivered = IODispatch::Send(code, target, number, text, extra, time, priority, latency);
    // A refused field says nothing about the server, so NoteDelivery is not told.
    if (refused) {
        last_ = SendResult::neverSendable;
        return false;
    }
    last_ = delivered ? SendResult::sent : SendResult::deliveryFailed;
    NoteDelivery(delivered);
    return delivered;
}

bool ConfigDispatch::SendDatagram(const std::string &command) {
    if (datagrams_)
        return datagrams_(command.c_str(), ServerAddress().Text());
    return IODispatch::SendDatagram(command);
}

// Kept for the outage's first line, rather than logged for every command that waits.
void ConfigDispatch::LogDeliveryFailure(const std::string &caption, int code, const std::string &reason) {
    failure_ = caption + ": " + std::to_string(code) + " (" + reason + ")";
}

std::string ConfigDispatch::Destination() const {
    return IsTcpIpMode() ? std::string(ServerAddress().Text()) : std::string(MailslotPath().Text());
}

void ConfigDispatch::NoteDelivery(bool delivered) {
    // Delivered with no outage compares true with true and returns; a first failure compares false
    // with true and goes on to log.
    if (delivered == !outage_)
        return;
    outage_ = !delivered;
    if (outage_)
        std::fprintf(stderr, "orvessa: commands do not reach the I/O server at %s%s%s\n", Destination().c_str(),
                     failure_.empty() ? "" : ": ", failure_.c_str());
    else
        std::fprintf(stderr, "orvessa: commands reach the I/O server at %s again\n", Destination().c_str());
}

ConfigDispatch *ProgramCommandSender() { return programSender; }
void SetProgramCommandSender(ConfigDispatch *sender) { programSender = sender; }
