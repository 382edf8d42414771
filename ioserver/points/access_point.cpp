/*
 * Runs one door of an APM: it turns the reports for the door's strike and switch points into a
 * stored door state, and posts the exceptions and runs the modules named in the door's row.
 * Reports come in through SetState and CardEvent, commands through HandleCommand; each first reads
 * the point's row again, so decisions rest on the stored state. CheckSchedule drives the loading,
 * sending intervals before cards and holding back while the line is busy. A loading door is
 * counted once in its network's downloads, and counted_ keeps the start and end of that count
 * paired.
 */
#include "ioserver/points/access_point.h"

#include "ioserver/panels/apm.h"
#include "ioserver/panels/apm4420p.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"
#include "ioserver/publishing/notices.h"
#include "platform/ini/ini.h"

#include <algorithm>
#include <cctype>

namespace orvessa {

namespace {

constexpr int kValidAccess = 2048;
constexpr int kDuress = 2049;
constexpr int kMaskError = 2050;
constexpr int kParityError = 2051;
constexpr int kCardInvalid = 2056;
// Added to a card code, it selects the same case in CardEvent: 2048 + 1024 = 3072 is handled as
// 2048 is.
constexpr int kExitReader = 1024;

// Only the text is raised to upper case, so the letter must be passed as a capital: "yes" matches
// 'Y'. Null and empty text match no letter.
bool firstIs(const char *text, char letter) {
    return text && std::toupper(static_cast<unsigned char>(text[0])) == letter;
}

// "Egress" of the APM's model row.
bool modelRowEgress(int model, const std::string &apm, const std::string &network) {
    // A missing row or a model not listed counts as no egress, and the constructor then registers
    // no egress point.
    switch (model) {
    case APM_4410: {
        pxAPM4410Record row;
        return FindApm4410Row(apm, network, row) && firstIs(row.Text("Egress"), 'Y');
    }
    case APM_4420: {
        pxAPM4420Record row;
        return FindApm4420Row(apm, network, row) && firstIs(row.Text("Egress"), 'Y');
    }
    case APM_4420E: {
        pxAPM4420eRecord row;
        row.SetText("Name", apm);
        row.SetText("Network", network);
        return pxAPM4420e().Find(row) && firstIs(row.Text("Egress"), 'Y');
    }
    case APM_4420P: {
        pxAPM4420pRecord row;
        return FindApm4420pRow(apm, network, row) && firstIs(row.Text("Egress"), 'Y');
    }
    case APM_4420K: {
        pxAPM4420kRecord row;
        return FindApm4420kRow(apm, network, row) && firstIs(row.Text("Egress"), 'Y');
    }
    default: return false;
    }
}

// The card as modules get it: at most 30 leading zeros gone.
std::string moduleCardText(const std::string &card) {
    // "000123" becomes "123" and "000" becomes empty. With 32 zeros before a 5, two zeros stay:
    // "005".
    std::size_t zeros = 0;
    while (zeros < card.size() && zeros < 30 && card[zeros] == '0')
        ++zeros;
    return card.substr(zeros);
}

// The upper codes are the lower ones plus kExitReader, as 2052 + 1024 = 3076. 2056 and 3080 are
// left out because CardEvent gives them a case of their own.
bool isInvalidAccess(int code) {
    return (code >= 2052 && code <= 2055) || code == 2057 || (code >= 3076 && code <= 3079) || code == 3081;
}

} // namespace

IOAccessPoint::IOAccessPoint(IOApm &apm, const std::string &name, int address, bool startLoading)
    : IOPoint(apm, name, address, startLoading) {
    if (!readDoorRow())
        return; // blank settings: no addresses, no responses, never loads cards
    hasDoorRow_ = true;
    if (readRow()) {
        hashNumber_ = row().Text("Hash Number");
        doorName_ = name;
        openDoorCards();
    }
    pxAPMRecord apmRow;
    // The model code decides later which door settings are sent and how a strike's "latched off"
    // is read; without the APM's row it is not set here.
    if (FindApmRow(apm.name(), networkName(), apmRow)) {
        setModelCode(ApmModelOfType(apmRow.Text("Type")));
        egressFlag_ = modelRowEgress(modelCode(), apm.name(), networkName());
    }
    strike_ = enterAddress(door_.Text("Strike Point"), "strike");
    switch_ = enterAddress(door_.Text("Switch Point"), "switch");
    if (egressFlag_)
        egress_ = enterAddress(door_.Text("Egress Point"), "egress");
    reloadCards_ = ini::profileInt("IOServer", "ReloadCards", 1) != 0;
    getPointStates_ = ini::profileInt("IOServer", "GetPointStates", 1);
    // Seconds in the ini file, milliseconds in the timer: 30 becomes 30000. A negative setting is
    // raised to 0 first, since the cast to unsigned would make it a huge interval.
    checkInterval_ = static_cast<std::uint32_t>(std::max(0, ini::profileInt("IOServer", "Access Point Check",
                                                                            kDefaultCheckSeconds))) *
                     1000u;
    cardCheckTimer_.Start(checkInterval_);
    // No intervals are sent merely because the door was created; Initialize, Modified and the
    // commands ask for them.
    intervalsLoaded_ = true;
    checkPasses_ = 0;
    // The network counts this door as a download from here on, and CheckSchedule takes up the
    // cards while cardsLoaded_ is false.
    if (startLoading) {
        startCounting();
        cardsLoaded_ = false;
    }
}

// The APM's slots hold a pointer to this door, so every address entered must be left before the
// door goes. The count is given back too, or the network would keep counting a download that no
// longer exists.
IOAccessPoint::~IOAccessPoint() {
    KeepCardRows();
    leaveAddress(strike_);
    leaveAddress(switch_);
    leaveAddress(egress_);
    stopCounting();
}

// "05" registers slot 5. A blank field or one without a number reads as 0, which means that the
// door has no such point, so slot 0 cannot be used for one.
int IOAccessPoint::enterAddress(const char *field, const char *what) {
    const long value = FieldNumber(field);
    if (value == 0)
        return 0;
    if (value < 0 || value >= IOApm::kPointSlots) {
        // No slot holds it: reports for it cannot reach the door.
        ServerNotices::Log(path() + ": " + what + " point " + field + " lies outside 0-399; not registered");
        // The number is kept although no slot was entered: SetState still compares with it, and
        // commands still use the strike's number.
        return static_cast<int>(value);
    }
    apm().EnterPoint(static_cast<int>(value), this);
    return static_cast<int>(value);
}

void IOAccessPoint::leaveAddress(int address) {
    if (address != 0)
        apm().LeavePoint(address, this);
}

// door_ is replaced only when the row is found. After a failed read the earlier copy stays, and
// HandleCommand, which does not look at the result, goes on with it.
bool IOAccessPoint::readDoorRow() {
    pxAccessPointRecord row;
    row.SetText("Name", name());
    row.SetText("Network", networkName());
    row.SetText("APM", apm().name());
    if (!pxAccessPoint().Find(row))
        return false;
    door_ = row;
    return true;
}

// A shunted or disabled door still changes its state; this test only holds back exceptions and
// modules.
bool IOAccessPoint::postable() const { return !shunted() && enabled(); }

void IOAccessPoint::post(pxAccessPointRecord::FieldName response, const NMessage &message) const {
    postException(door_.Text(response), message);
}

// A door without a "Forced Open Exception" of its own reports a forced opening through "Door Ajar
// Exception".
void IOAccessPoint::postForced(const NMessage &message) const {
    if (*door_.Text("Forced Open Exception"))
        post("Forced Open Exception", message);
    else
        post("Door Ajar Exception", message);
}

void IOAccessPoint::runModule(pxAccessPointRecord::FieldName module, int code, const std::string &cardText) const {
    RunPointModule({.module = door_.Text(module),
                    .cardText = cardText,
                    .runningCardText = cardText,
                    .code = code,
                    .network = networkName(),
                    .apm = apm().name(),
                    .point = name()});
}

// Needs both a module in the row and text in the command. With no card involved, runningCardText
// carries the module's name and the command's text goes along as extra.
void IOAccessPoint::runCommandModule(const NMessage &message) const {
    const std::string module = door_.Text("Command String");
    if (module.empty() || message.text.empty())
        return;
    RunPointModule({.module = module,
                    .cardText = {},
                    .runningCardText = module,
                    .code = message.code,
                    .network = networkName(),
                    .apm = apm().name(),
                    .point = name(),
                    .extra = message.text});
}

// Two messages are needed: the exception gets the event built by HandleCommand, while the module
// gets the command as it came, with its text.
void IOAccessPoint::commandEvent(const NMessage &message, const NMessage &event) const {
    if (!postable())
        return;
    post("Command Exception", event);
    runCommandModule(message);
}

void IOAccessPoint::setDoorState(int state) { writeFields({{"Current State", std::to_string(state)}}); }

void IOAccessPoint::writeLocked(bool locked) {
    pxAccessPointRecord row;
    row.SetText("Name", name());
    row.SetText("Network", networkName());
    row.SetText("APM", apm().name());
    // door_ is copied inside the change, so it holds the new "Locked" together with the other
    // fields as Modify found them.
    pxAccessPoint().Modify(row, [&](pxRecord &current) {
        pxSetText(current, pxAccessPointRecord::Index("Locked"), locked ? "Y" : "N");
        door_ = static_cast<pxAccessPointRecord &>(current);
        return true;
    });
}

// Safe to repeat: a door already counted is not counted twice, and a door without a network is not
// counted at all.
void IOAccessPoint::startCounting() {
    if (counted_ || !network())
        return;
    network()->BeginDownload();
    counted_ = true;
}

// Gives back only what startCounting took. The mark is cleared even when the network is gone, so a
// later start can count again.
void IOAccessPoint::stopCounting() {
    if (!counted_)
        return;
    if (network())
        network()->EndDownload();
    counted_ = false;
}

// Busy means that the APM is disconnecting, the network is still starting, or more than kBusyQueue
// packets wait. Without a network only the first applies.
bool IOAccessPoint::lineBusy() const {
    const IONetwork *net = network();
    return apm().disconnecting() || (net && (net->WaitingPackets() > kBusyQueue || net->isStarting()));
}

// Compared as text, so only exactly "21" is the second door; "021" gives 0.
int IOAccessPoint::doorIndex() const { return std::string(row().Text("Address")) == "21" ? 1 : 0; }

void IOAccessPoint::CheckSchedule() {
    if (inFlight_)
        inFlight_->Save(); // rows whose lines were settled since leave the note
    // A single request: SetState starts this timer after a strike pulse, and it is stopped here
    // once the state has been asked for.
    if (stateRequestTimer_.Expired()) {
        RequestState();
        stateRequestTimer_.Start(0);
    }
    // The periodic check clears cardsLoaded_, so the card loading runs again from here even when
    // nothing asked for it.
    if (cardCheckTimer_.Expired(true)) {
        cardsLoaded_ = false;
        LoadCardsStep();
    }
    IOPoint::CheckSchedule();
    if (cardsLoaded_ || lineBusy()) {
        KeepCardRows(); // no pass comes while the line is busy: nothing waits for one
        if (!ServerServices().ProgressText().empty())
            ServerServices().SetProgressText({});
        return;
    }
    if (!intervalsLoaded_) {
        ServerServices().DebugOutput("Load Intervals Start\r\n");
        LoadIntervals();
        ServerServices().DebugOutput("Load Intervals End\r\n");
    }
    // The tables are checked on the pass after the counter is full: were the limit 3, three passes
    // would count and the fourth would check and start over.
    if (checkPasses_ < kPassesPerTableCheck) {
        ++checkPasses_;
    } else {
        checkPasses_ = 0;
        CheckTables();
    }
    LoadCardsStep();
}

// Stores and reports the state only; no output is switched from here. A repeat of the present
// state is not posted again.
void IOAccessPoint::OnScheduleChange(bool active) {
    if (!readRow())
        return;
    const int state = active ? STATE_ACCESS : STATE_SECURE;
    if (currentState() == state)
        return;
    setDoorState(state);
    postStateChange();
}

// Both rows must be there, otherwise nothing is written or sent and the door is not marked as
// loaded. The state starts as secure, written together with the two flags.
void IOAccessPoint::Initialize(bool download) {
    if (!readRow() || !readDoorRow())
        return;
    setScheduleName(row().Text("Time Schedule"));
    writeFields({{"Current State", std::to_string(STATE_SECURE)}, {"Initialized", "Y"}, {"Modified", "N"}});
    if (download) {
        if (!scheduleName().empty())
            apm().SendScheduleZones(address(), scheduleName(), false);
        intervalsLoaded_ = false;
        LoadIntervals();
        SendLocked();
        // This relies on the order of the model codes. The three senders also test the APM's class
        // themselves and do nothing for another model.
        if (modelCode() >= APM_4420P) {
            SendDoorTimes();
            SendMemoryStrike();
            SendRedGreenLed();
        }
    }
    postStateChange();
    setLoaded(true);
}

// Sends the same settings as Initialize but leaves the stored state and "Initialized" alone, so
// editing a door does not hide an open or ajar one.
void IOAccessPoint::Modified(bool download) {
    if (!readRow() || !readDoorRow())
        return;
    setScheduleName(row().Text("Time Schedule"));
    writeFields({{"Modified", "N"}});
    if (download) {
        if (!scheduleName().empty())
            apm().SendScheduleZones(address(), scheduleName(), false);
        intervalsLoaded_ = false;
        LoadIntervals();
        SendLocked();
        if (modelCode() >= APM_4420P) {
            SendDoorTimes();
            SendMemoryStrike();
            SendRedGreenLed();
        }
    }
    postStateChange();
    setLoaded(true);
}

void IOAccessPoint::Release() {
    // Cleared with the count, so the end of the loading does not lower the count again.
    stopCounting();
}

// "GetPointStates" = 0 in the ini file turns these queries off.
void IOAccessPoint::RequestState() {
    if (getPointStates_ != 0)
        apm().QueryDoor(address());
}

// Alarm and ajar survive both directions, so a mode change cannot cover them up. A granted door
// stays granted when the mode becomes active and turns secure when it ends.
void IOAccessPoint::SetMode(bool active) {
    if (!readRow())
        return;
    const int state = currentState();
    int next = state;
    if (active) {
        if (state != STATE_OPEN && state != STATE_ALARM && state != STATE_ACCESS && state != STATE_GRANTED &&
            state != STATE_AJAR)
            next = STATE_ACCESS;
    } else if (state != STATE_CLOSED && state != STATE_SECURE && state != STATE_ALARM && state != STATE_AJAR) {
        next = STATE_SECURE;
    }
    if (next == state)
        return;
    setDoorState(next);
    postStateChange();
}

// Anything but exactly "N" locks the reader, a blank field included.
void IOAccessPoint::SendLocked() { apm().SetReaderLock(address(), std::string(door_.Text("Locked")) != "N"); }

// The call takes a strike and ajar time for door 0, then a pair for door 1; the pair of the other
// door goes as null.
void IOAccessPoint::SendDoorTimes() {
    auto *model = dynamic_cast<IOApm4420p *>(&apm());
    if (!model)
        return;
    if (doorIndex() == 1)
        model->SendDoorTimes(nullptr, nullptr, door_.Text("Strike Time"), door_.Text("Ajar Time"));
    else
        model->SendDoorTimes(door_.Text("Strike Time"), door_.Text("Ajar Time"), nullptr, nullptr);
}

void IOAccessPoint::SendMemoryStrike() {
    if (auto *model = dynamic_cast<IOApm4420p *>(&apm()))
        model->SendDoorText(door_.Text("Memory Strike"), doorIndex());
}

// SendDoorLocked carries the "RedGreen LED" setting here; the reader's lock goes out through
// SendLocked.
void IOAccessPoint::SendRedGreenLed() {
    if (auto *model = dynamic_cast<IOApm4420p *>(&apm()))
        model->SendDoorLocked(door_.Text("RedGreen LED"), doorIndex());
}

void IOAccessPoint::SetState(int address, int code, timedate::Seconds time) {
    const int S = strike_, C = switch_;
    // 0 stands for a missing strike or switch, so without the extra tests a report for address 0
    // would be taken as coming from one.
    if (address != this->address() && (S == 0 || address != S) && (C == 0 || address != C))
        return;
    readRow();
    // Kept before any case writes a new state: the cases below need to know what the door was in,
    // for instance to tell a closing after an alarm from an ordinary one.
    const int prev = currentState();
    NMessage message(code, prev, time, 0);
    const bool atStrike = S != 0 && address == S;
    const bool atContact = C != 0 && address == C;
    switch (code) {
    case STATE_CLOSED:
        setDoorState(STATE_SECURE);
        message.code = STATE_SECURE;
        // Only the contact's closing after an alarm or ajar is reported. Example: from alarm the
        // state becomes secure and "Door Closed Exception" is posted, or the ajar one when that
        // field is blank.
        if (atContact && (prev == STATE_ALARM || prev == STATE_AJAR) && postable()) {
            if (*door_.Text("Door Closed Exception")) {
                post("Door Closed Exception", message);
                runModule("Door Closed String", message.code, {});
            } else {
                post("Door Ajar Exception", message);
                runModule("Door Ajar String", message.code, {});
            }
        }
        break;
    case STATE_OPEN:
    case STATE_AJAR:
        // A report from the door's own address leaves a known state as it is, yet the exception
        // below is still posted, then with the code as reported.
        if (atStrike || prev == STATE_UNKNOWN || atContact) {
            const int state = code == STATE_AJAR ? STATE_AJAR : STATE_ALARM;
            setDoorState(state);
            message.code = state;
        }
        if (postable()) {
            if (code == STATE_AJAR) {
                post("Door Ajar Exception", message);
                runModule("Door Ajar String", message.code, {});
            } else {
                postForced(message);
                runModule("Forced Open String", message.code, {});
            }
        }
        break;
    case STATE_PULSED:
        if (atStrike) {
            setDoorState(STATE_ACCESS);
            // On these models the door is asked for its state after the delay, so the access state
            // set here is followed by what the APM reports.
            if (modelCode() >= APM_4420P)
                stateRequestTimer_.Start(kStateRequestDelay);
        }
        break;
    case STATE_LATCHED_ON:
        // A strike that latches on during an alarm must not clear it; the state stays alarm.
        if (atStrike && prev == STATE_ALARM)
            break;
        setDoorState(STATE_ACCESS);
        message.code = STATE_ACCESS;
        if (atContact && prev == STATE_ALARM && postable()) {
            post("Door Ajar Exception", message);
            runModule("Door Ajar String", message.code, {});
        }
        break;
    case STATE_LATCHED_OFF:
        // Models from APM_4420E on go straight to secure. For the older ones the schedule decides
        // between access and secure, and without a schedule the state stays as it was.
        if (atStrike || prev == STATE_UNKNOWN) {
            if (modelCode() >= APM_4420E)
                setDoorState(STATE_SECURE);
            else if (!scheduleName().empty())
                setDoorState(isTimeScheduleActive(scheduleName(), timedate().GetSeconds()) ? STATE_ACCESS
                                                                                           : STATE_SECURE);
        } else if (atContact) {
            setDoorState(STATE_ALARM);
            message.code = STATE_ALARM;
            if (postable()) {
                postForced(message);
                runModule("Forced Open String", message.code, {});
            }
        }
        break;
    case STATE_PULSE_REPORT:
        if (atStrike)
            setDoorState(STATE_ACCESS);
        break;
    case STATE_EGRESS:
        if (!shunted())
            post("Valid Access Exception", message);
        break;
    default: break;
    }
    // Reached by every code that passed the address test, also when the stored state did not
    // change.
    postStateChange();
}

void IOAccessPoint::CardEvent(int address, int code, const std::string &card, const std::string &text,
                              timedate::Seconds time) {
    if (address != this->address() && (strike_ == 0 || address != strike_) && (switch_ == 0 || address != switch_))
        return;
    readRow();
    // The message carries the number as TrimCardNumber gives it, while modules get it from
    // moduleCardText; the two need not be the same text.
    NMessage message(code, text, currentState(), TrimCardNumber(card), time, 0);
    CountDebugMessage("Access Point Message");
    const std::string cardText = moduleCardText(card);
    switch (code) {
    case kValidAccess:
    case kValidAccess + kExitReader:
        if (postable()) {
            post("Valid Access Exception", message);
            runModule("Valid String", code, cardText);
        }
        return;
    case kDuress:
    case kDuress + kExitReader:
        if (postable()) {
            post("Duress Exception", message);
            runModule("Duress String", code, cardText);
        }
        return;
    // These two post the exception with "0" as its second text and run no module.
    case kMaskError:
    case kParityError:
        if (postable()) {
            message.secondText = "0";
            post("InValid Access Exception", message);
        }
        return;
    case kCardInvalid:
    case kCardInvalid + kExitReader:
        // The same card shown again and again is downloaded once; for cards A, B, A there are
        // three downloads, since only the last one is remembered. The access is still reported as
        // invalid below.
        if (reloadCards_ && cardText != lastReloadedCard_) {
            DownloadCard(cardText);
            lastReloadedCard_ = cardText;
        }
        break;
    default:
        // Codes outside the known ranges end here without a post.
        if (!isInvalidAccess(code))
            return;
        break;
    }
    if (postable()) {
        post("InValid Access Exception", message);
        runModule("Invalid String", code, cardText);
    }
}

void IOAccessPoint::HandleCommand(const std::string &target, const NMessage &message) {
    if (!targetsThis(target))
        return;
    // Read again so that the module names, "Strike Time" and the shunt and state tests are those
    // of the tables now.
    readDoorRow();
    readRow();
    const NMessage event(message.code, message.text, 0, {}, message.time, 0);
    switch (message.code) {
    // Only the strike's output is switched; the stored state is not written here but follows from
    // the APM's report in SetState.
    case STATE_SECURE:
        commandEvent(message, event);
        apm().SetOutput(strike_, false);
        break;
    case STATE_ACCESS:
        commandEvent(message, event);
        apm().SetOutput(strike_, true);
        break;
    case STATE_GRANTED:
        commandEvent(message, event);
        // Unlike secure and access, a grant is stored and posted at once, before the pulse goes
        // out. The pulse is "Strike Time", cut to kMaxGrantPulse when it is longer.
        setDoorState(STATE_GRANTED);
        postStateChange();
        apm().PulseOutput(strike_, std::min(static_cast<int>(FieldNumber(door_.Text("Strike Time"))), kMaxGrantPulse));
        break;
    case STATE_LOCKED:
        commandEvent(message, event);
        apm().SetReaderLock(address(), true);
        writeLocked(true);
        break;
    case STATE_UNLOCKED:
        commandEvent(message, event);
        apm().SetReaderLock(address(), false);
        writeLocked(false);
        break;
    case STATE_ARMED:
        // commandEvent would stay silent for a shunted door, so the test is made the other way
        // round here, and before Shunt(false) changes its outcome.
        if (shunted() && enabled()) {
            post("Command Exception", event);
            runCommandModule(message);
        }
        Shunt(false);
        break;
    case STATE_DISARMED:
        // Must come before the shunt: afterwards postable() is false and the command would leave
        // no event.
        commandEvent(message, event);
        Shunt(true);
        break;
    // The shunt commands run the module but post no exception. Here too the test comes before the
    // shunt that changes it.
    case PCMD_SHUNTON:
        if (postable())
            runCommandModule(message);
        Shunt(true);
        break;
    case PCMD_SHUNTOFF:
        if (shunted() && enabled())
            runCommandModule(message);
        Shunt(false);
        break;
    case PCMD_HOLIDAYS:
        LoadIntervals();
        if (!scheduleName().empty())
            apm().SendScheduleZones(address(), scheduleName(), false);
        break;
    case PCMD_ADDINTERVALS:
        LoadIntervals();
        LoadCardLoadingInfo();
        break;
    case PCMD_ADDCARD:
        if (!message.text.empty() && !hashNumber_.empty()) {
            pxAPCard cards(nullptr, false);
            pxAPCardRecord row;
            row.SetDoor(hashNumber_);
            row.SetFlags("I");
            row.SetCard(message.text);
            // A row of the same card under "I" is removed before the "A" row goes in, so the card
            // does not stand under both flags.
            if (cards.FindByKeys(row, 3))
                cards.Delete(row);
            // The same row object went through the lookup and the delete, so its flags, card and
            // intervals are set anew for the insert.
            row.SetFlags("A");
            row.SetCard(message.text);
            row.SetIntervals(0);
            cards.Insert(row);
        }
        restartCardLoading();
        break;
    case PCMD_READDCARD:
    case PCMD_ADDCARDGROUP:
    case PCMD_READDCARDGROUP: restartCardLoading(); break;
    default: IOPoint::HandleCommand(target, message); break;
    }
}

// A loading already under way is left to run. Otherwise the door is counted before cardsLoaded_ is
// cleared, and the next free pass of CheckSchedule takes up the cards.
void IOAccessPoint::restartCardLoading() {
    if (!cardsLoaded_)
        return;
    LoadCardLoadingInfo();
    startCounting();
    cardsLoaded_ = false;
}

void IOAccessPoint::LoadIntervals() {
    if (lineBusy()) {
        ServerServices().SetProgressText({});
        intervalsLoaded_ = false; // the next pass tries again
        return;
    }
    intervalsLoaded_ = true;
    ++intervalDownloads_;
    LoadCardLoadingInfo();
    // The name is set only when the constructor found both rows; without it there is no door to
    // look up intervals for.
    if (doorName_.empty())
        return;
    pxAccessInterval table;
    pxAccessIntervalRecord row;
    const pxConditions conditions{{pxAccessIntervalRecord::Index("Door"), doorName_}};
    // The zones are collected first and the selection is closed before anything is sent, so
    // SendZone does not run in the middle of a table walk. The zone is the first character of "APM
    // Zone".
    std::vector<std::pair<char, std::string>> zones;
    for (bool found = table.SelectWhere(row, conditions); found; found = table.SelectNext(row, conditions))
        zones.emplace_back(row.Text("APM Zone")[0], row.Text("Time Interval"));
    table.SelectEnd();
    for (const auto &[zone, interval] : zones)
        apm().SendZone(address(), zone, interval, false);
}

void IOAccessPoint::ResetCardFlags() {
    // The constructor leaves the number empty when it found no row, so it is looked up once more
    // here. Without one there are no cards to mark.
    if (hashNumber_.empty() && readRow())
        hashNumber_ = row().Text("Hash Number");
    if (hashNumber_.empty())
        return;
    // When the marking fails, the loading is not restarted; the log entry is the only trace.
    if (!ResetDoorCardFlags(static_cast<int>(FieldNumber(hashNumber_.c_str())))) {
        ServerNotices::Log(path() + ": the door's cards are not marked to load again");
        return;
    }
    // Loading starts now, not at the next card check.
    restartCardLoading();
}

} // namespace orvessa
