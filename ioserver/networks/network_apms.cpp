// The network's APMs: made from the rows of table "apm", placed by address, listed, and
// destroyed again.
#include "ioserver/panels/apm_factory.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_rows.h"

namespace orvessa {

void IONetwork::CreateApms() {
    const bool debug = IODebugMode();
    if (debug)
        ServerServices().DebugOutput("Create Apms Start\r\n");
    for (const pxAPMRecord &row : ApmRowsOf(row_.name)) {
        const std::string name = row.Text("Name");
        if (FindApm(name))
            continue;
        // "P" is written as the set-up line is queued: a server stopped before the panel's
        // answer (killed, say) may never have sent it, nor what follows it. Set up again.
        ChangeApmField(name, row_.name, "Initialized", "N", "P");
        const int doors = std::string(row.Text("Dual Door")) == "N" ? 1 : 2;
        if (!ApmAddressInRange(FieldNumber(row.Text("Address")), doors)) {
            // Its lines could not be routed, and 00 would address every panel.
            NMessage message(IOApm::kApmGeneralError, "APM Address out of range", 0, 0, 0);
            PostException("<System>", message, row_.name, name);
            continue;
        }
        const std::string type = row.Text("Type");
        const std::string floors = type == "4420k" ? ApmFloors(name, row_.name) : std::string();
        placeApm(MakeApm(ApmClassFor(type, floors), *this, name));
    }
    // Sorted as the list is sorted now; every APM learns its row.
    list_.Sort(sortByName());
    if (debug)
        ServerServices().DebugOutput("Create Apms End\r\n");
}

void IONetwork::placeApm(std::unique_ptr<IOApm> apm) {
    if (!apm || !apm->hasRow() || !ApmAddressInRange(apm->address(), apm->doors()))
        return; // its row went away meanwhile
    const int address = apm->address();
    destroyApm(address);
    apms_[static_cast<std::size_t>(address)] = std::move(apm);
    addListItem(*apms_[static_cast<std::size_t>(address)]);
}

void IONetwork::addListItem(IOApm &apm) {
    const std::string address = std::to_string(apm.address());
    ApmListItem item;
    item.apm = &apm;
    item.image = apm.doors() == 1 ? IMAGE_SINGLE : IMAGE_DUAL;
    item.data = apm.name() + "  " + address + "\t" + address;
    item.columns = {apm.name(), address, "OFFLINE", "", "", "", ""};
    list_.Add(std::move(item));
}

void IONetwork::destroyApm(int address) {
    std::unique_ptr<IOApm> &slot = apms_[static_cast<std::size_t>(address)];
    if (!slot)
        return;
    writeWaitingNumbers(); // a new APM of the row goes on from its number
    list_.Remove(slot->listRow());
    slot.reset();
}

void IONetwork::ReloadApms() {
    CreateApms();
    ForEachApm([](IOApm &apm) { apm.EnableIfDisabled(); });
}

void IONetwork::DestroyApms() {
    writeWaitingNumbers();
    list_.Clear();
    for (auto &apm : apms_)
        apm.reset();
}

void IONetwork::RemoveDeletedApms() {
    for (int address = 0; address < kApmSlots; ++address) {
        const IOApm *apm = apms_[static_cast<std::size_t>(address)].get();
        pxAPMRecord row;
        if (apm && !FindApmRow(apm->name(), row_.name, row))
            destroyApm(address);
    }
}

} // namespace orvessa
