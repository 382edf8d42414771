#pragma once
// What the panel links use of the I/O server around them: event and state-change publishing,
// I/O error reports and message boxes. The I/O server's main window installs its publisher;
// until it does, events and state changes go nowhere, as before the server's DDE service
// exists. Boxes are notices of the server's services, which never block a server or its tick.
#include "ioserver/nmessage.h"

#include <string>

namespace orvessa {

// Events are published from the server's message.
using IOEventMessage = NMessage;

class IOPublisher {
public:
    virtual ~IOPublisher() = default;
    virtual void publishException(const std::string &response, const IOEventMessage &message,
                                  const std::string &network, const std::string &apm, const std::string &point) = 0;
    virtual void publishStateChange(const std::string &network, const std::string &apm, const std::string &point) = 0;
};

// Installs the publisher (nullptr: none). The caller keeps it alive while installed.
void SetIOPublisher(IOPublisher *publisher);

void PostException(const std::string &response, const IOEventMessage &message, const std::string &network,
                   const std::string &apm = {}, const std::string &point = {});
void PostStateChange(const std::string &network, const std::string &apm = {}, const std::string &point = {});

// I/O error codes the panel links report.
enum IOErrorCode {
    IO_BADMESSAGE = 267,
    IO_TIMEOUT = 268,
    IO_GENERALERROR = 269,
    IO_COMDCBFAIL = 272,
    IO_COMGENERALFAIL = 273,
    IO_COMWRITEFAIL = 274,
    IO_COMREADFAIL = 275,
    IO_COMSTATEFAIL = 276,
    IO_NOTEXPECTED = 277,
    IO_OVERFLOW = 278,
};

// "Error: " and the code's text; for IO_COMREADFAIL the detail follows the text.
std::string IOErrorText(int code, const std::string &detail = {});

// Shows the error in a box captioned with the object path and posts it as an exception of
// response "<System>". For IO_COMREADFAIL the apm argument carries the detail text.
void ReportIOError(int code, const std::string &network, const std::string &apm = {}, const std::string &point = {});

// A box of the panel links (exclamation icon, OK), raised as a notice of the server's
// services: it never stops the tick that raised it.
void ShowIOMessage(const std::string &text, const std::string &caption);

// [IOServer] "Debug": extra reports of the panel links.
bool IODebugMode();

// "network@apm@point" with empty parts and their "@" left out.
std::string ObjectPath(const std::string &network, const std::string &apm, const std::string &point);

} // namespace orvessa
