#include "ioserver/io_point.h"

#include "ioserver/io_apm.h"
#include "ioserver/io_network.h"
#include "ioserver/io_services.h"

namespace orvessa {

namespace {

constexpr int kPointFailed = 12;

IOPointMaker &installedMaker() {
    static IOPointMaker maker;
    return maker;
}

} // namespace

IOPoint::IOPoint(IOApm &apm, std::string name, int address) : apm_(apm), name_(std::move(name)), address_(address) {
    apm_.EnterPoint(address_, this);
}

IOPoint::~IOPoint() { apm_.LeavePoint(address_, this); }

void IOPoint::ReportFailure() {
    NMessage message(kPointFailed, 0, 0, 0);
    PostException("<Default>", message, apm_.network() ? apm_.network()->networkName() : std::string(), apm_.name(),
                  name_);
}

IOInputPoint::IOInputPoint(IOApm &apm, const std::string &name, int address, bool)
    : IOPoint(apm, name, address) {
    setReady(true);
}

IOOutputPoint::IOOutputPoint(IOApm &apm, const std::string &name, int address, bool)
    : IOPoint(apm, name, address) {
    setReady(true);
}

IOAccessPoint::IOAccessPoint(IOApm &apm, const std::string &name, int address, bool)
    : IOPoint(apm, name, address) {
    setReady(true);
}

void SetIOPointMaker(IOPointMaker maker) { installedMaker() = std::move(maker); }

std::unique_ptr<IOPoint> MakeIOPoint(PointType type, IOApm &apm, const std::string &name, int address, bool flag) {
    if (installedMaker())
        return installedMaker()(type, apm, name, address, flag);
    switch (type) {
    case PointType::Input: return std::make_unique<IOInputPoint>(apm, name, address, flag);
    case PointType::Output: return std::make_unique<IOOutputPoint>(apm, name, address, flag);
    case PointType::Access: return std::make_unique<IOAccessPoint>(apm, name, address, flag);
    }
    return nullptr;
}

} // namespace orvessa
