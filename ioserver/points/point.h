#pragma once
// A point of an APM (a door, an input, an output, a floor): its row of table "point", its name
// and address (its slot in the APM's point map), its time schedule and the schedule's last
// result, and the command handling every kind shares. The APM makes the points from its rows,
// hands them the panel's reports and the commands for them, and runs their periodic work; the
// kinds (access_point.h, input_output.h) give the operations their meaning.
#include "common/pxtables/pxtables.h"
#include "ioserver/app/timer.h"
#include "ioserver/commands/nmessage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvessa {

class IOApm;
class IONetwork;

// The time schedule is evaluated again this often, plus up to kRecheckSpread - 1 ms, so the
// points of a site do not all re-check on the same tick.
inline constexpr std::uint32_t kScheduleRecheck = 600000;
inline constexpr std::uint32_t kRecheckSpread = 30000;
// The spread's random numbers come from one generator; a test seeds it to repeat a run.
void SeedScheduleRecheck(std::uint32_t seed);

// Point states, also the command verbs and the event codes.
enum PointState {
    STATE_UNKNOWN = 0,
    STATE_CLOSED = 1,
    STATE_OPEN = 2,
    STATE_SECURE = 3,
    STATE_ALARM = 4,
    STATE_ACCESS = 5,
    STATE_GRANTED = 6,
    STATE_PULSED = 7,
    STATE_ARMED = 8,
    STATE_DISARMED = 9,
    STATE_LATCHED_ON = 10,
    STATE_LATCHED_OFF = 11,
    STATE_FAILED = 12,
    STATE_PULSE_REPORT = 15,
    STATE_LOCKED = 16,
    STATE_UNLOCKED = 17,
    STATE_EGRESS = 18,
    STATE_AJAR = 19,
};

// Command verbs the points act on besides the states above.
enum PointCommand {
    PCMD_INITIALIZE = 22,
    PCMD_MODIFIED = 23,
    PCMD_UPDATE = 24,
    PCMD_HOLIDAYS = 28,
    PCMD_ADDINTERVALS = 63,
    PCMD_ADDCARD = 65,
    PCMD_READDCARD = 66,
    PCMD_ADDCARDGROUP = 67,
    PCMD_READDCARDGROUP = 68,
    PCMD_SHUNTON = 75,
    PCMD_SHUNTOFF = 76,
};

class IOPoint {
public:
    // Enters the point in the APM's point map at its address and reads its row by key (a
    // missing row leaves it blank). The flag is the kinds'.
    IOPoint(IOApm &apm, std::string name, int address, bool flag = false);
    // Clears the map entry when it still holds this point.
    virtual ~IOPoint();
    IOPoint(const IOPoint &) = delete;
    IOPoint &operator=(const IOPoint &) = delete;

    const std::string &name() const { return name_; }
    int address() const { return address_; }
    // The point's row was read and its start-up downloads are done.
    bool loaded() const { return loaded_; }
    IOApm &apm() const { return apm_; }
    const std::string &scheduleName() const { return scheduleName_; }
    bool scheduleActive() const { return scheduleActive_; }
    const IOTimer &recheckTimer() const { return recheckTimer_; }
    int modelCode() const { return modelCode_; }
    // "network@apm@point".
    std::string path() const;

    // Periodic work, on every service pass of the APM: the schedule check.
    virtual void CheckSchedule();
    virtual void OnScheduleChange(bool active) { (void)active; }
    virtual void Initialize(bool download);
    virtual void Modified(bool download);
    virtual void Shunt(bool on);
    // Reads the row again and initializes, re-sends or takes the point as it is; then the
    // schedule, its timer and the state request.
    virtual void Reload();
    // The APM refreshes without reloading (its panel stopped answering).
    virtual void Release() {}
    virtual void RequestState() {}
    // The panel reported the point's mode relay (or answered its state query).
    virtual void SetMode(bool active) { (void)active; }
    virtual void HandleCommand(const std::string &target, const NMessage &message);
    // A state report; ignored unless the address is the point's own.
    virtual void SetState(int address, int code, timedate::Seconds time);
    virtual void CardEvent(int address, int code, const std::string &card, const std::string &text,
                           timedate::Seconds time) {
        (void)address, (void)code, (void)card, (void)text, (void)time;
    }
    // Posts exception 12 (point failed).
    virtual void ReportFailure();

protected:
    void setLoaded(bool loaded) { loaded_ = loaded; }
    void setModelCode(int code) { modelCode_ = code; }
    void setScheduleName(std::string name) { scheduleName_ = std::move(name); }
    void storeScheduleActive(bool active) { scheduleActive_ = active; }
    std::string networkName() const;
    IONetwork *network() const;
    // Reads the point's row by its key into row(); false when it is missing.
    bool readRow();
    const pxPointRecord &row() const { return row_; }
    // Takes a copy of the point's row read elsewhere (rows shared by several points' reads).
    void keepRow(const pxPointRecord &row) { row_ = row; }
    // Writes fields of the point's row in one change of the row as it stands now (another
    // program's change to other fields stays); the copy follows. False without the row.
    struct FieldValue {
        pxPointRecord::FieldName field;
        std::string value;
    };
    bool writeFields(std::initializer_list<FieldValue> fields);
    // "Current State" of the copy as a number.
    int currentState() const;
    // A target whose point part names another point is not this point's.
    bool targetsThis(const std::string &target) const;
    // "Shunted" and "Enabled" of the copy, by their first character.
    bool shunted() const;
    bool enabled() const;
    bool isTimeScheduleActive(const std::string &schedule, timedate::Seconds time) const;
    void postStateChange() const;
    void postException(const std::string &response, const NMessage &message) const;
    // Starts the schedule's recheck timer with its spread.
    void startRecheck();

private:
    IOApm &apm_;
    IOTimer recheckTimer_;
    std::string scheduleName_;
    bool scheduleActive_ = false;
    bool loaded_ = false;
    pxPointRecord row_;
    std::string name_;
    int address_;
    int modelCode_ = 0;
};

// The module of an event: a resident module of that name takes the event (its reentry pass),
// else a new instance starts with it. Nothing for an empty name or while the server runs no
// modules.
struct PointModuleEvent {
    std::string module{};
    std::string cardText{};        // for a new module
    std::string runningCardText{}; // for a resident one
    int code = 0;
    std::string network{}, apm{}, point{}, extra{};
};
void RunPointModule(const PointModuleEvent &event);

// [IO Debug] counter + 1, while the server's debug mode is on.
void CountDebugMessage(const char *counter);

// Makes the point rows written since the last call survive a power cut (one sync of table
// "point", none when nothing was written or on the SQL server, whose commits are durable).
// False when the sync failed; the rows then count as unsynced still.
bool SyncPointStates();
// A point row was written since the last SyncPointStates.
bool PointStatesUnsynced();

// The card number as events carry it: leading blanks and zeros gone ("000123" is "123").
std::string TrimCardNumber(const std::string &card);

enum class PointType { Input, Output, Access };

// Makes the point of a row; the built-in maker makes the kinds of access_point.h and
// input_output.h.
using IOPointMaker =
    std::function<std::unique_ptr<IOPoint>(PointType, IOApm &, const std::string &name, int address, bool flag)>;
// Replaces the maker (an empty function restores the built-in one).
void SetIOPointMaker(IOPointMaker maker);
std::unique_ptr<IOPoint> MakeIOPoint(PointType type, IOApm &apm, const std::string &name, int address, bool flag);

} // namespace orvessa
