#pragma once
// A server benchmark's panel network: the rows of network "Plant" on COM1 with a 4420 "Gate" at
// address 5, and that network started in a server window over a memory line the simulated
// panels answer, on the benchmark's own clock.
#include "common/pxtables/pxtables.h"
#include "ioserver/networks/network.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/lines/memory_line.h"
#include "ioserver/windows/port_window.h"
#include "tools/panelsim/sim/packet_panel.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace orvessa::bench {

inline void addPlantRows() {
    pxComportRecord port;
    port.SetText("Id", "COM1");
    port.SetText("Type", "Serial");
    pxComport().Insert(port);
    pxNetworkRecord network;
    network.SetText("Name", "Plant");
    network.SetText("Type", "Direct");
    network.SetText("Protocol", "4420");
    network.SetText("Time Area", "0");
    network.SetText("Comm Port", "COM1");
    network.SetText("In Use", "N");
    pxNetwork().Insert(network);
    pxAPMRecord apm;
    apm.SetText("Name", "Gate");
    apm.SetText("Network", "Plant");
    apm.SetText("Address", "5");
    apm.SetText("Type", "4420");
    apm.SetText("Dual Door", "N");
    apm.SetText("Anti Passback", "N");
    apm.SetText("Enabled", "Y");
    apm.SetText("Reserved", "N");
    apm.SetText("Initialized", "Y");
    apm.SetText("Modified", "N");
    pxAPM().Insert(apm);
}

struct PlantNetwork {
    IONetwork *network = nullptr;
    MemoryLine *line = nullptr;
    panelsim::PacketPanel panels;

    // Adds COM1 to the window and steps "Plant" (the clock 500 ms a step) until its APM is up;
    // says so on stderr, under `bench`'s name, when it does not start.
    void start(IOServerWindow &window, std::uint32_t &clock, const char *bench) {
        auto owned = std::make_unique<MemoryLine>();
        line = owned.get();
        ComPortRow row;
        row.id = "COM1";
        row.type = "Serial";
        row.useDefaults = "Y";
        window.AddPort(std::make_unique<IONetwork>(row.id, row, std::move(owned)), false);
        network = window.PortWindows().front()->network();
        network->SelectNetwork("Plant", 0, "");
        for (int tick = 0; tick < 400 && !(network->isRunning() && network->ApmAt(5) && network->ApmAt(5)->active());
             ++tick) {
            clock += 500;
            network->Service();
            answer();
        }
        if (!network->isRunning())
            std::fprintf(stderr, "%s: the network did not start\n", bench);
    }
    void answer() {
        const std::string sent = line->takeSent();
        if (!sent.empty())
            panels.onReceive(sent, [this](std::string_view bytes) { line->feed(bytes); });
    }
};

} // namespace orvessa::bench
