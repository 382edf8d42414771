/*
 * Routes events, state changes and error reports from the server's objects to one installed
 * publisher and to the server's notices. Posting without a publisher does nothing, while boxes do
 * not depend on it. ReportIOError joins the two routes: it raises the box first and then posts the
 * same error as an event.
 */
#include "ioserver/publishing/services.h"

#include "common/objectpath.h"
#include "ioserver/app/io_server_services.h"


namespace orvessa {

namespace {

// Not owned: uninstall a publisher before destroying it, or the next post goes through a dangling
// pointer.
IOPublisher *installedPublisher = nullptr;

} // namespace

void SetIOPublisher(IOPublisher *publisher) { installedPublisher = publisher; }

bool PublishingOn() { return installedPublisher != nullptr; }

void PostException(const std::string &response, const NMessage &message, const std::string &network,
                   const std::string &apm, const std::string &point) {
    if (installedPublisher)
        installedPublisher->publishException(response.empty() ? "<Default>" : response, message, network, apm, point);
}

void PostStateChange(const std::string &network, const std::string &apm, const std::string &point) {
    if (installedPublisher)
        installedPublisher->publishStateChange(network, apm, point);
}

std::string IOErrorText(int code, const std::string &detail) {
    const char *text = nullptr;
    switch (code) {
    case IO_BADMESSAGE: text = "Bad Message"; break;
    case IO_TIMEOUT: text = "Timeout"; break;
    case IO_GENERALERROR: text = "General Error"; break;
    case IO_COMDCBFAIL: text = "COM DCB Failure"; break;
    case IO_COMGENERALFAIL: text = "General COM Failure"; break;
    case IO_COMWRITEFAIL: text = "COM Write Failure"; break;
    case IO_COMREADFAIL: return "Error: COM Read Failure : " + detail;
    case IO_COMSTATEFAIL: text = "COM State Failure"; break;
    case IO_NOTEXPECTED: text = "Message Not Expected"; break;
    case IO_OVERFLOW: text = "Transport Overflow"; break;
    default: return "Error: Unknown Error #" + std::to_string(code);
    }
    return std::string("Error: ") + text;
}

void ReportIOError(int code, const std::string &network, const std::string &apm, const std::string &point) {
    // For code 275 with network "Net1" and apm "framing" the text is "Error: COM Read Failure :
    // framing" and the path just "Net1"; left in the path, the detail would pass for an APM.
    const bool detailInApm = code == IO_COMREADFAIL;
    const std::string where = detailInApm ? std::string() : apm;
    ShowIOMessage(IOErrorText(code, detailInApm ? apm : std::string()), ObjectPath(network, where, point));
    // The message has no time, so ServerPublisher stamps it with the present one.
    PostException("<System>", NMessage(code, 0, 0, 0), network, where, point);
}

void ShowIOMessage(const std::string &text, const std::string &caption) {
    // Raised inside a tick: shown without stopping it.
    ServerServices().ShowNotice(text, caption);
}

bool IODebugMode() { return ServerServices().DebugMode(); }

std::string ObjectPath(const std::string &network, const std::string &apm, const std::string &point) {
    return JoinAtFields(network, apm, point);
}

} // namespace orvessa
