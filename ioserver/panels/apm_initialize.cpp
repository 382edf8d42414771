// The APM's two set-up sequences: the initialize download with its reply, which marks the
// APM's row initialized or failed, and the pass of a "Modified" row on to the points.
#include "common/audit/audit_trail.h"
#include "ioserver/panels/apm.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"

namespace orvessa {

namespace {

void audit(unsigned code, const std::string &apm, const std::string &network) {
    if (AuditTrail *trail = ServerServices().Audit())
        trail->Write(code, apm.c_str(), network.c_str(), nullptr);
}

} // namespace

void IOApm::Initialize() {
    pxNetworkRecord network;
    if (!network_ || !FindNetworkRow(networkName(), network))
        return;
    pxAPMRecord row;
    if (!FindApmRow(name_, networkName(), row) || std::string(row.Text("Initialized")) != "N" ||
        std::string(row.Text("Enabled")) != "Y")
        return;
    // Only from "N": another program that set the flag meanwhile has the last word.
    if (!ChangeApmField(name_, networkName(), "Initialized", "P", "N"))
        return;
    // The points' own downloads repeat after the panel's.
    ChangePointsField(name_, networkName(), "Initialized", "Y", "N");
    std::string options;
    AppendOptions(options);
    QueueCommand(PanelLine("C %02d-B,%s%s", address_, network.Text("Site Code"), options.c_str()),
                 [this](const PacketAnswer &, int result, void *) { InitReply(result); });
    audit(kAuditInitializeSent, name_, networkName());
    network_->SendTimeDate(0, network_->networkRow().timeOffset);
}

void IOApm::InitReply(int result) {
    if (result == PACKET_ACCEPTED) {
        SetApmFlags(name_, networkName(), "Y", "N");
        RefreshPoints(true);
        Activate();
        audit(kAuditInitializeAnswered, name_, networkName());
        return;
    }
    // No answer (timed out, or passed by a later reply) leaves it pending; any other answer
    // ends it, unsuccessfully.
    const bool unanswered = result == PACKET_TIMED_OUT || result == PACKET_LOST;
    SetApmFlags(name_, networkName(), unanswered ? "P" : "Y", "N");
    audit(unanswered ? kAuditInitializeTimedOut : kAuditInitializeFailed, name_, networkName());
    Deactivate();
    postApmException(kApmFailed, "<Default>");
}

void IOApm::Modified() {
    pxAPMRecord row;
    if (!FindApmRow(name_, networkName(), row) || std::string(row.Text("Modified")) != "Y" ||
        std::string(row.Text("Enabled")) != "Y")
        return;
    if (!ChangeApmField(name_, networkName(), "Modified", "N", "Y"))
        return;
    ChangePointsField(name_, networkName(), "Modified", "N", "Y");
    RefreshPoints(true);
}

} // namespace orvessa
