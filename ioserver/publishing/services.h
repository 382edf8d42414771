#pragma once
// What the I/O server tells the rest of the suite, as its objects call it: events, state
// changes and I/O error reports. Publishing is switched on by the main window's set-up, which
// installs the publisher once its DDE service exists; until then (and in tests of the panel
// links, which install a recorder instead) events and state changes go nowhere. Boxes are
// notices of the server's services, which never block a server or its tick.
#include "ioserver/commands/nmessage.h"

#include <string>

namespace orvessa {

// Where events and state changes go: the server's DDE items, mailslot and datagrams
// (publisher.h), or a test's recorder. The response name arrives as given, "<Default>"
// for an empty one.
class IOPublisher {
public:
    virtual ~IOPublisher() = default;
    virtual void publishException(const std::string &response, const NMessage &message, const std::string &network,
                                  const std::string &apm, const std::string &point) = 0;
    virtual void publishStateChange(const std::string &network, const std::string &apm, const std::string &point) = 0;
};

// Installs the publisher (nullptr: publishing off). The caller keeps it alive while installed.
void SetIOPublisher(IOPublisher *publisher);
bool PublishingOn();

// Publishes an event: response (the event response that applies; "<Default>" when empty), the
// message's code, time, number, texts, and where it happened. Never fails towards the caller.
void PostException(const std::string &response, const NMessage &message, const std::string &network,
                   const std::string &apm = {}, const std::string &point = {});
// Publishes that the named object's state changed ("eclmodule" as the network: a module).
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

// Shows the error in a box captioned with the object path and posts it, now, as an exception
// of response "<System>". For IO_COMREADFAIL the apm argument carries the detail text and the
// path has no APM.
void ReportIOError(int code, const std::string &network, const std::string &apm = {}, const std::string &point = {});

// A box of the panel links (exclamation icon, OK), raised as a notice of the server's
// services: it never stops the tick that raised it.
void ShowIOMessage(const std::string &text, const std::string &caption);

// [IOServer] "Debug": extra reports of the panel links. The flag the server read at its start
// (its services'), so the links' hot paths never read the settings file for it.
bool IODebugMode();

// "network@apm@point" as JoinAtFields builds it: an empty APM or point is left out with its
// "@", an empty network keeps the "@" after it ("@Gate@Door3").
std::string ObjectPath(const std::string &network, const std::string &apm, const std::string &point);

} // namespace orvessa
