/*
 * Stores each incoming event and announces it to the registered stations; carries out the
 * stations' requests on the store and tells them all when one is done. Start opens the ways in and
 * starts the timers, and Stop says farewell. Events that cannot be stored wait in waiting_, in
 * order, for a retry timer. stations_ decides who is told: client start commands fill it, client
 * stop commands and closed pipes empty it. With a control pipe, the traffic is also recorded
 * there, and a test can feed in events and raw bytes.
 */
#include "tools/eventmgr/manager/event_manager.h"

#include "common/ex_command.h"
#include "common/names.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"
#include "platform/ipc/host_lookup.h"
#include "tools/eventmgr/manager/control_channel.h"
#include "tools/eventmgr/manager/control_text.h"
#include "tools/eventmgr/manager/event_source.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

namespace eventmgr {

namespace {

using namespace orvessa;

// What a station may send here: a command with a comment of 255 characters, and the station's
// own field limits.
const ExLimits kReceiving{kMaxReceivedCommand, 19, 95, 259, 95};
// What a station takes of a command: 255 characters.
constexpr std::size_t kStationCommand = 255;

void log(const std::string &text) { std::fprintf(stderr, "eventmgr: %s\n", text.c_str()); }

std::string network() { return IniVocabulary[IV_Network]; }

// The TCPIP flag counts only when Networked is set as well.
bool readTcpIpMode() { return ini::profileFlag(network(), "Networked") && ini::profileFlag(network(), "TCPIP"); }

} // namespace

EventManager::EventManager(ManagerOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options)) {
    serverName_ = ini::profileString(network(), IniVocabulary[IV_ServerName], "GenServer", 80);
    connect(&links_, &ClientLinks::commandReceived, this,
            [this](const ClientId &from, const std::string &text) { TakeCommand(from, text); });
    connect(&links_, &ClientLinks::eventTextReceived, this, [this](const std::string &text) { TakeEvent(text); });
    connect(&links_, &ClientLinks::clientGone, this, [this](const ClientId &who) { Unregister(who, "gone"); });
    // Start sets this timer and the spool timer going; waitingRetry_ is started by TakeEvent when
    // an event has to wait.
    connect(&keepAlive_, &QTimer::timeout, this, [this] { KeepAlive(); });
    connect(&spool_, &QTimer::timeout, this, [this] { store_.FlushSpool(); });
    connect(&waitingRetry_, &QTimer::timeout, this, [this] { StoreWaitingEvents(); });
}

EventManager::~EventManager() = default;

bool EventManager::Start(std::string *why) {
    tcpIp_ = readTcpIpMode();
    if (!options_.controlPipe.empty()) {
        // The control pipe comes before the links, so that Record has somewhere to write once
        // stations begin to speak.
        control_ = std::make_unique<ControlChannel>([this](const std::string &line) { ControlLine(line); });
        if (!control_->Listen(options_.controlPipe, why))
            return false;
    }
    std::string reason;
    bool reachable = links_.ListenPipes(&reason);
    if (tcpIp_) {
        const std::string address = ini::profileString(network(), "ServerAddress", "127.0.0.1", 80);
        ipc::IpcError error;
        const auto ioServer = ipc::lookupHostNow(address.empty() ? "127.0.0.1" : address, &error);
        if (!ioServer)
            log("the I/O server's address " + address + ": " + error.text);
        // A failed lookup does not end the start: it is logged and a null address is passed on.
        if (links_.ListenDatagrams(ioServer.value_or(QHostAddress()), &reason))
            reachable = true;
        else
            log("datagrams: " + reason);
    }
    // One way in is enough: the pipes may fail while datagrams work, and the reverse.
    if (!reachable) {
        if (why)
            *why = reason;
        return false;
    }
    source_ = std::make_unique<EventSource>([this](const std::string &text) { TakeEvent(text); });
    store_.Recover();
    keepAlive_.start(options_.keepAliveMs);
    spool_.start(options_.spoolCheckMs);
    return true;
}

void EventManager::Stop() {
    if (!waiting_.empty())
        log(std::to_string(waiting_.size()) + " event(s) could not be stored before the stop");
    // The farewell is sent before the flushes, because written bytes may still be on their way and
    // would be lost if the process ended now. The control pipe is flushed last, since the
    // broadcast writes records to it too.
    Broadcast(Command(ExServerStop, serverName_));
    links_.Flush();
    if (control_)
        control_->Flush();
    keepAlive_.stop();
    spool_.stop();
}

std::string EventManager::Command(int verb, const std::string &handle, const std::string &text1) const {
    return ExCommandText(ExVerbName(verb), handle, 1, timedate().GetSeconds(), 0, 0, text1, "");
}

// A station takes at most 255 characters of a command: a longer event text is cut at its end.
std::string EventManager::AddCommand(const std::string &handle, const std::string &eventText) const {
    // The overshoot is measured on the finished command and taken off the text, then the command
    // is built again. A command of 270 characters with a text of 40 loses 15, leaving 25. min
    // keeps the new size from wrapping below zero, and an empty text ends the loop even if the
    // command is still too long. Only the announcement is cut; the store was given the whole text.
    std::string text = eventText;
    for (;;) {
        const std::string command = Command(ExAbAdd, handle, text);
        if (command.size() <= kStationCommand || text.empty())
            return command;
        log("event " + handle + ": text cut to fit a station's command");
        text.resize(text.size() - std::min(text.size(), command.size() - kStationCommand));
    }
}

void EventManager::TakeEvent(const std::string &text) {
    // While older events wait, a new one joins the queue without being tried, or it would be
    // stored ahead of them. A full queue gives up its oldest event and counts it for the later log
    // line.
    if (waiting_.empty() && StoreEvent(text))
        return;
    if (waiting_.size() == kMaxWaitingEvents) {
        waiting_.pop_front();
        ++droppedWaiting_;
    }
    waiting_.push_back(text);
    if (waiting_.size() == 1)
        log("the tables do not answer: events wait until they do");
    // A running timer is left alone; restarting it for each event would keep putting off the retry
    // in a steady stream.
    if (!waitingRetry_.isActive())
        waitingRetry_.start(kWaitingRetryMs);
}

bool EventManager::StoreEvent(const std::string &text) {
    // Storing comes first because it yields the handle the stations are told, and a station may
    // send a request for that handle at once. On false nothing was announced, so the caller can
    // try the same text again later.
    const auto handle = store_.AddEvent(text);
    if (!handle)
        return false;
    log("event " + *handle + ": " + EscapeControl(text));
    Record("event " + *handle + " " + EscapeControl(text));
    Broadcast(AddCommand(*handle, text));
    return true;
}

void EventManager::StoreWaitingEvents() {
    // An event leaves the queue only after it was stored. The first failure ends the pass with
    // that event still in front, so the order holds and the timer keeps running.
    while (!waiting_.empty() && StoreEvent(waiting_.front()))
        waiting_.pop_front();
    if (!waiting_.empty())
        return;
    waitingRetry_.stop();
    log("the tables answer again: the waiting events are stored" +
        (droppedWaiting_ ? ", " + std::to_string(droppedWaiting_) + " of the oldest were dropped" : std::string()));
    droppedWaiting_ = 0;
}

void EventManager::TakeCommand(const ClientId &from, const std::string &text) {
    Record("got " + from.Text() + " " + EscapeControl(text));
    ExCommand command;
    const ExParse parse = ParseExCommand(text, command, kReceiving);
    if (!parse.understood) {
        log(from.Text() + ": not a command: " + EscapeControl(text));
        return;
    }
    // A cut field is only logged; the command is still carried out with what was kept.
    if (parse.cut)
        log(from.Text() + ": a field was cut: " + EscapeControl(text));
    Act(from, command);
}

void EventManager::Act(const ClientId &from, const ExCommand &command) {
    const int verb = ExVerbCode(command.verb);
    // Announces a change only once the store reports it done, and to every registered station, the
    // asking one included. An acknowledge request for handle 12, for example, ends in an ExAck for
    // 12 to all; on any other outcome the asking station gets no reply.
    const auto answer = [&](EventStore::Outcome outcome, int told) {
        if (outcome == EventStore::Outcome::Done)
            Broadcast(Command(told, command.handle));
        else
            log(command.verb + " " + command.handle + (outcome == EventStore::Outcome::UnknownHandle
                                                           ? ": no such event, ignored"
                                                           : ": not stored, nothing announced"));
    };
    switch (verb) {
    case ExAckReq: answer(store_.Acknowledge(command.handle, command.text1, false), ExAck); break;
    case ExAbClrReq: answer(store_.Acknowledge(command.handle, command.text1, true), ExAbClear); break;
    case ExCommentReq: answer(store_.Comment(command.handle, command.text1), ExComment); break;
    // Answered to the sender alone, registered or not, with the same command KeepAlive broadcasts.
    case ExAaControl: SendTo(from, Command(ExAaControl, serverName_)); break;
    case ExClientStart: Register(from, command); break;
    case ExClientStop: Unregister(from, "stop"); break;
    case ExClientLogon:
    case ExClientLogoff: log(from.Text() + " " + command.verb + " " + command.text1); break;
    default: log(from.Text() + ": " + command.verb + " ignored"); break;
    }
}

void EventManager::Register(const ClientId &from, const ExCommand &command) {
    // A station that starts again from the same place replaces its entry, so each place has one
    // entry and gets a broadcast once.
    const auto it = std::find_if(stations_.begin(), stations_.end(), [&](const Station &s) { return s.id == from; });
    Station station{from, command.handle, command.number};
    if (it == stations_.end())
        stations_.push_back(station);
    else
        *it = station;
    log("station " + command.handle + " on " + from.Text() + " registered");
    Record("station start " + from.Text() + " " + EscapeControl(command.handle));
}

void EventManager::Unregister(const ClientId &who, const char *how) {
    // A pipe station that sends its stop and then closes its pipes comes here twice; the second
    // time nothing is found and nothing is recorded.
    const auto it = std::find_if(stations_.begin(), stations_.end(), [&](const Station &s) { return s.id == who; });
    if (it == stations_.end())
        return;
    log("station " + it->name + " on " + who.Text() + ": " + how);
    Record(std::string("station ") + how + " " + who.Text() + " " + EscapeControl(it->name));
    stations_.erase(it);
}

void EventManager::Broadcast(const std::string &command) {
    // Runs over a copy, so stations_ may change during the loop, for instance if a send led to
    // clientGone and Unregister erased an entry.
    for (const Station &station : std::vector<Station>(stations_))
        SendTo(station.id, command);
}

void EventManager::SendTo(const ClientId &to, const std::string &command) {
    if (!links_.SendCommand(to, command))
        log("to " + to.Text() + " not sent: " + command);
    Record("sent " + to.Text() + " " + EscapeControl(command));
}

void EventManager::KeepAlive() { Broadcast(Command(ExAaControl, serverName_)); }

void EventManager::Record(const std::string &line) {
    if (control_)
        control_->Write(line);
}

void EventManager::ControlLine(const std::string &line) {
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (word == "event") {
        // From here on the event takes the same path as one from the I/O server, including the
        // wait when it cannot be stored.
        TakeEvent(UnescapeControl(rest));
    } else if (word == "send") {
        const std::size_t at = rest.find(' ');
        const std::string to = rest.substr(0, at);
        // "send pipe3 AB\0" gives the target pipe3 and the bytes A, B and zero. The zero must be
        // written out, since Send adds none. Without a second blank the bytes are empty.
        const std::string bytes = at == std::string::npos ? std::string() : UnescapeControl(rest.substr(at + 1));
        if (to == "all") {
            for (const Station &station : stations_)
                links_.Send(station.id, bytes);
        } else if (const auto id = ClientId::FromText(to)) {
            links_.Send(*id, bytes);
        }
    } else if (word == "kill-at") {
        store_.SetKillPoint(rest);
    } else if (word == "stop") {
        // Queued, so that the reading of the control pipe that led here returns before the
        // application is told to quit.
        QMetaObject::invokeMethod(this, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    } else {
        log("control: " + line + " not understood");
    }
}

} // namespace eventmgr
