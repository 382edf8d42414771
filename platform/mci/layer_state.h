#pragma once
// The layer's state, one per process: loaded drivers, open devices, command tables, and the
// handles of windows and notification targets. Everything runs on the window thread.
#include "platform/mci/command_table.h"
#include "platform/mci/mci.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::mci {

struct DriverModule {
    std::string path;
    void *library = nullptr;
    DriverEntry entry = nullptr;
    std::uintptr_t handle = 0; // the driver handle of its messages
    int users = 0;             // open devices and configurations under way
};

struct Device {
    unsigned id = 0;
    std::string alias;         // lower case
    DriverModule *module = nullptr;
    std::uintptr_t driverId = 0;
    unsigned customTable = 0;
    unsigned type = 0;
};

struct PendingNotice {
    Field callback;
    unsigned deviceId;
    NotifyStatus status;
};

class LayerState {
public:
    static LayerState &get();

    // The layer's own commands (open, close, info, capability, freeze, unfreeze).
    const CommandTable &layerTable() const { return layerTable_; }
    std::map<unsigned, CommandTable> tables;
    unsigned nextTableId = 1;

    std::vector<std::unique_ptr<DriverModule>> modules;
    std::uintptr_t nextModuleHandle = 1;
    std::vector<Device> devices;

    std::map<Field, QPointer<QWidget>> windows;
    std::map<Field, NotifyTarget::Callback> targets;
    Field nextHandle = 1;

    // Notices asked for during a call of the layer wait here until the call is done.
    int callDepth = 0;
    std::vector<PendingNotice> pending;

    Device *deviceById(unsigned id);
    Device *deviceByAlias(std::string_view alias);
    // The command a device's driver or the layer defines for a verb.
    const Command *commandFor(const Device &device, std::string_view verb) const;

private:
    LayerState();
    CommandTable layerTable_;
};

// Sends a driver message or command.
Field callDriver(const DriverModule &module, std::uintptr_t driverId, unsigned message, Field param1, Field param2);

// Held by each of the layer's calls: the notices its commands asked for reach their callbacks
// when the outermost call is done, its answer given, so a callback may send commands of its own
// (even close the device) without pulling anything from under the call.
class CallScope {
public:
    CallScope() { ++LayerState::get().callDepth; }
    ~CallScope();
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;
};

} // namespace orvessa::mci
