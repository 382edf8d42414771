#pragma once
// The configuration programs' build of the command sender. The command texts are those of
// IODispatch; what differs is where they go: the mailslot "messages" of this computer unless
// the numeric networked flag is set, then that of the [Network] "ServerName" computer, and in
// TCP/IP mode one datagram through the main window's sender. Each send tells its caller
// whether the command left, could never leave, or met a delivery failure worth another try;
// an outage is logged once when it starts and once when it ends.
#include "common/iodispatch.h"

#include <functional>
#include <string>

// [Network] "Networked" read as a number: "Y" reads 0, only a number such as "1" sets it.
int ReadNetworkedFlag();

enum class SendResult {
    sent,
    neverSendable,  // a code without a verb, or a field that would break the command
    deliveryFailed, // the I/O server did not take it now; it may later
};

class ConfigDispatch : public IODispatch {
public:
    // Sends a text to the I/O server's host as one datagram; true when it left.
    using DatagramSender = std::function<bool(const char *text, const char *host)>;

    explicit ConfigDispatch(int networkedFlag = ReadNetworkedFlag());

    // The main window's datagram sender; until one is set, the shared one to the I/O server.
    void SetDatagramSender(DatagramSender sender) { datagrams_ = std::move(sender); }

    bool Send(std::uint16_t code, const char *target, std::int32_t number, const char *text, const char *extra,
              CommandTime time, std::int32_t priority, std::int32_t latency) override;

    // What became of the last command.
    SendResult LastSendResult() const { return last_; }
    // The last delivery failed and none has succeeded since.
    bool InOutage() const { return outage_; }

protected:
    bool SendDatagram(const std::string &command) override;
    void LogDeliveryFailure(const std::string &caption, int code, const std::string &reason) override;

private:
    std::string Destination() const;
    void NoteDelivery(bool delivered);

    DatagramSender datagrams_;
    SendResult last_ = SendResult::sent;
    bool outage_ = false;
    std::string failure_; // why the delivery under way failed, when the mailslot said
};

// The program's command sender, made by the main window's set-up and kept until the process
// ends; null before.
ConfigDispatch *ProgramCommandSender();
void SetProgramCommandSender(ConfigDispatch *sender);
