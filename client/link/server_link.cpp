// ZandrelWindow: the link to the event manager: its start and end, the client commands, the
// timer's steps (reconnection, keep-alive, silence, the stopped server's beep), and the
// commands received, by pipe or by datagram.
#include "client/shell/zandrel_window.h"

#include "client/link/io_debug_window.h"
#include "client/link/pipe_read_thread.h"
#include "common/ex_command.h"
#include "common/ioserver_link.h"
#include "common/names.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"
#include "platform/ipc/host_lookup.h"
#include "platform/ipc/ipc_settings.h"
#include "platform/ui/beep.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace orvessa {

using namespace client;

namespace {

constexpr std::int64_t kKeepAliveSeconds = 40;
constexpr std::int64_t kSilenceSeconds = 60;
constexpr int kReconnectTick = 0;
constexpr std::size_t kDatagramLimit = 2000;
constexpr std::size_t kPriorityListBuffer = 60; // at most 59 characters

const char *title() { return ProgramTable[PT_TitleClient]; }
std::int64_t nowSeconds() { return timedate().GetSeconds(); }

void log(const std::string &text) { std::fprintf(stderr, "orvessa: event manager: %s\n", text.c_str()); }

} // namespace

// Turns the list of numbers in the INI entry into a bit mask, number n setting bit n. The default
// " 1 2 3 4" gives 2 + 4 + 8 + 16 = 30; a list without numbers gives 0.
std::int32_t ZandrelWindow::PriorityMask() {
    const std::string list =
        ini::profileString(IniVocabulary[IV_CommanderPrefs], "EvDisplay", " 1 2 3 4", kPriorityListBuffer);
    std::uint32_t mask = 0;
    const char *p = list.c_str();
    for (char *end = nullptr;; p = end) {
        const long n = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no number, which ends the loop at the end of the
        // list or at the first foreign character: "1 2,3" yields only 1 and 2, mask 6.
        if (end == p)
            break;
        // The & 31 keeps the shift within the 32 bits: 33 sets bit 1, and -1 sets bit 31.
        mask |= 1u << (static_cast<unsigned long>(n) & 31u);
    }
    return static_cast<std::int32_t>(mask);
}

void ZandrelWindow::StartEventManagerLink() {
    exDispatch_ = std::make_unique<ExDispatch>(*this, IsTcpIpMode());
    SetCurrentExDispatch(exDispatch_.get());
    if (IsTcpIpMode())
        OpenDatagramSockets();
}

// Needs StartEventManagerLink first, since the reader takes a reference to *exDispatch_. Over
// TCP/IP no thread is needed: the socket's signal brings the datagrams.
void ZandrelWindow::StartPipeReader() {
    if (IsTcpIpMode())
        return;
    reader_ = std::make_unique<PipeReadThread>(*exDispatch_, this, clientName_);
    if (const int error = reader_->Start(); error != 0) {
        reader_.reset();
        ui::messageBox(this, std::to_string(error), "CreateThread Error", ui::BoxOk);
    }
}

// The order matters: the reader uses exDispatch_ by reference, so it is joined before the dispatch
// goes, and the current-dispatch pointer is cleared before its object is destroyed.
void ZandrelWindow::StopEventManagerLink() {
    if (reader_)
        reader_->Stop();
    reader_.reset();
    SetCurrentExDispatch(nullptr);
    exDispatch_.reset();
    eventManagerSocket_.reset();
    SetMailSlotOutput({});
}

void ZandrelWindow::TellEventManager(int verb) {
    ExDispatch *ex = exDispatch_.get();
    if (!ex)
        return;
    const char *client = clientName_.c_str();
    switch (verb) {
    // The start sent here carries the priority mask; the ones sent when a link is resumed have 0
    // in its place.
    case ExClientStart: ex->Send(ExClientStart, client, PriorityMask(), 1, 0, 0); break;
    case ExClientStop: ex->Send(ExClientStop, client, 1, 0, 0); break;
    case ExClientLogon:
    case ExClientLogoff: ex->Send(static_cast<std::uint16_t>(verb), client, operator_.userId.c_str()); break;
    default: break;
    }
}

// Reconnection (pipe mode, every fifth tick, while the server has stopped), keep-alive,
// silence, the stopped server's beep. False ends the tick: a failed reconnection.
bool ZandrelWindow::StepServerLink() {
    ExDispatch *ex = exDispatch_.get();
    if (!ex)
        return true;
    // Over datagrams this branch is skipped, and NoteServerAlive resumes the link instead.
    // Connected is false and the wish true after ServerStopped, so the attempt recurs at each tick
    // 0 until one succeeds.
    if (!ex->TcpIpMode() && !ex->Connected() && ex->ReconnectWanted() && tick_ == kReconnectTick) {
        if (!ex->Reconnect()) {
            ex->SetConnected(false);
            return false;
        }
        ex->SetConnected(true);
        ex->SetReconnectWanted(false);
        ex->Send(ExClientStart, clientName_.c_str(), 0, 1, 0, 0);
        if (eventList_)
            eventList_->ForgetRequests();
    }
    // lastKeepAlive_ here is the window's own and separate from the reader thread's, so in pipe
    // mode both send keep-alives, each by its own clock.
    const std::int64_t now = nowSeconds();
    if (now - lastKeepAlive_ > kKeepAliveSeconds) {
        ex->Send(ExAaControl, clientName_.c_str(), "");
        lastKeepAlive_ = now;
    }
    // Set again on each tick for as long as the silence lasts; NoteServerAlive puts the normal
    // caption back.
    if (now - lastServerMessage_ > kSilenceSeconds)
        SetCaption("Server is not responding.");
    if (!ex->Connected() && ex->ReconnectWanted())
        ui::beep();
    return true;
}

void ZandrelWindow::NoteServerAlive() {
    const std::int64_t now = nowSeconds();
    // The caption returns only when two messages come less than 60 s apart. With the last one at
    // 100 s, a message at 170 s (gap 70) just moves the time, and the next at 180 s (gap 10)
    // restores the caption.
    if (now - lastServerMessage_ < kSilenceSeconds)
        SetCaption(std::string(title()) + " Client - Server Present" + (userId_.empty() ? "" : " - USER: " + userId_));
    lastServerMessage_ = now;
    // Datagrams have no connection to make again: the stopped server is back with its next
    // message, and hears of this station as after a reconnection.
    ExDispatch *ex = exDispatch_.get();
    if (ex && ex->TcpIpMode() && ex->ReconnectWanted()) {
        // Cleared before the start is sent, so the messages that follow do not announce this
        // station again.
        ex->SetReconnectWanted(false);
        ex->Send(ExClientStart, clientName_.c_str(), 0, 1, 0, 0);
        if (eventList_)
            eventList_->ForgetRequests();
    }
}

// The two flags set here drive the recovery: StepServerLink beeps on its ticks while both hold,
// and reconnects in pipe mode.
void ZandrelWindow::ServerStopped() {
    SetCaption("Server has stopped");
    if (ExDispatch *ex = exDispatch_.get()) {
        ex->SetConnected(false);
        ex->SetReconnectWanted(true);
    }
}

void ZandrelWindow::EventAcknowledged(const std::string &handle, bool clear) {
    int row = -1;
    if (ClientEvent *event = eventList_ ? eventList_->FindByHandle(handle, row) : nullptr) {
        event->Acknowledge(row, clear);
        // Acknowledging can take the event off the list, so this is asked only afterwards: a
        // listed event has its row redrawn, another has its row dropped. Row is the one
        // FindByHandle filled in.
        if (event->IsListed())
            eventList_->RefreshEventAt(row);
        else
            eventList_->DropEventAt(row);
    }
    // Runs even when no event had the handle.
    ShrinkIfEmpty();
}

void ZandrelWindow::EventCommented(const std::string &handle) {
    int row = -1;
    if (ClientEvent *event = eventList_ ? eventList_->FindByHandle(handle, row) : nullptr) {
        // The comment is reloaded before the row is refreshed, so that the row is drawn from the
        // new state. An unknown handle is ignored.
        event->ReloadComment();
        eventList_->RefreshEventAt(row);
    }
}

// Commands from the pipe reader and from the station's event list topic arrive as the
// window message WM_USER+134.
bool ZandrelWindow::event(QEvent *event) {
    if (event->type() == DDETextMessage::eventType()) {
        const auto &message = static_cast<const DDETextMessage &>(*event);
        // Text messages with another number go on to the base class; one with this number counts
        // as handled even when it carries no text.
        if (message.message() == kEventTextMessage) {
            // The dynamic_cast tells the two sources apart: only the pipe reader posts a
            // ServerCommandMessage, so only its commands are shown in the input window.
            if (message.text())
                TakeServerCommand(*message.text(), dynamic_cast<const ServerCommandMessage *>(event) != nullptr);
            return true;
        }
    }
    return TAccessWindow::event(event);
}

void ZandrelWindow::TakeServerCommand(const std::string &command, bool fromEventManager) {
    // The command is carried out before it is shown, so boxes or changes it causes come ahead of
    // its line in the input window.
    ParseServerCommand(*this, command);
    if (fromEventManager && inputWindow_)
        inputWindow_->AppendTraffic(1, command + "\r");
}

// Datagrams.

bool ZandrelWindow::OpenDatagramSockets() {
    // A missing address is reported, and the link then goes on with the default one.
    std::string address = ExDispatch::ReadServerAddress();
    if (address.empty()) {
        ui::messageBox(this, "No ServerAddress in the INI file", "IP Error", ui::BoxOk);
        address = kDefaultServerAddress;
    }
    ipc::IpcError error;
    // When the lookup fails, expectedSender_ is not set here; while it is null, ReadDatagram drops
    // whatever arrives.
    if (const auto host = ipc::lookupHostNow(address, &error)) {
        expectedSender_ = *host;
        eventManagerHost_ = *host;
    } else {
        log(error.text);
        ui::messageBox(this, "Unable to convert the host name to an address", "Error", ui::BoxOk);
    }
    eventManagerSocket_ = std::make_unique<ipc::DatagramSocket>();
    connect(eventManagerSocket_.get(), &ipc::DatagramSocket::datagramReceived, this,
            [this](const ipc::Datagram &d) { ReadDatagram(d); });
    if (!eventManagerSocket_->bind(ipc::eventClientPort())) {
        log(eventManagerSocket_->lastError().text);
        ui::messageBox(this, eventManagerSocket_->lastError().text + " Error on BindSocket()", "Error", ui::BoxOk);
        return false;
    }
    return true;
}

// Only the server's address speaks for the event manager: a datagram from anywhere else is
// dropped, or anyone could add, acknowledge or clear events at this station.
void ZandrelWindow::ReadDatagram(const ipc::Datagram &datagram) {
    // The tolerant comparison lets an IPv4 sender match when the socket reports it in its
    // IPv6-mapped form.
    if (expectedSender_.isNull() || !datagram.sender.isEqual(expectedSender_, QHostAddress::TolerantConversion)) {
        log("datagram from " + datagram.sender.toString().toStdString() + " dropped: not the server's address");
        return;
    }
    // Only the first 2000 bytes are looked at; the rest of a longer datagram is ignored.
    const std::string_view data(datagram.data.constData(),
                                std::min<std::size_t>(static_cast<std::size_t>(datagram.data.size()), kDatagramLimit));
    // Without "[[" the datagram is no command but the text of one event, taken up to its first
    // NUL, or whole if it has none.
    if (data.find("[[") == std::string_view::npos) {
        if (eventList_)
            eventList_->AddEventFromDatagram(std::string(data.substr(0, data.find('\0'))));
        return;
    }
    datagramCommands_.FeedWhole(data, [this](std::string_view command) { TakeServerCommand(std::string(command), true); });
    if (const std::size_t refused = datagramCommands_.TakeRefused())
        log(std::to_string(refused) + " command(s) longer than 255 characters refused");
}

bool ZandrelWindow::SendToEventManager(const std::string &text, const std::string &host) {
    QHostAddress dotted;
    // Only a dotted IPv4 host replaces the stored address. For a host name the address found by
    // OpenDatagramSockets stays in use, so no lookup delays a send.
    if (dotted.setAddress(QString::fromStdString(host)) && dotted.protocol() == QAbstractSocket::IPv4Protocol)
        eventManagerHost_ = dotted;
    if (!eventManagerSocket_)
        eventManagerSocket_ = std::make_unique<ipc::DatagramSocket>();
    const bool sent = !eventManagerHost_.isNull() &&
                      eventManagerSocket_->sendTo(eventManagerHost_, ipc::eventManagerPort(), QByteArray::fromStdString(text));
    // A send that would block returns false with neither a box nor a line in the output window;
    // other failures get both, the line starting with "FAILED- ".
    if (!sent && eventManagerSocket_->lastError().code == EWOULDBLOCK)
        return false;
    if (!sent) {
        const std::string reason =
            eventManagerHost_.isNull() ? "no address for " + host : eventManagerSocket_->lastError().text;
        log(reason);
        ui::messageBox(this, reason, "Send Failed", ui::BoxOk);
    }
    AppendOutput((sent ? "" : "FAILED- ") + host + " - " + text + "\r");
    return sent;
}

// Traffic and boxes asked for from the pipe reader's thread are shown by the window thread.

void ZandrelWindow::AppendOutput(const std::string &text) {
    // Widgets may be touched only on the window's thread. From another thread the call is queued
    // with its own copy of the text, and on its second pass it goes straight through.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, text] { AppendOutput(text); }, Qt::QueuedConnection);
        return;
    }
    if (outputWindow_)
        outputWindow_->AppendTraffic(1, text);
}

void ZandrelWindow::ShowLinkBox(const std::string &text, const std::string &caption) {
    if (QThread::currentThread() != thread()) {
        // The calling thread returns at once and does not wait for the operator to answer the box.
        QMetaObject::invokeMethod(this, [this, text, caption] { ShowLinkBox(text, caption); }, Qt::QueuedConnection);
        return;
    }
    const bool warning = caption == "Event Manager";
    ui::messageBox(this, text, caption, ui::BoxOk | (warning ? ui::BoxIconExclamation : 0u));
}

} // namespace orvessa
