// A driver for the layer's tests: it takes every device, writes down each message the layer sends
// it (and the fields of each command's block), and answers as its table says. Its one command:
//   jump <device> [how high|low|N] [at L T W H] [text T] [count N] [fail N]
// answers the count (or 0); "fail N" answers N instead; a device opened with the alias "refuse"
// fails its open command with 282.
#include "platform/mci/mci_driver.h"

#include <QString>
#include <string>

using namespace orvessa::mci;

namespace {

std::string Log;

using T = ItemType;
constexpr TableEntry kTable[] = {
    {u"jump", 0x900, T::Command},
    {u"", static_cast<std::uint32_t>(T::Integer), T::Return},
    {u"notify", kNotifyFlag, T::Flag},
    {u"wait", kWaitFlag, T::Flag},
    {u"how", 0x100, T::Constant},
    {u"high", 1, T::ConstantValue},
    {u"low", 2, T::ConstantValue},
    {u"", 0, T::EndConstant},
    {u"at", 0x200, T::Rectangle},
    {u"text", 0x400, T::String},
    {u"count", 0x800, T::Integer},
    {u"fail", 0x1000, T::Integer},
    {u"", 0, T::EndCommand},
    {u"", 0, T::EndCommandList},
};

unsigned Table = 0;

void Write(const std::string &line) { Log += line + "\n"; }

std::string Text(Field field) {
    const auto *text = reinterpret_cast<const char16_t *>(field);
    return text ? QString::fromUtf16(text).toStdString() : "-";
}

Field Jump(unsigned device, std::uint32_t flags, Field *block) {
    Write("jump " + std::to_string(device) + " flags " + std::to_string(flags) + " fields " +
          std::to_string(block[1]) + " " + std::to_string(block[2]) + " " + std::to_string(block[3]) + " " +
          std::to_string(block[4]) + " " + std::to_string(block[5]) + " " + std::to_string(block[6]) + " " +
          Text(block[7]) + " " + std::to_string(block[8]));
    const Field answer = flags & 0x1000 ? block[9] : 0;
    block[1] = block[8];
    if (flags & kNotifyFlag)
        notifyCaller(block[0], device, answer == 0 ? NotifyStatus::Successful : NotifyStatus::Failure);
    return answer;
}

Field Open(std::uintptr_t driverId, Field param2) {
    if (param2 == 0) {
        Write("open for configuration");
        return 1;
    }
    auto *open = reinterpret_cast<OpenDriverParams *>(param2);
    Write("open " + std::to_string(open->deviceId) + " params " + QString::fromUtf16(open->params).toStdString());
    open->customCommandTable = Table;
    open->type = 0x201;
    (void)driverId;
    return open->deviceId;
}

Field Command(std::uintptr_t driverId, unsigned message, Field flags, Field param2) {
    auto *block = reinterpret_cast<Field *>(param2);
    const auto device = static_cast<unsigned>(driverId);
    switch (message) {
    case kOpenDriverCommand: {
        const auto *open = reinterpret_cast<OpenParams *>(block);
        Write("open command " + std::to_string(device) + " alias " + Text(open->alias));
        return Text(open->alias) == "refuse" ? kErrorOutOfRange : 0;
    }
    case kCloseDriverCommand: Write("close command " + std::to_string(device)); return 0;
    case 0x900: return Jump(device, static_cast<std::uint32_t>(flags), block);
    default: Write("command " + std::to_string(message)); return kErrorUnrecognizedCommand;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) Field DriverProc(std::uintptr_t driverId, std::uintptr_t,
                                                                    unsigned message, Field param1, Field param2) {
    switch (message) {
    case kDriverLoad:
        Write("load");
        Table = loadCommandTable(encodeCommandTable(kTable));
        return 1;
    case kDriverEnable: Write("enable"); return 1;
    case kDriverOpen: return Open(driverId, param2);
    case kDriverClose: Write("close " + std::to_string(driverId)); return 1;
    case kDriverDisable: Write("disable"); return 1;
    case kDriverFree:
        Write("free");
        freeCommandTable(Table);
        return 1;
    case kDriverQueryConfigure: Write("query configure"); return 1;
    case kDriverConfigure: Write("configure " + std::to_string(driverId) + " parent " + std::to_string(param1)); return 1;
    default: return Command(driverId, message, param1, param2);
    }
}

// What the driver was sent since the last call.
extern "C" __attribute__((visibility("default"))) const char *TakeRecordedMessages() {
    static std::string taken;
    taken = Log;
    Log.clear();
    return taken.c_str();
}
