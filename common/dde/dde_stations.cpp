/*
 * Builds the station's services with their topics and items, and computes the operator's data when
 * a client asks. Requests and advise requests both end in an item's OnRequest(), which reads the
 * current operator or triggers relinking through functions that the topic holds. Those functions
 * may be unset; the topic then reports an empty operator or does nothing.
 */
#include "common/dde/dde_stations.h"

#include "common/dde/dde_window_link.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

StationBuild stationBuild = StationBuild::MonitoringClient;

// The cast holds because the items that use it can only be constructed with an OperatorTopic.
OperatorTopic &OwnTopic(DDEItem &item) { return *static_cast<OperatorTopic *>(item.Topic()); }

// Keeps the computed text as the item's value, then answers it.
void AnswerComputed(nstring &value, DDETransaction &t, const std::string &text) {
    // Assigned directly, as SetValue() would post an advise from within the answer to one.
    value = text.c_str();
    std::string bytes = text;
    bytes.push_back('\0');
    t.resultData = orvessa::dde::Data{std::move(bytes), orvessa::dde::kFormatText};
}

} // namespace

void UseStationBuild(StationBuild build) { stationBuild = build; }
StationBuild CurrentStationBuild() { return stationBuild; }

ZandrelService::ZandrelService(const char *name) : DDEService(name) {
    new TSystemTopic(this);
    operatorTopic_ = new OperatorTopic(this);
    // Comes last, so that a client connecting to the registered name finds the topics.
    Register();
}

OperatorTopic::OperatorTopic(DDEService *service) : DDETopic(service, "Operator") {
    new UserIdItem(this);
    new NameItem(this);
    new PrivilegeItem(this);
    new EventStartedItem(this);
    new TestEventStartedItem(this);
}

StationOperator OperatorTopic::CurrentOperator() const { return operatorSource_ ? operatorSource_() : StationOperator{}; }

void OperatorTopic::RelinkEvents() const {
    if (relinkEvents_)
        relinkEvents_();
}

void OperatorTopic::RelinkTestEvents() const {
    if (relinkTestEvents_)
        relinkTestEvents_();
}

// The empty texts only trigger the advise: each item's OnRequest() replaces its own with computed
// data. The operator source must therefore already give the new operator when this is called.
void OperatorTopic::OperatorChanged() {
    SetItem("UserId", "");
    SetItem("Privilege Mask", "");
}

void UserIdItem::OnRequest(DDETransaction &t) { AnswerComputed(value_, t, OwnTopic(*this).CurrentOperator().userId); }

void NameItem::OnRequest(DDETransaction &t) { AnswerComputed(value_, t, OwnTopic(*this).CurrentOperator().name); }

std::string PrivilegeItem::MaskText(double mask) {
    // A stored mask outside 32 bits (or not a number) cannot be a mask; it is held to the range.
    if (std::isnan(mask))
        return "0";
    // Clamping comes before the cast, which is undefined for a double outside the target's range.
    // 12.9 gives "12", -1 gives "-1" and 4294967295 is held to "2147483647".
    const double low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
    return std::to_string(static_cast<std::int32_t>(std::trunc(std::clamp(mask, low, high))));
}

void PrivilegeItem::OnRequest(DDETransaction &t) {
    AnswerComputed(value_, t, MaskText(OwnTopic(*this).CurrentOperator().privilegeMask));
}

void EventStartedItem::OnRequest(DDETransaction &t) {
    // The answer is complete before relinking starts, so it is "OK" whatever the relinking brings.
    AnswerComputed(value_, t, "OK");
    OwnTopic(*this).RelinkEvents();
}

void TestEventStartedItem::OnRequest(DDETransaction &t) {
    AnswerComputed(value_, t, CurrentStationBuild() == StationBuild::Commander ? "OK" : "CLIENT");
    OwnTopic(*this).RelinkTestEvents();
}

ExService::ExService(const char *name) : DDEService(name) {
    new TSystemTopic(this);
    eventListTopic_ = new ExEventListTopic(this);
    Register();
}

ExEventListTopic::ExEventListTopic(DDEService *service) : DDETopic(service, "EventList") {
    new DDEItem(this, "Messages");
}

void ExEventListTopic::Execute(DDETransaction &t) {
    // The text ends at its terminating zero, or with the data.
    std::string text;
    if (t.data)
        text = nstring(t.data->bytes.data(), t.data->bytes.size()).Text();
    DDEApplication *app = DDEApplication::Current();
    if (QObject *window = app ? app->MainWindow() : nullptr) {
        // The message can live on the stack because sendEvent() returns after delivery and does
        // not take ownership.
        DDETextMessage message(kEventTextMessage, std::move(text));
        QCoreApplication::sendEvent(window, &message);
    } else {
        std::fprintf(stderr, "orvessa: event text for the event list arrived before the main window: %s\n",
                     text.c_str());
    }
    t.result = 1;
}
