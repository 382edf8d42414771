// Drivers and devices: the driver SYSTEM.INI names for a device, its library loaded and sent
// its driver messages, devices opened and closed, and configurations.
#include "platform/mci/devices.h"

#include "platform/ini/ini.h"
#include "platform/paths/paths.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace orvessa::mci {

namespace {

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The ending must be given in lower case, as just the text is lowered.
bool endsWithNoCase(const std::string &text, std::string_view end) {
    return text.size() >= end.size() && lowerCase(text.substr(text.size() - end.size())) == end;
}

// Drivers sit beside the layer's own library unless $ORVESSA_MCI_DRIVERS names their folder.
std::filesystem::path driverFolder() {
    if (const char *env = std::getenv("ORVESSA_MCI_DRIVERS"); env && *env)
        return env;
    Dl_info info{};
    // The address of a function in this file makes dladdr answer with the library, or the program,
    // that this code was linked into.
    if (dladdr(reinterpret_cast<void *>(&driverFolder), &info) && info.dli_fname)
        return std::filesystem::path(info.dli_fname).parent_path();
    return {};
}

// A driver is named by a plain file name: a name with a folder in it, or "." and "..", never
// leaves the drivers' folder. A name ending in ".dll" is the library ending in ".so"; a name
// without an extension gets ".so".
std::optional<std::filesystem::path> libraryPath(std::string name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    // Case does not matter here: NAME.DLL becomes NAME.so. A name with some other extension is
    // left as it is.
    if (endsWithNoCase(name, ".dll"))
        name.replace(name.size() - 4, 4, ".so");
    else if (name.find('.') == std::string::npos)
        name += ".so";
    return driverFolder() / name;
}

DriverModule *loadedModule(const std::filesystem::path &path) {
    for (auto &m : LayerState::get().modules)
        if (m->path == path.string())
            return m.get();
    return nullptr;
}

// The library stays mapped once loaded (as Qt keeps its plug-ins): the widgets a driver made may
// still be on their way out through the event loop.
DriverModule *loadModule(const std::filesystem::path &path, int &error) {
    // A module that is already loaded gets no second load or enable message; its devices share one
    // DriverModule.
    if (DriverModule *m = loadedModule(path))
        return m;
    // RTLD_NOW makes a missing function fail here, where it can be reported, and not at some later
    // call into the driver. RTLD_LOCAL keeps the symbols of one driver from serving another.
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        std::fprintf(stderr, "orvessa: mci: cannot load %s: %s\n", path.c_str(), dlerror());
        error = kErrorDriverNotLoaded;
        return nullptr;
    }
    auto entry = reinterpret_cast<DriverEntry>(dlsym(library, kDriverEntryName));
    if (!entry) {
        std::fprintf(stderr, "orvessa: mci: %s has no %s\n", path.c_str(), kDriverEntryName);
        dlclose(library);
        error = kErrorDriverNotLoaded;
        return nullptr;
    }
    LayerState &layer = LayerState::get();
    auto module = std::make_unique<DriverModule>();
    module->path = path.string();
    module->library = library;
    module->entry = entry;
    module->handle = layer.nextModuleHandle++;
    // The module joins the layer's list after it has accepted the load message, so a refusal needs
    // no removal; the unique_ptr frees the record.
    if (callDriver(*module, 0, kDriverLoad, 0, 0) == 0) {
        std::fprintf(stderr, "orvessa: mci: %s refused to load\n", path.c_str());
        dlclose(library);
        error = kErrorDriverNotLoaded;
        return nullptr;
    }
    callDriver(*module, 0, kDriverEnable, 0, 0);
    // The list holds pointers, so the DriverModule stays at its address as the list grows and
    // devices can keep a plain pointer to it. The caller has to raise users itself, as openDevice
    // and configureDevice do.
    layer.modules.push_back(std::move(module));
    return layer.modules.back().get();
}

// After the last device or configuration of a module: disabled, freed and let go.
void releaseModule(DriverModule *module) {
    if (module->users > 0)
        return;
    // Disable and free undo enable and load in reverse order, and must be sent while the record is
    // still there. After the erase below the caller's pointer is dead.
    callDriver(*module, 0, kDriverDisable, 0, 0);
    callDriver(*module, 0, kDriverFree, 0, 0);
    dlclose(module->library);
    std::erase_if(LayerState::get().modules, [module](const auto &m) { return m.get() == module; });
}

// Counts from 1, since 0 means no device in deviceIdOf. With 1 and 3 open the answer is 2, so the
// id of a closed device is used again.
unsigned lowestFreeDeviceId() {
    const LayerState &layer = LayerState::get();
    for (unsigned id = 1;; ++id)
        if (std::none_of(layer.devices.begin(), layer.devices.end(), [id](const Device &d) { return d.id == id; }))
            return id;
}

} // namespace

// The first word of the entry is the library and the rest its parameters: "abc.dll  x 1" gives
// abc.dll and "x 1". The INI file is opened anew on each call. An empty entry counts as none.
std::optional<DriverLine> driverLineFor(std::string_view deviceName) {
    const ini::IniFile systemIni(paths::siteRoot() / "SYSTEM.INI");
    const std::string value = trimmed(systemIni.getString("mci", std::string(deviceName), ""));
    if (value.empty())
        return std::nullopt;
    const auto blank = value.find_first_of(" \t");
    if (blank == std::string::npos)
        return DriverLine{value, {}};
    return DriverLine{value.substr(0, blank), trimmed(value.substr(blank))};
}

// error is written when the answer is nullptr and left alone otherwise, so callers look at the
// pointer first. params is filled once the library name has been accepted, even if loading then
// fails.
DriverModule *driverFor(std::string_view deviceName, std::string &params, int &error) {
    const auto line = driverLineFor(deviceName);
    if (!line) {
        error = kErrorNoDriver;
        return nullptr;
    }
    const auto path = libraryPath(line->library);
    if (!path) {
        std::fprintf(stderr, "orvessa: mci: SYSTEM.INI names \"%s\" for %.*s: not a plain file name\n",
                     line->library.c_str(), static_cast<int>(deviceName.size()), deviceName.data());
        error = kErrorDriverNotLoaded;
        return nullptr;
    }
    params = line->params;
    return loadModule(*path, error);
}

Field openDevice(std::string_view deviceName, std::string_view alias, std::uint32_t flags, OpenParams &block) {
    LayerState &layer = LayerState::get();
    // Without an alias the device goes by its own name, so opening the same name twice without one
    // gives kErrorAliasInUse.
    const std::string aliasKey = lowerCase(alias.empty() ? deviceName : alias);
    if (layer.deviceByAlias(aliasKey))
        return kErrorAliasInUse;
    std::string params;
    int error = 0;
    DriverModule *module = driverFor(deviceName, params, error);
    if (!module)
        return error;
    const std::u16string params16 = QString::fromStdString(params).toStdU16String();
    // The id is chosen before the driver is asked. The driver gets the address of this struct, and
    // what it holds after the call goes into the device record. Both the struct and the parameter
    // text end when this function returns.
    OpenDriverParams open{lowestFreeDeviceId(), params16.c_str(), 0, 0};
    // Counted before the driver is called, so a release of the same module during that call finds
    // a user and leaves it loaded.
    ++module->users;
    const Field driverId = callDriver(*module, 0, kDriverOpen, reinterpret_cast<Field>(params16.c_str()),
                                      reinterpret_cast<Field>(&open));
    // A driver id of 0 is a refusal. No device record exists yet, so the count is taken back by
    // hand, and the module goes if this was its one user.
    if (driverId == 0) {
        --module->users;
        releaseModule(module);
        return kErrorDriverRefused;
    }
    // The record is added before the open command is sent, so the layer can already find the
    // device while the driver handles it, and forgetDevice can undo everything if the command
    // fails.
    layer.devices.push_back({open.deviceId, aliasKey, module, static_cast<std::uintptr_t>(driverId),
                             open.customCommandTable, open.type});
    block.deviceId = open.deviceId;
    const Field answer =
        callDriver(*module, layer.devices.back().driverId, kOpenDriverCommand, flags, reinterpret_cast<Field>(&block));
    // Just the low 16 bits tell success from failure: 0x10000 counts as success and 0 is returned.
    // On failure the caller gets the whole answer.
    if ((answer & 0xFFFF) != 0) {
        forgetDevice(open.deviceId);
        return answer;
    }
    return 0;
}

void forgetDevice(unsigned deviceId) {
    LayerState &layer = LayerState::get();
    Device *device = layer.deviceById(deviceId);
    if (!device)
        return;
    // Module and driver id are copied first because the erase below makes device invalid. The
    // record goes before the close message, so a lookup during that call no longer finds the
    // device and a nested forgetDevice does nothing.
    DriverModule *module = device->module;
    const std::uintptr_t driverId = device->driverId;
    std::erase_if(layer.devices, [deviceId](const Device &d) { return d.id == deviceId; });
    callDriver(*module, driverId, kDriverClose, 0, 0);
    --module->users;
    releaseModule(module);
}

Field closeDevice(unsigned deviceId, std::uint32_t flags, Field *block) {
    Device *device = LayerState::get().deviceById(deviceId);
    if (!device)
        return kErrorUnknownDevice;
    // Stands in when the caller has no block, so that the driver is still given the address of
    // one.
    GenericParams none{0};
    const Field answer = callDriver(*device->module, device->driverId, kCloseDriverCommand, flags,
                                    reinterpret_cast<Field>(block ? block : &none.callback));
    // Done whatever the driver answered, which closeAllDevices relies on. It goes by id because
    // the driver call may have changed the list that device points into.
    forgetDevice(deviceId);
    return answer;
}

int configureDevice(std::string_view deviceName, Field parentWindow, Field *answer) {
    const CallScope call;
    std::string params;
    int error = 0;
    DriverModule *module = driverFor(deviceName, params, error);
    if (!module)
        return error;
    ++module->users;
    // Opens the driver without OpenDriverParams and adds no device record: this instance lives
    // just for the configuration and has no device id or alias.
    const Field driverId = callDriver(*module, 0, kDriverOpen, 0, 0);
    int result = 0;
    if (driverId == 0) {
        result = kErrorDriverRefused;
    } else {
        const auto id = static_cast<std::uintptr_t>(driverId);
        // The configure call stands in the initialiser of the second if, so it is made even when
        // answer is null; the test on answer decides just whether the result is stored. When the
        // driver cannot be configured, *answer stays untouched.
        if (callDriver(*module, id, kDriverQueryConfigure, 0, 0) == 0)
            result = kErrorNotConfigurable;
        else if (const Field dialog = callDriver(*module, id, kDriverConfigure, parentWindow, 0); answer)
            *answer = dialog;
        // Sent for each instance that opened, configurable or not, and before the count drops,
        // because releaseModule may unload the module.
        callDriver(*module, id, kDriverClose, 0, 0);
    }
    --module->users;
    releaseModule(module);
    return result;
}

unsigned deviceIdOf(std::string_view alias) {
    const Device *device = LayerState::get().deviceByAlias(alias);
    return device ? device->id : 0;
}

void closeAllDevices() {
    const CallScope call;
    LayerState &layer = LayerState::get();
    // Takes the first device afresh each round, since closing changes the list. It comes to an end
    // because closeDevice drops the record even when the driver reports an error.
    while (!layer.devices.empty())
        closeDevice(layer.devices.front().id, 0, nullptr);
}

} // namespace orvessa::mci
