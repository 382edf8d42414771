/*
 * Keeps a point's copy of its table row in step with the table and turns commands, panel reports
 * and schedule results into row writes and posted changes. readRow and writeFields find the row by
 * name, network and APM and refresh the copy that the state queries then use. Reload picks the
 * start-up step from the row and restarts the schedule check; HandleCommand leads to the virtual
 * Shunt, Initialize or Modified, so a kind's override takes part. Changed rows also raise one
 * file-wide flag, which SyncPointStates clears after a successful sync.
 */
#include "ioserver/points/point.h"

#include "common/objectpath.h"
#include "common/pxmanager.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/points/access_point.h"
#include "ioserver/panels/apm.h"
#include "ioserver/points/input_output.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/app/table_set.h"
#include "ioserver/panels/panel_rows.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ini/ini.h"

#include <cctype>
#include <optional>
#include <random>

namespace orvessa {

namespace {

// A point row was written since the last sync.
bool pointRowsUnsynced = false;

// Built on first use, so a maker can be set during static initialization too; it starts empty,
// which selects the built-in kinds.
IOPointMaker &installedMaker() {
    static IOPointMaker maker;
    return maker;
}

std::minstd_rand &recheckSource() {
    static std::minstd_rand source(std::random_device{}());
    return source;
}

std::uint32_t recheckInterval() {
    // Both ends of the distribution count, hence the minus one: the result runs from 600000 to
    // 629999 ms.
    return kScheduleRecheck + std::uniform_int_distribution<std::uint32_t>(0, kRecheckSpread - 1)(recheckSource());
}

// Null and empty text match no letter; the given letter must be upper case. The cast keeps toupper
// defined for characters above 127.
bool firstIs(const char *text, char letter) {
    return text && std::toupper(static_cast<unsigned char>(text[0])) == letter;
}

// The server's table object when its table set is open (the table stays open between reads),
// else one of the caller's.
template <class Table> Table &tableOf(const std::unique_ptr<Table> &shared, std::optional<Table> &local) {
    // The returned reference may point into local, so the caller's optional has to outlive its
    // use; it stays empty while the shared table is open.
    if (shared)
        return *shared;
    return local.emplace();
}

} // namespace

void SeedScheduleRecheck(std::uint32_t seed) { recheckSource().seed(seed); }

IOPoint::IOPoint(IOApm &apm, std::string name, int address, bool)
    : apm_(apm), name_(std::move(name)), address_(address) {
    apm_.EnterPoint(address_, this);
    readRow();
}

IOPoint::~IOPoint() { apm_.LeavePoint(address_, this); }

IONetwork *IOPoint::network() const { return apm_.network(); }

std::string IOPoint::networkName() const { return apm_.network() ? apm_.network()->networkName() : std::string(); }

std::string IOPoint::path() const { return ObjectPath(networkName(), apm_.name(), name_); }

bool IOPoint::readRow() {
    pxPointRecord row;
    row.SetText("Name", name_);
    row.SetText("Network", networkName());
    row.SetText("APM", apm_.name());
    std::optional<pxPoint> local;
    if (!tableOf(ServerTables.Point, local).Find(row))
        return false;
    row_ = row;
    return true;
}

bool IOPoint::writeFields(std::initializer_list<FieldValue> fields) {
    pxPointRecord row;
    row.SetText("Name", name_);
    row.SetText("Network", networkName());
    row.SetText("APM", apm_.name());
    bool found = false;
    std::optional<pxPoint> local;
    tableOf(ServerTables.Point, local).Modify(row, [&](pxRecord &current) {
        // Set inside the callback, so the result tells whether the row was there, not whether a
        // value differed.
        found = true;
        bool changed = false;
        for (const auto &[field, value] : fields) {
            if (value == pxText(current, field.index))
                continue;
            pxSetText(current, field.index, value);
            changed = true;
        }
        // Copied even when no field differs, which also brings in what another program wrote to
        // the row.
        row_ = static_cast<pxPointRecord &>(current);
        pointRowsUnsynced |= changed;
        return changed;
    });
    return found;
}

int IOPoint::currentState() const { return static_cast<int>(FieldNumber(row_.Text("Current State"))); }

bool IOPoint::shunted() const { return firstIs(row_.Text("Shunted"), 'Y'); }

bool IOPoint::enabled() const { return firstIs(row_.Text("Enabled"), 'Y'); }

bool IOPoint::targetsThis(const std::string &target) const {
    char pointPart[kAtFieldSize] = {};
    // A target that yields no point part is taken as meant for this point too.
    return !ParseAtField3(pointPart, target.c_str()) || name_ == pointPart;
}

bool IOPoint::isTimeScheduleActive(const std::string &schedule, timedate::Seconds time) const {
    return ServerServices().IsTimeScheduleActive(schedule, time);
}

void IOPoint::postStateChange() const { PostStateChange(networkName(), apm_.name(), name_); }

void IOPoint::postException(const std::string &response, const NMessage &message) const {
    PostException(response, message, networkName(), apm_.name(), name_);
}

void IOPoint::startRecheck() { recheckTimer_.Start(recheckInterval()); }

void IOPoint::CheckSchedule() {
    if (!recheckTimer_.Expired(true) || scheduleName_.empty())
        return;
    const bool active = isTimeScheduleActive(scheduleName_, timedate().GetSeconds());
    if (active != scheduleActive_) {
        // The stored result changes after the call, so an override still reads the previous one
        // from scheduleActive().
        OnScheduleChange(active);
        scheduleActive_ = active;
    }
}

void IOPoint::Initialize(bool) {
    if (!readRow())
        return;
    scheduleName_ = row_.Text("Time Schedule");
    loaded_ = true;
}

// The qualified call stays in the base version; a plain one would enter the kind's override of
// Initialize.
void IOPoint::Modified(bool download) { IOPoint::Initialize(download); }

void IOPoint::Shunt(bool on) {
    writeFields({{"Shunted", on ? "Y" : "N"}});
    // Read after writeFields has refreshed the copy, so an address edited in the table since the
    // last read is the one used.
    const int address = static_cast<int>(FieldNumber(row_.Text("Address")));
    if (on)
        apm_.ShuntInput(address);
    else
        apm_.UnshuntInput(address);
    postStateChange();
}

void IOPoint::Reload() {
    if (!readRow())
        return;
    scheduleName_ = row_.Text("Time Schedule");
    // A blank "Initialized" leads to a full start and a blank "Modified" to a re-send, as only a
    // leading N there takes the point as it is. With "Y" and "N" neither step runs, so loaded_ is
    // set here.
    if (!firstIs(row_.Text("Initialized"), 'Y'))
        Initialize(true);
    else if (!firstIs(row_.Text("Modified"), 'N'))
        Modified(true);
    else
        loaded_ = true;
    const bool active = isTimeScheduleActive(scheduleName_, timedate().GetSeconds());
    OnScheduleChange(active);
    scheduleActive_ = active;
    startRecheck();
    RequestState();
}

void IOPoint::HandleCommand(const std::string &target, const NMessage &message) {
    if (!targetsThis(target))
        return;
    const auto postCommand = [&] {
        postException("<Default>", NMessage(message.code, message.text, 0, {}, message.time, 0));
    };
    switch (message.code) {
    // Arming ends a shunt and disarming starts one; unlike the plain shunt commands, both post an
    // exception as well.
    case STATE_ARMED:
        Shunt(false);
        postCommand();
        break;
    case STATE_DISARMED:
        Shunt(true);
        postCommand();
        break;
    case PCMD_INITIALIZE: Initialize(true); break;
    case PCMD_MODIFIED: Modified(true); break;
    case PCMD_SHUNTON: Shunt(true); break;
    case PCMD_SHUNTOFF: Shunt(false); break;
    default: break;
    }
}

void IOPoint::SetState(int address, int code, timedate::Seconds) {
    if (address != address_)
        return;
    writeFields({{"Current State", std::to_string(code)}});
    postStateChange();
}

void IOPoint::ReportFailure() { postException("<Default>", NMessage(STATE_FAILED, 0, 0, 0)); }

void RunPointModule(const PointModuleEvent &event) {
    if (event.module.empty())
        return;
    ScriptList *modules = ServerServices().Modules();
    if (!modules)
        return;
    ScriptEvent data{.cardText = event.cardText,
                     .outputCardText = event.cardText,
                     .code = event.code,
                     .network = event.network,
                     .apm = event.apm,
                     .point = event.point,
                     .extra = event.extra};
    if (Script *running = modules->FindModule(event.module)) {
        // A resident module gets its own card text, while outputCardText keeps the one meant for a
        // new module.
        data.cardText = event.runningCardText;
        running->Reenter(data);
        return;
    }
    modules->Start(event.module, std::move(data));
}

void CountDebugMessage(const char *counter) {
    if (!IODebugMode())
        return;
    // A counter not yet in the file reads as 0, so its first message writes 1.
    const long count = FieldNumber(ini::profileString("IO Debug", counter, "0").c_str());
    ini::writeProfileString("IO Debug", counter, std::to_string(count + 1));
}

std::string TrimCardNumber(const std::string &card) {
    const std::size_t first = card.find_first_not_of(" 0");
    // Only the leading run goes: " 00120" gives "120", and a number of nothing but zeros gives an
    // empty string.
    return first == std::string::npos ? std::string() : card.substr(first);
}

bool PointStatesUnsynced() { return pointRowsUnsynced && !UsingSql; }

bool SyncPointStates() {
    if (!pointRowsUnsynced || UsingSql)
        return true;
    const std::string path = ServerTables.Point ? ServerTables.Point->FullPath() : pxPoint().FullPath();
    if (dbengine::syncTable(path) != dbengine::kOk)
        return false;
    // Cleared after success only, so the next call tries a failed sync again.
    pointRowsUnsynced = false;
    return true;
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
