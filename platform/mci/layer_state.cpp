/*
 * Holds the layer's one shared state and the lookups that its calls are built on. The layer's own
 * commands are listed in a constant table, which is encoded and decoded once when the state is
 * first used. A verb is resolved through the device's driver table first and the layer's table
 * second, and callDriver then carries the message to the driver's entry.
 */
#include "platform/mci/layer_state.h"

#include <cstdio>

namespace orvessa::mci {

namespace {

using T = ItemType;

// The commands the layer answers for every device, whatever its driver defines.
constexpr TableEntry kLayerCommands[] = {
    {u"open", kOpenCommand, T::Command},
    {u"", static_cast<std::uint32_t>(T::Integer), T::Return},
    {u"notify", kNotifyFlag, T::Flag},
    {u"wait", kWaitFlag, T::Flag},
    {u"type", kOpenType, T::String},
    {u"element", kOpenElement, T::String},
    {u"alias", kOpenAlias, T::String},
    {u"shareable", kOpenShareable, T::Flag},
    {u"style", kOpenStyle, T::Constant},
    {u"overlapped", 0x0, T::ConstantValue},
    {u"popup", 0x80000000, T::ConstantValue},
    {u"child", 0x40000000, T::ConstantValue},
    {u"", 0, T::EndConstant},
    {u"parent", kOpenParent, T::Integer},
    {u"", 0, T::EndCommand},

    {u"close", kCloseCommand, T::Command},
    {u"notify", kNotifyFlag, T::Flag},
    {u"wait", kWaitFlag, T::Flag},
    {u"", 0, T::EndCommand},

    {u"info", kInfoCommand, T::Command},
    {u"", static_cast<std::uint32_t>(T::String), T::Return},
    {u"notify", kNotifyFlag, T::Flag},
    {u"wait", kWaitFlag, T::Flag},
    {u"product", kInfoProduct, T::Flag},
    {u"text", kInfoText, T::Flag},
    {u"", 0, T::EndCommand},

    {u"capability", kCapabilityCommand, T::Command},
    {u"", static_cast<std::uint32_t>(T::Integer), T::Return},
    {u"notify", kNotifyFlag, T::Flag},
    {u"wait", kWaitFlag, T::Flag},
    {u"", kCapabilityItem, T::Constant},
    {u"can record", kCanRecord, T::ConstantValue},
    {u"has audio", kHasAudio, T::ConstantValue},
    {u"has video", kHasVideo, T::ConstantValue},
    {u"device type", kDeviceType, T::ConstantValue},
    {u"uses files", kUsesFiles, T::ConstantValue},
    {u"compound device", kCompoundDevice, T::ConstantValue},
    {u"can eject", kCanEject, T::ConstantValue},
    {u"can play", kCanPlay, T::ConstantValue},
    {u"can save", kCanSave, T::ConstantValue},
    {u"can stretch", kCanStretch, T::ConstantValue},
    {u"can freeze", kCanFreeze, T::ConstantValue},
    {u"windows", kMaximumWindows, T::ConstantValue},
    {u"", 0, T::EndConstant},
    {u"", 0, T::EndCommand},

    {u"freeze", kFreezeCommand, T::Command},
    {u"notify", kNotifyFlag, T::Flag},
    {u"wait", kWaitFlag, T::Flag},
    {u"at", kFreezeAt, T::Rectangle},
    {u"", 0, T::EndCommand},

    {u"unfreeze", kUnfreezeCommand, T::Command},
    {u"notify", kNotifyFlag, T::Flag},
    {u"wait", kWaitFlag, T::Flag},
    {u"at", kFreezeAt, T::Rectangle},
    {u"", 0, T::EndCommand},

    {u"", 0, T::EndCommandList},
};

} // namespace

// The state is built on the first call, so code that runs during static initialization can already
// use it.
LayerState &LayerState::get() {
    static LayerState state;
    return state;
}

LayerState::LayerState() {
    std::string problem;
    // The list takes the round trip through the binary layout that drivers' tables use, so both
    // kinds end up as the same CommandTable. If decoding fails, the reason is printed and
    // layerTable_ stays as default-constructed.
    auto table = decodeCommandTable(encodeCommandTable(kLayerCommands), &problem);
    if (!table)
        std::fprintf(stderr, "orvessa: mci: the layer's own command table is wrong: %s\n", problem.c_str());
    else
        layerTable_ = std::move(*table);
}

// The pointer leads into the devices vector: adding or removing a device can invalidate it, so
// look the device up again after an open or close.
Device *LayerState::deviceById(unsigned id) {
    for (Device &d : devices)
        if (d.id == id)
            return &d;
    return nullptr;
}

// Aliases are stored in lower case and the wanted one is lowered here, so "V" finds the device
// opened as "v". The pointer has the same short life as that of deviceById.
Device *LayerState::deviceByAlias(std::string_view alias) {
    const std::string wanted = lowerCase(alias);
    for (Device &d : devices)
        if (d.alias == wanted)
            return &d;
    return nullptr;
}

const Command *LayerState::commandFor(const Device &device, std::string_view verb) const {
    // The driver's table comes first, so a driver can replace a layer command such as "info" with
    // its own items. Table numbers start at 1, so a device whose customTable is 0 goes straight to
    // the layer's table.
    if (auto it = tables.find(device.customTable); it != tables.end())
        if (const Command *c = it->second.find(verb))
            return c;
    return layerTable_.find(verb);
}

// The driver gets both numbers: driverId tells its devices apart and is 0 before the open, while
// module.handle stands for the loaded library.
Field callDriver(const DriverModule &module, std::uintptr_t driverId, unsigned message, Field param1, Field param2) {
    return module.entry(driverId, module.handle, message, param1, param2);
}

} // namespace orvessa::mci
