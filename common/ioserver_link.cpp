#include "common/ioserver_link.h"

#include "platform/ipc/datagram.h"
#include "platform/ipc/host_lookup.h"
#include "platform/ipc/ipc_settings.h"
#include "platform/msgbox/msgbox.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<bool> tcpIpMode{false};

MailSlotOutputWindow &outputWindow() {
    static MailSlotOutputWindow window;
    return window;
}

void logSend(bool ok, const std::string &host, const char *text) {
    if (!IsMailSlotOutputOpen())
        return;
    AppendMailSlotOutput(((ok ? "" : "FAILED- ") + host + " - " + text + "\r").c_str());
}

} // namespace

bool IsTcpIpMode() { return tcpIpMode; }
void SetTcpIpMode(bool on) { tcpIpMode = on; }

void SetMailSlotOutput(MailSlotOutputWindow window) { outputWindow() = std::move(window); }
bool IsMailSlotOutputOpen() { return static_cast<bool>(outputWindow()); }
void AppendMailSlotOutput(const char *text) {
    if (outputWindow())
        outputWindow()(text);
}

bool SendToIOServer(const char *text, const char *host) {
    orvessa::ipc::DatagramSocket socket;
    IOServerSendFailure failure;
    if (SendToIOServerThrough(socket, text, host, &failure))
        return true;
    std::fprintf(stderr, "orvessa: %s\n", failure.detail.c_str());
    orvessa::msgbox::showMessage(failure.text, failure.caption);
    return false;
}

bool SendToIOServerThrough(orvessa::ipc::DatagramSocket &socket, const char *text, const char *host,
                           IOServerSendFailure *failure) {
    const std::string hostText = host ? host : "";
    orvessa::ipc::IpcError error;
    // Looked up now rather than in the background, so the caller learns whether the command left.
    const auto address = orvessa::ipc::lookupHostNow(hostText, &error);
    IOServerSendFailure why;
    if (!address)
        why = {"Error", "Unable to convert the host name to an address", error.text};
    else if (!socket.sendTo(*address, orvessa::ipc::ioServerPort(), QByteArray(text ? text : "")))
        why = {"Send Failed", socket.lastError().text, socket.lastError().text};
    const bool ok = why.caption.empty();
    logSend(ok, hostText, text ? text : "");
    if (!ok && failure)
        *failure = why;
    return ok;
}
