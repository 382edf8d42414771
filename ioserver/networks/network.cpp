/*
 * Runs one network at a time on a port by setting state flags that later ticks act on.
 * SelectNetwork loads the table row and marks the network as starting; a disconnect, a close or an
 * ended connect schedule goes through requestShutdown, which marks it as stopping. Service then
 * drives the sequence through Poll, the APMs' ticks and the timers. APMs are owned by address in
 * apms_, while doorApms_ and the list hold plain pointers to them, so these must be let go before
 * an APM is destroyed.
 */
#include "ioserver/networks/network.h"

#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_rows.h"
#include "platform/ini/ini.h"

namespace orvessa {

namespace {

constexpr const char *kSection = "IOServer";
constexpr std::size_t kMaxPassword = 12;

// A setting of zero or below falls back to the default, so a timer never gets an empty interval
// from the ini file; 10 becomes 10000 milliseconds.
std::uint32_t seconds(int value, int fallback) { return static_cast<std::uint32_t>(value > 0 ? value : fallback) * 1000; }

} // namespace

int NetworkProtocolOf(const std::string &text) {
    if (text == "4410/4420")
        return 0;
    if (text == "4420")
        return 1;
    if (text == "4420e")
        return 2;
    return 3;
}

NetworkSettings NetworkSettings::Read() {
    NetworkSettings settings;
    settings.flowControl = ini::profileString(kSection, "BBB", "").starts_with("Y");
    settings.unbufferingMessages = ini::profileInt(kSection, "Unbuffering Messages", kDefaultUnbufferingMessages);
    settings.unbufferingInterval = seconds(ini::profileInt(kSection, "Unbuffering Interval", kDefaultUnbufferingSeconds),
                                           kDefaultUnbufferingSeconds);
    settings.loopCheckInterval =
        seconds(ini::profileInt(kSection, "Loop Check", kDefaultLoopCheckSeconds), kDefaultLoopCheckSeconds);
    return settings;
}

IONetwork::IONetwork(const std::string &portName, const std::optional<ComPortRow> &row)
    : IONetwork(portName, row, nullptr) {}

IONetwork::IONetwork(const std::string &portName, const std::optional<ComPortRow> &row, std::unique_ptr<PortLine> line)
    : MIRPTransport(portName, row, std::move(line)), settings_(NetworkSettings::Read()) {
    // Nothing awaits the panels' answer to a buffering command yet.
    setBufferAcknowledged(true);
    caption_ = this->portName();
    list_.setColumn0Width(ini::profileInt(kSection, this->portName() + "Column0", ApmList::kDefaultColumn0Width));
    releaseInUseRows();
}

IONetwork::~IONetwork() {
    // Comes before the APMs are destroyed because the waiting entries are plain pointers to them.
    writeWaitingNumbers();
    // The APMs go first: their points and door entries refer back to this network.
    for (auto &apm : apms_)
        apm.reset();
}

// The names are collected and the select is ended before any row is changed, since writing "N"
// takes a row out of the very condition the select is walking.
void IONetwork::releaseInUseRows() {
    pxNetwork table;
    pxNetworkRecord row;
    const pxConditions conditions{{pxNetworkRecord::Index("Comm Port"), portName()},
                                  {pxNetworkRecord::Index("In Use"), "Y"}};
    std::vector<std::string> names;
    for (bool found = table.SelectWhere(row, conditions); found; found = table.SelectNext(row, conditions))
        names.emplace_back(row.Text("Name"));
    table.SelectEnd();
    for (const std::string &name : names)
        ChangeNetworkField(name, "In Use", "N", "Y");
}

bool IONetwork::loadRow(const std::string &name) {
    pxNetworkRecord row;
    if (!FindNetworkRow(name, row))
        return false;
    row_.name = row.Text("Name");
    row_.dialup = std::string(row.Text("Type")) == "Dialup";
    // Hours become seconds and may be negative: -5 gives -18000.
    row_.timeOffset = FieldNumber(row.Text("Time Area")) * 3600;
    row_.phoneNumber = row.Text("Phone Number");
    row_.connectSchedule = row.Text("Connect Schedule");
    row_.baudRate = static_cast<int>(FieldNumber(row.Text("Baud Rate")));
    row_.password = std::string(row.Text("Password")).substr(0, kMaxPassword);
    row_.protocol = NetworkProtocolOf(row.Text("Protocol"));
    return true;
}

void IONetwork::reloadCaches() {
    ServerServices().LoadTimeSchedules();
    ServerServices().ReloadCommandQueue();
}

// While a network is up or starting, only the same name with a lower priority number is accepted:
// at priority 2, a request with 1 takes over without reconnecting. Another name is refused, but it
// also marks a network that is no longer starting as stopping, so that the port can become free
// for a later request.
bool IONetwork::SelectNetwork(const std::string &name, int priority, const std::string &text) {
    if (ServerServices().Closing())
        return false;
    startText_ = text;
    if (flags_.enabled || flags_.starting) {
        if (name == row_.name && priority < connectPriority_) {
            reloadCaches();
            connectPriority_ = priority;
            return true;
        }
        if (name != row_.name && !flags_.starting)
            flags_.stopping = true;
        return false;
    }
    reloadCaches();
    if (!loadRow(name))
        return false;
    flags_.dialup = row_.dialup;
    // An empty or zero rate leaves the port at the speed it has.
    if (row_.baudRate > 0)
        SetBaudRate(row_.baudRate);
    dialAttemptsLeft_ = ini::profileInt("Commander Prefs", "DialupRetry", kDefaultDialupRetry);
    ResetLine();
    setRequests(FirstStringWanted);
    setAcceptInput(true);
    connectPriority_ = priority;
    flags_.stopping = false;
    flags_.starting = true;
    checkFailures_ = bufferingAttempts_ = unbufferSteps_ = 0;
    flags_.bufferRequest = true;
    flags_.bufferTimedOut = false;
    ResetTimers();
    clearSendError();
    return true;
}

// Answers true if a shut-down is already under way. A network still starting can be disconnected
// only once its buffering has timed out, and running downloads hold it up unless the server is
// closing. With checkSchedule set, priority 0 or an active connect schedule keeps it connected.
bool IONetwork::Disconnect(const std::string &name, int checkSchedule, const std::string &text) {
    if (flags_.stopping)
        return true;
    if (name != row_.name || (flags_.starting && !flags_.bufferTimedOut))
        return false;
    if (downloadsRunning_ > 0 && !ServerServices().Closing())
        return false;
    if (checkSchedule && (connectPriority_ == 0 ||
                          ServerServices().IsTimeScheduleActive(row_.connectSchedule, timedate().GetSeconds())))
        return false;
    requestShutdown(text);
    return true;
}

// Enabled and active are raised together with stopping, whatever they were, so CanClose goes on
// answering false and the APMs go on ticking while the shut-down runs. The counters and retries
// are cleared so that it starts with a full set of attempts.
void IONetwork::requestShutdown(const std::string &text) {
    startText_ = text;
    connectPriority_ = 2;
    flags_.starting = false;
    flags_.stopping = flags_.enabled = flags_.active = true;
    flags_.commandPending = flags_.running = flags_.eventsHeld = false;
    bufferingAttempts_ = unbufferSteps_ = retryBufferCount_ = 0;
    setRetries(0);
    setRequests(RestartWanted);
    ForEachApm([](IOApm &apm) { apm.setDisconnecting(true); });
    reloadCaches();
}

void IONetwork::ResetTimers() {
    checkTimer_.Restart();
    commandSettleTimer_.Restart();
    scheduleTimer_.Restart();
}

void IONetwork::SetStatus(const std::string &name, const std::string &text) {
    caption_ = text.empty() ? name : name + " - " + text;
    // The loop walks a copy, so a listener may add or remove listeners while it is being told. One
    // removed during the round can still get this caption.
    for (const auto &listener : std::vector(captionListeners_))
        listener.second(caption_);
}

int IONetwork::AddCaptionListener(std::function<void(const std::string &)> listener) {
    captionListeners_.emplace_back(nextListenerId_, std::move(listener));
    // Numbers count up from 1 and are not given out again, so removing with an old number cannot
    // hit a newer listener.
    return nextListenerId_++;
}

void IONetwork::RemoveCaptionListener(int id) {
    std::erase_if(captionListeners_, [id](const auto &listener) { return listener.first == id; });
}

void IONetwork::Open() {
    MIRPTransport::Open();
    if (IOPort::isActive())
        SetStatus(portName());
}

void IONetwork::Close() {
    writeWaitingNumbers();
    MIRPTransport::Close();
    if (!IOPort::isActive())
        SetStatus(portName(), "DISABLED");
}

// Closing takes repeated calls: the first one on a busy network requests the shut-down, later ones
// answer false without requesting it again, and the column width is saved once the port is free.
bool IONetwork::CanClose() {
    if (flags_.enabled || flags_.commandPending || !portFree_) {
        if (!flags_.stopping)
            requestShutdown(startText_);
        return false;
    }
    ini::writeProfileString(kSection, portName() + "Column0", std::to_string(list_.column0Width()));
    return true;
}

void IONetwork::Service() {
    // A box or dialog opened inside a round runs its own event loop; a tick that comes through
    // it waits for the round to end.
    if (inService_)
        return;
    inService_ = true;
    writeWaitingNumbers();
    MIRPTransport::Service();
    // The flag starts false, so the first tick serves only the transport and the second also runs
    // the round: the transport is served twice as often as Poll and the timers.
    secondTick_ = !secondTick_;
    if (!secondTick_)
        serviceRound();
    inService_ = false;
}

void IONetwork::serviceRound() {
    Poll();
    if (flags_.active)
        ForEachApm([](IOApm &apm) { apm.Tick(); });
    if (checkTimer_.Expired(true))
        CheckLoop();
    if (clockTimer_.Expired(true))
        resendClock();
    // This timer and the two below are set to 0 before their action, so that an interval the
    // action starts itself is not overwritten.
    if (unbufferTimer_.Expired()) {
        unbufferTimer_.Start(0);
        UnbufferNext();
    }
    if (commandSettleTimer_.Expired()) {
        commandSettleTimer_.Start(0);
        EndNetworkCommand();
    }
    if (settleTimer().Expired()) {
        settleTimer().Start(0);
        setAwaitingResult(false);
    }
    if (scheduleTimer_.Expired(true))
        checkConnectSchedule();
}

// The row is read again so that a changed "Time Area" takes effect without a reconnect; if the row
// is gone, the last offset is kept. Address 0 reaches every panel.
void IONetwork::resendClock() {
    pxNetworkRecord row;
    if (FindNetworkRow(row_.name, row))
        row_.timeOffset = FieldNumber(row.Text("Time Area")) * 3600;
    SendTimeDate(0, row_.timeOffset);
}

void IONetwork::checkConnectSchedule() {
    if (ServerServices().IsTimeScheduleActive(row_.connectSchedule, timedate().GetSeconds()))
        return;
    // Priority 0 is exempt from the schedule, as in Disconnect. A start or a download under way
    // only postpones the shut-down to a later expiry of the schedule timer.
    if (flags_.enabled && connectPriority_ > 0 && !flags_.starting && downloadsRunning_ == 0 && !flags_.stopping)
        requestShutdown(startText_);
}

void IONetwork::EndNetworkCommand() { flags_.commandPending = false; }

void IONetwork::postNetworkException(int code, const std::string &response, const std::string &text, long number,
                                     timedate::Seconds time) {
    NMessage message(code, number, time, 0);
    message.text = text;
    PostException(response, message, row_.name);
}

// Answers null for an empty slot as well as for an address outside 0 to 99, so callers can pass an
// address unchecked.
IOApm *IONetwork::ApmAt(int address) const {
    return address >= 0 && address < kApmSlots ? apms_[static_cast<std::size_t>(address)].get() : nullptr;
}

IOApm *IONetwork::ApmAtDoor(int address) const {
    return address >= 0 && address < kApmSlots ? doorApms_[static_cast<std::size_t>(address)] : nullptr;
}

IOApm *IONetwork::FindApm(const std::string &name) const {
    for (const auto &apm : apms_)
        if (apm && apm->name() == name)
            return apm.get();
    return nullptr;
}

void IONetwork::EnterDoor(int address, IOApm *apm) {
    if (address >= 0 && address < kApmSlots)
        doorApms_[static_cast<std::size_t>(address)] = apm;
}

// Clears the entry only if it still points to this APM. CreateApms makes a new APM before placeApm
// destroys the old one at its address, and the old one leaving must not wipe out an entry the new
// one has taken.
void IONetwork::LeaveDoor(int address, IOApm *apm) {
    if (address >= 0 && address < kApmSlots && doorApms_[static_cast<std::size_t>(address)] == apm)
        doorApms_[static_cast<std::size_t>(address)] = nullptr;
}

// A network without APMs counts as settled.
bool IONetwork::ApmsSettled() const {
    for (const auto &apm : apms_)
        if (apm && !apm->settled())
            return false;
    return true;
}

} // namespace orvessa
