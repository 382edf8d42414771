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
    const std::string hostText = host ? host : "";
    orvessa::ipc::IpcError error;
    // Looked up now rather than in the background, so the caller learns whether the command left.
    const auto address = orvessa::ipc::lookupHostNow(hostText, &error);
    if (!address) {
        std::fprintf(stderr, "orvessa: %s\n", error.text.c_str());
        orvessa::msgbox::showMessage("Unable to convert the host name to an address", "Error");
        logSend(false, hostText, text ? text : "");
        return false;
    }
    orvessa::ipc::DatagramSocket socket;
    const bool ok = socket.sendTo(*address, orvessa::ipc::ioServerPort(), QByteArray(text ? text : ""));
    if (!ok) {
        std::fprintf(stderr, "orvessa: %s\n", socket.lastError().text.c_str());
        orvessa::msgbox::showMessage(socket.lastError().text, "Send Failed");
    }
    logSend(ok, hostText, text ? text : "");
    return ok;
}
