#pragma once
// A point of an APM (a door, an input, an output, a floor) as the APM sees it: a name, an
// address that is its slot in the APM's point tables, and whether it has finished starting up.
// The APM calls the operations below; the point classes of the I/O server give them their
// meaning. The classes here stand in for them: they take part in the APM's tables, count as
// started at once, keep the state the panel reports in their row, and, having nothing to
// download yet, count their downloads as done whenever they are reloaded.
#include "ioserver/nmessage.h"

#include <functional>
#include <memory>
#include <string>
#include <deque>

namespace orvessa {

class IOApm;

class IOPoint {
public:
    // Enters the point in the APM's points-by-address table at its address.
    IOPoint(IOApm &apm, std::string name, int address);
    // Clears that entry when it still holds this point.
    virtual ~IOPoint();
    IOPoint(const IOPoint &) = delete;
    IOPoint &operator=(const IOPoint &) = delete;

    const std::string &name() const { return name_; }
    int address() const { return address_; }
    bool ready() const { return ready_; }
    IOApm &apm() const { return apm_; }

    // Re-evaluates the point's time schedule now and then; called on the APM's service round.
    virtual void PeriodicCheck() {}
    // Reads the point's rows again and repeats its downloads: here, with none to repeat, the
    // row's "Initialized" "N" becomes "Y" and its "Modified" "Y" becomes "N".
    virtual void Reload();
    // The second refresh hook: the APM's communication failed.
    virtual void Refresh() {}
    virtual void Poll() {}
    // The state query was answered (true) or not.
    virtual void QueryResult(bool answered) { (void)answered; }
    virtual void HandleCommand(const std::string &target, const NMessage &message) {
        (void)target;
        (void)message;
    }
    // A state report for an address; ignored unless the address is the point's own. Writes
    // "Current State" of the point's row and announces the change.
    virtual void SetState(int address, int state, timedate::Seconds time);
    virtual void CardEvent(int address, int code, const std::string &card, const std::string &text,
                           timedate::Seconds time) {
        (void)address;
        (void)code;
        (void)card;
        (void)text;
        (void)time;
    }
    // Posts exception 12 (point failed).
    virtual void ReportFailure();

protected:
    void setReady(bool ready) { ready_ = ready; }
    std::string networkName() const;

private:
    IOApm &apm_;
    std::string name_;
    int address_;
    bool ready_ = false;
};

// The point classes the APM makes from the rows of table "point"; the flag is passed through.
class IOInputPoint : public IOPoint {
public:
    IOInputPoint(IOApm &apm, const std::string &name, int address, bool flag);
};

class IOOutputPoint : public IOPoint {
public:
    IOOutputPoint(IOApm &apm, const std::string &name, int address, bool flag);
};

class IOAccessPoint : public IOPoint {
public:
    IOAccessPoint(IOApm &apm, const std::string &name, int address, bool flag);

    struct CardRead {
        int code = 0;
        std::string card;
        std::string text;
        timedate::Seconds time = 0;
    };
    // The latest reads are kept until the door's own events are raised from them.
    static constexpr std::size_t kKeptReads = 64;
    void CardEvent(int address, int code, const std::string &card, const std::string &text,
                   timedate::Seconds time) override;
    const std::deque<CardRead> &cardReads() const { return cardReads_; }

    // Sends each access interval of the door as a zone through its APM. The stand-in door has
    // no intervals yet; it counts the requests.
    virtual void DownloadAccessIntervals() { ++accessIntervalDownloads_; }
    int accessIntervalDownloads() const { return accessIntervalDownloads_; }
    // The door's card rows marked loaded ("I") are marked to load ("F") again, and its count of
    // card downloads starts over (the stand-in door downloads none).
    virtual void ResetCardFlags();

private:
    std::deque<CardRead> cardReads_;
    int accessIntervalDownloads_ = 0;
};

enum class PointType { Input, Output, Access };

// Makes the point of a row; the built-in maker makes the classes above.
using IOPointMaker =
    std::function<std::unique_ptr<IOPoint>(PointType, IOApm &, const std::string &name, int address, bool flag)>;
// Replaces the maker (an empty function restores the built-in one).
void SetIOPointMaker(IOPointMaker maker);
std::unique_ptr<IOPoint> MakeIOPoint(PointType type, IOApm &apm, const std::string &name, int address, bool flag);

} // namespace orvessa
