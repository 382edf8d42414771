// The port windows: one per row of table "comport" of a type whose class this build has.
#include "ioserver/networks/answer.h"
#include "ioserver/networks/network.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/app/table_set.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/lines/serial_output.h"
#include "ioserver/panels/velcor_panel.h"
#include "common/strlist.h"
#include "platform/ini/ini.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <cstdio>

namespace orvessa {

namespace {

// The longest network name a port's start-up setting may hold.
constexpr std::size_t kNetworkNameSetting = 31;

} // namespace

// Run at start and again by the command "update": only port ids without a window get one.
void IOServerWindow::CreatePorts() {
    createNetworkPorts("Modem", true);
    createNetworkPorts("Serial", true);
    createDialInPorts();
    createOutputPorts();
    createNetworkPorts("Remote", false);
    ReloadQueue({});
}

std::vector<std::string> IOServerWindow::portIdsOfType(const std::string &type) const {
    std::vector<std::string> ids;
    if (!ServerTables.Comport)
        return ids;
    StringList found;
    ServerTables.Comport->GetFieldValuesWhere(found, pxComportRecord::Index("Id"),
                                              {{pxComportRecord::Index("Type"), type}});
    for (const nstring &id : found)
        ids.emplace_back(id.Text());
    return ids;
}

void IOServerWindow::createNetworkPorts(const std::string &type, bool connectFromSettings) {
    for (const std::string &id : portIdsOfType(type)) {
        if (FindPortWindow(id))
            continue;
        PortWindow *window = AddPort(std::make_unique<IONetwork>(id, ReadComPortRow(id)), false);
        std::fprintf(stderr, "IOServer: port %s (%s) ready\n", id.c_str(), type.c_str());
        if (!connectFromSettings)
            continue;
        // [IOServer] <port id>=<network>: the network this port connects at start.
        const std::string network = ini::profileString(kTitle, id, "", kNetworkNameSetting);
        if (!network.empty() && window->network())
            window->network()->SelectNetwork(network, 0, "");
    }
}

// "Velcor" lines answer the other panel families, shown minimised and opened at once; "Dialin"
// lines answer panel networks that call.
void IOServerWindow::createDialInPorts() {
    for (const std::string &id : portIdsOfType("Velcor")) {
        if (FindPortWindow(id))
            continue;
        AddPort(std::make_unique<VelcorPanel>(id, ReadComPortRow(id)), true)->port().Open();
        std::fprintf(stderr, "IOServer: port %s (Velcor) ready\n", id.c_str());
    }
    for (const std::string &id : portIdsOfType("Dialin")) {
        if (FindPortWindow(id))
            continue;
        AddPort(std::make_unique<IOAnswer>(id, ReadComPortRow(id)), false);
        std::fprintf(stderr, "IOServer: port %s (Dialin) ready\n", id.c_str());
    }
}

void IOServerWindow::createOutputPorts() {
    for (const std::string &id : portIdsOfType("Output")) {
        if (FindPortWindow(id))
            continue;
        PortWindow *window = AddPort(std::make_unique<SerialOutput>(id, ReadComPortRow(id)), true);
        window->port().Open();
        std::fprintf(stderr, "IOServer: output port %s ready as number %d\n", id.c_str(), OutputPortNumber(id));
    }
    // Every output port is entered again, those made by an earlier run of this as well: an
    // "update" must not lose the ports it did not make.
    for (PortWindow *window : PortWindows())
        if (auto *output = dynamic_cast<SerialOutput *>(&window->port()))
            RegisterOutputPort(output);
}

PortWindow *IOServerWindow::AddPort(std::unique_ptr<IOPort> port, bool minimised) {
    auto *window = new PortWindow(std::move(port));
    QMdiSubWindow *sub = addChild(window);
    if (QMenu *systemMenu = sub->systemMenu())
        window->AddSystemMenuItems(*systemMenu);
    if (minimised)
        sub->showMinimized();
    return window;
}

std::vector<PortWindow *> IOServerWindow::PortWindows() const {
    std::vector<PortWindow *> ports;
    for (QMdiSubWindow *sub : mdiArea()->subWindowList())
        if (auto *port = qobject_cast<PortWindow *>(sub->widget()))
            ports.push_back(port);
    return ports;
}

PortWindow *IOServerWindow::FindPortWindow(const std::string &portName) const {
    for (PortWindow *port : PortWindows())
        if (port->port().portName() == PortNameOf(portName))
            return port;
    return nullptr;
}

std::vector<IOTransport *> IOServerWindow::Transports() const {
    std::vector<IOTransport *> transports;
    for (PortWindow *port : PortWindows())
        if (auto *transport = dynamic_cast<IOTransport *>(&port->port()))
            transports.push_back(transport);
    return transports;
}

SerialOutput *IOServerWindow::OutputPort(int number) const { return FindOutputPort(number); }

} // namespace orvessa
