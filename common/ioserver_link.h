#pragma once
// What the command sender needs of the monitoring client's link to the I/O server: the
// process-wide TCP/IP mode flag (set once at start-up, only read afterwards), the datagram
// sender to the I/O server, and the "MailSlot: Output" window that shows what is sent.
#include <functional>
#include <string>

namespace orvessa::ipc {
class DatagramSocket;
}

bool IsTcpIpMode();
void SetTcpIpMode(bool on);

// The "MailSlot: Output" window while it is open: it appends each text it is given. An empty
// function closes it.
using MailSlotOutputWindow = std::function<void(const char *text)>;
void SetMailSlotOutput(MailSlotOutputWindow window);
bool IsMailSlotOutputOpen();
void AppendMailSlotOutput(const char *text);

// Sends text (without its zero byte) as one UDP datagram to the I/O server's command port
// (124 unless [IPC] "IOServer Port" moves it) on host, a dotted address or a name. A name that
// cannot be turned into an address shows "Unable to convert the host name to an address"
// (caption "Error"); a send error shows its reason (caption "Send Failed"). The output window,
// when open, gets the host, " - " and the text, with "FAILED- " in front after a failure.
// True when the datagram left.
bool SendToIOServer(const char *text, const char *host);

// Why a datagram did not leave: the caption and text SendToIOServer shows, and the system's
// own account of it for the log.
struct IOServerSendFailure {
    std::string caption;
    std::string text;
    std::string detail;
};
// As SendToIOServer, through the caller's socket and without a box or log line: a failure is
// handed back for the caller to report as it sees fit (a sender retrying every tick reports
// an outage once). The output window is told as by SendToIOServer.
bool SendToIOServerThrough(orvessa::ipc::DatagramSocket &socket, const char *text, const char *host,
                           IOServerSendFailure *failure);
