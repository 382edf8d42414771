// The driver's entry: driver messages from the MCI layer, and its commands to their handlers.
#include "programs/MCIZOV32/driver.h"
#include "programs/MCIZOV32/exports.h"
#include "programs/MCIZOV32/video_window.h"

#include "platform/mci/mci_driver.h"

#include <dlfcn.h>

namespace orvessa::mcizov {

DriverInstance Instance;
// Set at driver load, handed to the MCI layer when a device opens and given back in FreeDriver, so
// load has to come before open.
unsigned CommandTableId = 0;

namespace {

// Kept from attach so that detach can pass the same base address.
void *ModuleInstance = nullptr;

int LibMain(void *instance) {
    ModuleInstance = instance;
    return 1;
}

constexpr int kProcessDetach = 0, kProcessAttach = 1;

// Called as the library is mapped and unmapped.
int DllInstanceInit(void *instance, int reason) {
    if (reason == kProcessAttach)
        return LibMain(instance);
    return WEP(0);
}

__attribute__((constructor)) void OnAttach() {
    // A constructor function is not told where its library was loaded, so the base address is
    // looked up from DriverProc, a function known to lie inside it.
    Dl_info info{};
    dladdr(reinterpret_cast<void *>(&DriverProc), &info);
    DllInstanceInit(info.dli_fbase, kProcessAttach);
}

__attribute__((destructor)) void OnDetach() { DllInstanceInit(ModuleInstance, kProcessDetach); }

// Commands that need the display window answer at once without it, and notify nothing.
bool NeedsDisplayWindow(unsigned message) {
    switch (message) {
    case mci::kFreezeCommand:
    case mci::kUnfreezeCommand:
    case mci::kPutCommand:
    case mci::kWhereCommand:
    case mci::kWindowCommand:
    case mci::kLoadCommand:
    case mci::kSaveCommand: return true;
    default: return false;
    }
}

// Gives a typed view of the caller's memory without copying. Nothing checks the type, so the
// message alone must select the right block.
template <typename Block> Block *As(Field *parameters) { return reinterpret_cast<Block *>(parameters); }

// Apart from close, the handlers given a block may rely on it being there, because mciDriverEntry
// has already refused a null one.
Field Dispatch(unsigned message, std::uint32_t flags, Field *p) {
    switch (message) {
    case mci::kOpenDriverCommand: return MCIOpenDriver(flags, As<mci::OpenParams>(p));
    case mci::kCloseDriverCommand: return MCICloseDriver();
    case mci::kInfoCommand: return MCIInfo(flags, As<mci::InfoParams>(p));
    case mci::kCapabilityCommand: return MCIGetDevCaps(flags, As<mci::CapabilityParams>(p));
    case mci::kSetCommand: return MCISet(flags, As<SetBlock>(p));
    case mci::kSaveCommand: return MCISave(flags, As<FileBlock>(p));
    case mci::kStatusCommand: return MCIStatus(flags, As<StatusBlock>(p));
    case mci::kWindowCommand: return MCIWindow(flags, As<WindowBlock>(p));
    case mci::kPutCommand: return MCIPut(flags, As<RectBlock>(p));
    case mci::kWhereCommand: return MCIWhere(flags, As<RectBlock>(p));
    case mci::kFreezeCommand: return MCIFreeze();
    case mci::kUnfreezeCommand: return MCIUnfreeze();
    case mci::kLoadCommand: return MCILoad(flags, As<FileBlock>(p));
    case mci::kCutCommand: return MCICut(flags, As<ClipBlock>(p));
    case mci::kCopyCommand: return MCICopy(flags, As<ClipBlock>(p));
    case mci::kPasteCommand: return MCIPaste();
    case mci::kDeleteCommand: return MCIDelete();
    case kSetMiscCommand: return MCISetMisc(flags, As<SetMiscBlock>(p));
    case kGetMiscCommand: return MCIGetMisc(flags, As<GetMiscBlock>(p));
    default: return mci::kErrorUnrecognizedCommand;
    }
}

bool IsCommand(std::uintptr_t driverId, unsigned message) {
    // The two misc commands are 1000 and 1001, below 0x800, so the range test would miss them and
    // they are named separately. They pass with any driver id.
    return (message >= 0x800 && message <= 0x17FF && driverId < 65536) || message == kSetMiscCommand ||
           message == kGetMiscCommand;
}

Field OpenForDevice(Field param2) {
    if (param2 == 0)
        return 1; // opened for its configuration
    auto *open = reinterpret_cast<mci::OpenDriverParams *>(param2);
    // One instance record serves one device, so an id above 1 is refused with 0. The value
    // returned on success comes back as driverId in later messages.
    if (open->deviceId > 1)
        return 0;
    open->customCommandTable = CommandTableId;
    open->type = mci::kOverlayDeviceType;
    return open->deviceId;
}

Field FreeDriver() {
    mci::freeCommandTable(CommandTableId);
    // The window goes before its class, and both pointers are cleared so that no later command
    // finds a display window.
    if (ClassRegistered) {
        UnInitWin(Instance.defaultWindow);
        Instance.defaultWindow = nullptr;
        Instance.displayWindow = nullptr;
        UnInitClass();
    }
    return 1;
}

} // namespace

// The window test comes first: a freeze without a display window answers kErrorNoWindow even when
// its block is missing too. Neither early answer sends a notification.
Field mciDriverEntry(unsigned deviceId, unsigned message, std::uint32_t flags, Field *parameters) {
    if (!Instance.displayWindow && NeedsDisplayWindow(message))
        return mci::kErrorNoWindow;
    // A block is what every command reads its callback and values from; a direct send without
    // one is refused rather than read.
    if (!parameters && message != mci::kCloseDriverCommand)
        return mci::kErrorMissingParameter;
    const Field answer = Dispatch(message, flags, parameters);
    // Runs after the handler, so the caller hears the result. Only the low 16 bits count: 0x10000
    // is reported as success, 1 as failure. The first field of a block is the callback, and only
    // close can get here without one.
    if (flags & mci::kNotifyFlag)
        mci::notifyCaller(parameters ? parameters[0] : 0, deviceId,
                          (answer & 0xFFFF) == 0 ? mci::NotifyStatus::Successful : mci::NotifyStatus::Failure);
    return answer;
}

int ZOVPresent() { return 1; }

} // namespace orvessa::mcizov

using namespace orvessa::mcizov;

int WEP(int) { return 1; }

// Driver messages are handled first, then whatever IsCommand accepts goes on with param1 as its
// flags and param2 as the address of its block. Load reads the stored settings and registers the
// command table, and a later open depends on both.
Field DriverProc(std::uintptr_t driverId, std::uintptr_t, unsigned message, Field param1, Field param2) {
    namespace mci = orvessa::mci;
    switch (message) {
    case mci::kDriverLoad:
        ZOVPresent();
        LoadParms();
        CommandTableId = mci::loadCommandTable(CommandResource());
        return 1;
    case mci::kDriverOpen: return OpenForDevice(param2);
    case mci::kDriverConfigure: return zovConfig(param1, param2);
    case mci::kDriverFree: return FreeDriver();
    case mci::kDriverEnable:
    case mci::kDriverClose:
    case mci::kDriverDisable:
    case mci::kDriverQueryConfigure: return 1;
    default: break;
    }
    if (IsCommand(driverId, message))
        return mciDriverEntry(static_cast<unsigned>(driverId), message, static_cast<std::uint32_t>(param1),
                              reinterpret_cast<Field *>(param2));
    return 0; // what the default driver procedure answers for a message it does not know
}
