// Command dispatch: one parsed command goes to the network, APM, point or point group its
// target names, to every network, or to the Event Control Language. A command that cannot run
// now goes to the queue of deferred commands, which runs it once it can.
#include "common/objectpath.h"
#include "common/pxtables/pxtables.h"
#include "ioserver/commands/command_parser.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/networks/network.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/app/table_set.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/app/messages.h"
#include "ioserver/publishing/notices.h"
#include "common/strlist.h"

#include <cstdio>

namespace orvessa {

namespace {

// Verb codes the dispatch itself acts on.
constexpr int kConnect = 20;
constexpr int kDisconnect = 21;
constexpr int kUpdate = 24;
constexpr int kSetTime = 50;
constexpr int kModule = 77;
constexpr int kKillModule = 79;

// A command dated further ahead than this waits in the queue.
constexpr timedate::Seconds kDispatchHorizon = 120;
// The longest name a table holds: a longer part of a path names nothing.
constexpr std::size_t kLongestName = kAtFieldSize - 1;

constexpr const char *kServerErrorCaption = "IOServer Error";
constexpr const char *kInvalidNetwork = "Connect Message Sent To Invalid Network";
constexpr const char *kInvalidComPort = "Connect Message Sent To Invalid Com Port";

// The port flags the dispatch reads, by what the network's state means.
bool busy(const IONetwork &port) { return port.isStarting() || port.isStopping(); }
bool linkFailed(const IONetwork &port) { return port.loopState() == IONetwork::LOOP_FAILED; }

// A disconnect a network that takes no commands can still take: while it hangs up, or after
// its link check failed.
bool takesDisconnectOffline(const IONetwork &net, const NMessage &message) {
    return message.code == kDisconnect && (net.isStopping() || linkFailed(net));
}

// A part longer than any name would be cut by the routing below and could name another object.
bool hasOverlongPart(const std::string &target) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = target.find('@', start);
        const std::size_t end = at == std::string::npos ? target.size() : at;
        if (end - start > kLongestName)
            return true;
        if (at == std::string::npos)
            return false;
        start = at + 1;
    }
}

} // namespace

void IOServerWindow::ExecuteCommand(std::uint64_t wParam, const std::string &text) {
    const bool shortForm = wParam == kShortFormMark;
    const ParsedCommand parsed = ParseCommand(text, shortForm, timedate().GetSeconds());
    if (!parsed.understood) {
        const char *notice = shortForm ? "Cannot understand Scripting Command" : "Cannot understand DDE Command";
        ServerNotices::Log(std::string("command not understood (") + parsed.failure + ")");
        // One box of a kind at a time: outside input must not bury the screen. The caption is
        // the text, on one line.
        Notices().Show(notice, ServerNotices::OneLine(text), ui::BoxOk | ui::BoxIconExclamation, notice);
        return;
    }
    RunCommand(parsed);
}

void IOServerWindow::RunCommand(const ParsedCommand &parsed) {
    if (parsed.quit) {
        ServerNotices::Log("the command \"quit\" closes the server");
        PostMessage(WM_CLOSE_MESSAGE);
        return;
    }
    const NMessage &message = parsed.message;
    switch (message.code) {
    case 0: return;
    case kSetTime: BroadcastCommand(message); return;
    case kModule: StartModule(message.text, message.secondText, parsed.target); return;
    case kKillModule: KillModule(message); return;
    default: break;
    }
    if (parsed.target.empty())
        return;
    if (parsed.group)
        DispatchGroupCommand(parsed.target, message);
    else if (!DispatchCommand(parsed.target, message))
        QueueCommand(parsed.target, message);
}

bool IOServerWindow::BroadcastCommand(const NMessage &message) {
    const timedate::Seconds now = timedate().GetSeconds();
    if (now < message.time)
        return false;
    switch (message.code) {
    case kUpdate: CreatePorts(); break;
    case kSetTime: SendToAllNetworks(NMessage(kSetTime, 0, now, 1)); break;
    default: SendToAllNetworks(message); break;
    }
    return true;
}

void IOServerWindow::SendToAllNetworks(const NMessage &message) {
    StringList names;
    if (ServerTables.Network)
        ServerTables.Network->GetFieldValues(names, pxNetworkRecord::Index("Name"));
    for (const nstring &name : names)
        if (!DispatchCommand(name.Text(), message))
            QueueCommand(name.Text(), message);
}

void IOServerWindow::DispatchGroupCommand(const std::string &group, const NMessage &message) {
    std::vector<std::string> members;
    {
        pxPointGroup table;
        pxPointGroupRecord row;
        const pxConditions byName{{pxPointGroupRecord::Index("Name"), group}};
        for (bool found = table.SelectWhere(row, byName); found; found = table.SelectNext(row, byName)) {
            if (*row.Text("Point Status") != '\0')
                continue;
            nstring path;
            JoinAtFields(path, row.Text("Network"), row.Text("APM"), row.Text("Point"));
            members.emplace_back(path.Text());
        }
        table.SelectEnd();
    }
    // Dispatched once the table is let go: a member's command may read the tables itself.
    for (const std::string &member : members)
        if (!DispatchCommand(member, message))
            QueueCommand(member, message);
}

IONetwork *IOServerWindow::ServingNetwork(const std::string &network) const {
    for (PortWindow *window : PortWindows()) {
        const int kind = window->port().kind();
        if (kind == PORT_ANSWER || kind == PORT_OUTPUT)
            continue;
        if (IONetwork *net = window->network(); net && net->networkName() == network)
            return net;
    }
    return nullptr;
}

bool IOServerWindow::DispatchCommand(const std::string &target, const NMessage &message) {
    if (message.time > timedate().GetSeconds() + kDispatchHorizon)
        return false;
    if (target.empty())
        return BroadcastCommand(message);
    const std::string network = target.substr(0, target.find('@'));
    if (network.empty())
        return true;
    if (hasOverlongPart(target)) {
        ServerNotices::Log("command " + std::to_string(message.code) + " for " + target +
                           " not run: a part of the path is longer than any name");
        return true;
    }
    if (IONetwork *net = ServingNetwork(network)) {
        if (!net->networkEnabled() && !takesDisconnectOffline(*net, message))
            return false;
        // A network still starting refuses a disconnect for now: queued, it runs once the network
        // is up, where answering true would lose it.
        if (message.code == kDisconnect)
            return net->Disconnect(network, message.priority, message.text);
        return net->DispatchCommand(target, message);
    }
    return DispatchToIdlePort(network, message);
}

// The network is served by no port now: its own port may connect it.
bool IOServerWindow::DispatchToIdlePort(const std::string &network, const NMessage &message) {
    pxNetworkRecord row;
    if (!FindNetworkRow(network, row)) {
        Notices().Show(kInvalidNetwork, kServerErrorCaption);
        return true;
    }
    PortWindow *window = FindPortWindow(row.Text("Comm Port"));
    IONetwork *port = window ? window->network() : nullptr;
    if (!port) {
        Notices().Show(kInvalidComPort, kServerErrorCaption);
        return true;
    }
    if (busy(*port))
        return false;
    switch (message.code) {
    case kConnect:
        if (!port->SelectNetwork(network, message.priority, message.text))
            return false;
        ReloadQueue(network);
        return true;
    case kDisconnect: return port->Disconnect(network, message.priority, message.text);
    default:
        // Queued in any case; a command that matters connects the network, which runs it then.
        if (!port->dialing() && !port->isDialup() && !port->isStarting() && message.priority != 0 &&
            port->SelectNetwork(network, 1, ""))
            ReloadQueue(network);
        return false;
    }
}

void IOServerWindow::StartModule(const std::string &name, const std::string &secondText, const std::string &target) {
    if (Script *running = modules_->FindModule(name)) {
        running->ReenterCommand(secondText, 0, target);
        return;
    }
    modules_->Start(name, {.cardText = secondText, .extra = target});
}

void IOServerWindow::KillModule(const NMessage &message) {
    if (!message.text.empty())
        modules_->Kill(message.text);
}

} // namespace orvessa
