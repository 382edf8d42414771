#pragma once
// The DDE services of the operator stations: the station's own service (named with its
// program title) through which other programs learn who is logged on and announce that the
// I/O server or the test-event program has started, and the service with the "EventList"
// topic through which an event text can be handed to a station.
#include "common/dde/dde_server.h"
#include "common/dde/dde_system_topic.h"

#include <functional>
#include <string>

// The logged-on operator as the "Operator" topic tells of it; all empty while nobody is
// logged on. The privilege mask is the number field of the operator's row.
struct StationOperator {
    std::string userId;
    std::string name;
    double privilegeMask = 0;
};

// Which build of the station this program is: the monitoring client, or the commander
// station with its direct link to the I/O server. Set once at start; the monitoring client
// is the default.
enum class StationBuild { MonitoringClient, Commander };
void UseStationBuild(StationBuild build);
StationBuild CurrentStationBuild();

class OperatorTopic;

class ZandrelService : public DDEService {
public:
    explicit ZandrelService(const char *name);

    OperatorTopic *Operator() const { return operatorTopic_; }

private:
    OperatorTopic *operatorTopic_;
};

class OperatorTopic : public DDETopic {
public:
    explicit OperatorTopic(DDEService *service);

    // The main window tells the topic where the logged-on operator is kept.
    void SetOperatorSource(std::function<StationOperator()> source) { operatorSource_ = std::move(source); }
    StationOperator CurrentOperator() const;
    // What the "Started" items ask for: linking the station's event conversations again. The
    // commander station sets these once its main window and conversations exist.
    void SetRelinkEvents(std::function<void()> relink) { relinkEvents_ = std::move(relink); }
    void SetRelinkTestEvents(std::function<void()> relink) { relinkTestEvents_ = std::move(relink); }
    void RelinkEvents() const;
    void RelinkTestEvents() const;
    // At logon and logoff: "UserId" and "Privilege Mask" are set to the empty text, so that
    // linked clients receive the new operator's data.
    void OperatorChanged();

private:
    std::function<StationOperator()> operatorSource_;
    std::function<void()> relinkEvents_;
    std::function<void()> relinkTestEvents_;
};

// Each answer is computed at request and advise time, kept as the item's value, then sent.
class UserIdItem : public DDEItem {
public:
    explicit UserIdItem(OperatorTopic *topic) : DDEItem(topic, "UserId") {}
    void OnRequest(DDETransaction &t) override;
};

class NameItem : public DDEItem {
public:
    explicit NameItem(OperatorTopic *topic) : DDEItem(topic, "Name") {}
    void OnRequest(DDETransaction &t) override;
};

// The mask as a 32-bit integer in signed decimal.
class PrivilegeItem : public DDEItem {
public:
    explicit PrivilegeItem(OperatorTopic *topic) : DDEItem(topic, "Privilege Mask") {}
    void OnRequest(DDETransaction &t) override;
    static std::string MaskText(double mask);
};

class EventStartedItem : public DDEItem {
public:
    explicit EventStartedItem(OperatorTopic *topic) : DDEItem(topic, "IOServer Started") {}
    void OnRequest(DDETransaction &t) override;
};

class TestEventStartedItem : public DDEItem {
public:
    explicit TestEventStartedItem(OperatorTopic *topic) : DDEItem(topic, "TestEvent Started") {}
    void OnRequest(DDETransaction &t) override;
};

class ExEventListTopic;

class ExService : public DDEService {
public:
    explicit ExService(const char *name);

    ExEventListTopic *EventList() const { return eventListTopic_; }

private:
    ExEventListTopic *eventListTopic_;
};

// An execute hands its text to the main window as kEventTextMessage (dde_window_link.h),
// sent, so the window has taken it when the execute is acknowledged.
class ExEventListTopic : public DDETopic {
public:
    explicit ExEventListTopic(DDEService *service);
    void Execute(DDETransaction &t) override;
};
