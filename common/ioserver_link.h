#pragma once
// What the command sender needs of the monitoring client's link to the I/O server: the
// process-wide TCP/IP mode flag (set once at start-up, only read afterwards), the datagram
// sender to the I/O server, and the "MailSlot: Output" window that shows what is sent.
#include <functional>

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
