// What a 4420p reports: its numbered event lines, with the replays that fetch the events a
// line fault or a restart cost, the grammar of its inputs, door contacts and outputs, and the
// answers to its commands and state queries.
//
// Event numbers run 0-64999 and start over. Which of two numbers is the newer is told over
// that wrap: the one less than half the range ahead. A replay asked for stays under way until
// the event that ends it arrives, however it arrives (as the next event or as an old one).
#include "ioserver/panels/apm4420p.h"

#include "ioserver/networks/network.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"

#include <optional>

namespace orvessa {

namespace {

constexpr std::size_t kNumberDigits = 5;
// Where the buffer reply's three numbers start after its "#": oldest, middle, newest.
constexpr std::size_t kBufferFields[] = {2, 8, 14};
constexpr int kMaxInputAddress = 199;
constexpr int kMaxOutputAddress = 368;

bool holds(std::string_view line, const char *text) { return line.find(text) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits at `at`, exactly `count` of them.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    if (at > text.size() || text.size() - at < count)
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The number after the line's "<"; nullopt when no digits follow it or it is beyond the panel's
// numbers, so a damaged field moves no count.
std::optional<int> eventNumberAfter(const std::string &line, std::size_t mark) {
    int value = 0;
    std::size_t at = mark + 1;
    for (; at < line.size() && isDigit(line[at]) && at <= mark + kNumberDigits; ++at)
        value = value * 10 + (line[at] - '0');
    if (at == mark + 1 || value >= IOApm4420p::kEventNumbers)
        return std::nullopt;
    return value;
}

} // namespace

bool IOApm4420p::Newer(int n, int last) {
    const int ahead = ((n - last) % kEventNumbers + kEventNumbers) % kEventNumbers;
    return ahead >= 1 && ahead <= kNewerRange;
}

void IOApm4420p::SaveLastMessage(int number) {
    if (network() && network()->InRead()) {
        waitingNumber_ = number;
        if (!numberWaiting_)
            network()->WaitNumber(this);
        numberWaiting_ = true;
        return;
    }
    if (numberWaiting_ && network())
        network()->ForgetNumber(this);
    numberWaiting_ = false;
    WriteLastMessage(number);
}

void IOApm4420p::WriteWaitingNumber() {
    if (!numberWaiting_)
        return;
    numberWaiting_ = false;
    WriteLastMessage(waitingNumber_);
}

void IOApm4420p::WriteLastMessage(int number) {
    // Without its row an APM would look for it again at every event.
    if (modelRowFound_)
        ChangeApm4420pField(name(), networkName(), "Last Message", std::to_string(number));
}

void IOApm4420p::setLastEvent(int number) {
    lastEvent_ = number;
    if (bufferCurrent_ && !Newer(bufferNewest_, number))
        bufferCurrent_ = false;
    SaveLastMessage(number);
}

void IOApm4420p::ResetEventNumbers() {
    lastEvent_ = replayFrom_ = replayTo_ = 0;
    bufferOldest_ = bufferMiddle_ = bufferNewest_ = 0;
    replayPending_ = bufferCurrent_ = false;
    pxAPM4420pRecord row;
    modelRowFound_ = FindModelRow(row);
    SaveLastMessage(0);
}

void IOApm4420p::RequestEventBuffer() {
    if (!enabled())
        return;
    QueueCommand(
        PanelLine("B %02d-Q;#", address()),
        [this](const PacketAnswer &answer, int state, void *) { BufferQueryReply(answer.text, state); }, nullptr, -1,
        PACKET_TEXT_REPLY);
}

void IOApm4420p::BufferQueryReply(std::string_view reply, int state) {
    if (state != PACKET_NO_MARKER)
        return;
    const std::size_t mark = reply.find('#');
    std::optional<int> numbers[3];
    for (std::size_t i = 0; i < 3 && mark != std::string_view::npos; ++i)
        numbers[i] = digitsAt(reply, mark + kBufferFields[i], kNumberDigits);
    for (const std::optional<int> &number : numbers) {
        if (!number || *number >= kEventNumbers) {
            // A damaged reply would otherwise ask for a replay from a number the panel never had.
            ReportLine(kBadMessage, std::string(reply), 0);
            return;
        }
    }
    bufferOldest_ = *numbers[0];
    bufferMiddle_ = *numbers[1];
    bufferNewest_ = *numbers[2];
    bufferCurrent_ = true;
    if (!Newer(bufferNewest_, lastEvent_)) {
        bufferCurrent_ = false;
        EndReplay(); // everything is in
        return;
    }
    int from = NextNumber(lastEvent_);
    if (bufferNewest_ < bufferOldest_) {
        // The buffer wraps: it is replayed whole, and a restart now starts from its oldest.
        from = bufferOldest_;
        SaveLastMessage(bufferOldest_);
    }
    if (network() && network()->eventsHeld())
        return; // nothing is asked for, so no replay is left waiting for its end
    replayFrom_ = from;
    replayTo_ = bufferNewest_;
    replayPending_ = true;
    QueueCommand(PanelLine("B %02d-R;#%05d-", address(), from));
}

void IOApm4420p::EndReplay() {
    if (enabled() && network() && !network()->eventsHeld())
        QueueCommand(PanelLine("B %02d-F", address()));
}

void IOApm4420p::RequestReplay(int from, int to) {
    if (from <= to)
        QueueCommand(PanelLine("B %02d-R;#%05d-%05d", address(), from, to));
    else
        QueueCommand(PanelLine("B %02d-R;#%05d-", address(), from)); // over the wrap: to the newest
}

void IOApm4420p::closeReplayAt(int n) {
    if (replayPending_ && n == replayTo_) {
        replayPending_ = false;
        replayFrom_ = replayTo_ = 0;
    }
}

void IOApm4420p::TrackEventNumber(int n) {
    if (replayPending_) {
        closeReplayAt(n);
        return;
    }
    if (!Newer(n, lastEvent_))
        return;
    const int to = PreviousNumber(n);
    int from = NextNumber(lastEvent_);
    if (bufferCurrent_ && Newer(bufferOldest_, lastEvent_)) {
        // What came before the panel's oldest event is gone: the count goes on from there.
        if (Newer(bufferOldest_, to))
            return;
        from = bufferOldest_;
        setLastEvent(bufferOldest_);
    }
    replayFrom_ = from;
    replayTo_ = to;
    replayPending_ = true;
    RequestReplay(from, to);
}

void IOApm4420p::askBeyondReplay(int n) {
    // The replay under way brings everything up to its end; a gap past that end is another.
    const int from = NextNumber(Newer(lastEvent_, replayTo_) ? lastEvent_ : replayTo_);
    const int to = PreviousNumber(n);
    if (Newer(from, to))
        return;
    RequestReplay(from, to);
    replayTo_ = to;
}

void IOApm4420p::takeEventNumber(int n) {
    if (!Newer(n, lastEvent_)) {
        TrackEventNumber(n);
        return;
    }
    if (n == NextNumber(lastEvent_)) {
        // After 64999 the count goes on at 1.
        setLastEvent(lastEvent_ == kEventNumbers - 1 ? 1 : lastEvent_ + 1);
        closeReplayAt(n);
        return;
    }
    if (replayPending_) {
        askBeyondReplay(n);
        setLastEvent(n);
        TrackEventNumber(n);
        return;
    }
    TrackEventNumber(n);
    setLastEvent(n);
}

void IOApm4420p::ProcessEvent(int panelAddress, const std::string &text, timedate::Seconds time) {
    if (!TakesLineFrom(panelAddress))
        return;
    const std::size_t mark = text.find('<');
    if (mark == std::string::npos) {
        ReadNumberedEvent(panelAddress, text, time);
        return;
    }
    if (const std::optional<int> n = eventNumberAfter(text, mark))
        takeEventNumber(*n);
    // The number goes, with the blank before it.
    ReadNumberedEvent(panelAddress, text.substr(0, mark == 0 ? 0 : mark - 1), time);
}

void IOApm4420p::ReadEvent4420p(int panelAddress, const std::string &line, timedate::Seconds time) {
    switch (line.empty() ? '\0' : line[0]) {
    case '#': readInput(line, time); break;
    case 'D': readDoorContact(panelAddress, line, time); break;
    case 'O': readOutput(line, time); break;
    default: ReadEvent4420e(panelAddress, line, time); break;
    }
}

void IOApm4420p::readInput(const std::string &line, timedate::Seconds time) {
    // Three digits after "#", or the one digit of the older panels.
    std::optional<int> number = digitsAt(line, 1, 3);
    if (!number)
        number = digitsAt(line, 1, 1);
    const int input = number ? InputReportPoint(*number) : -1;
    if (input < 101 || input > kMaxInputAddress)
        ReportLine(kBadMessage, line, time);
    else if (holds(line, "NORMAL"))
        SetPointState(input, 1, line, time);
    else if (holds(line, "ALARM"))
        SetPointState(input, 2, line, time);
    else if (holds(line, "FAIL"))
        SetPointState(input, kStatePointFailed, line, time);
    else
        ReportLine(kBadMessage, line, time);
}

void IOApm4420p::readDoorContact(int panelAddress, const std::string &line, timedate::Seconds time) {
    const int input = InputAddress(DoorIndex(panelAddress) - 19);
    if (input < 101 || input > kMaxInputAddress)
        ReportLine(kBadMessage, line, time);
    else if (holds(line, "CLOSED"))
        SetPointState(input, 1, line, time);
    else if (holds(line, "OPEN"))
        SetPointState(input, 2, line, time);
    else if (holds(line, "AJAR"))
        SetPointState(input, kStateDoorAjar, line, time);
    else if (holds(line, "FAIL"))
        SetPointState(input, kStatePointFailed, line, time);
    else
        ReportLine(kBadMessage, line, time);
}

void IOApm4420p::readOutput(const std::string &line, timedate::Seconds time) {
    if (!holds(line, "OUTPUT"))
        return; // the panel's other "O" lines report nothing here
    // "OUTPUT  005 ON": the number in characters 9-11.
    const std::optional<int> number = digitsAt(line, 8, 3);
    const int output = number ? OutputAddress(*number) : -1;
    if (output < 301 || output > kMaxOutputAddress) {
        ReportLine(kBadMessage, line, time);
        return;
    }
    const std::string_view state = std::string_view(line).substr(11);
    if (holds(state, "ON"))
        SetPointState(output, OutputReportState(true), line, time);
    else if (holds(state, "OFF"))
        SetPointState(output, OutputReportState(false), line, time);
    else if (holds(state, "FAIL"))
        SetPointState(output, kStatePointFailed, line, time);
    else
        ReportLine(kBadMessage, line, time);
}

void IOApm4420p::OnResponse(int pointAddress, int code, int result) {
    if (result == PACKET_ACCEPTED) {
        IOApm::OnResponse(pointAddress, code, result);
        return;
    }
    IOPoint *point = PointAt(pointAddress);
    if (!point)
        return;
    const bool query = code == RESPONSE_QUERY;
    switch (result) {
    case PACKET_REJECTED:
        if (code == RESPONSE_OUTPUT_OFF)
            point->SetState(pointAddress, kStateLatchedOff, timedate().GetSeconds());
        else if (code == RESPONSE_PULSE)
            point->SetState(pointAddress, kStatePulseRefused, timedate().GetSeconds());
        else if (query)
            point->SetMode(false);
        break;
    case PACKET_MARK_TILDE:
        if (query)
            point->ReportFailure();
        break;
    case PACKET_MARK_N:
    case PACKET_MARK_BANG:
        if (query)
            point->SetMode(true);
        break;
    case PACKET_MARK_F:
    case PACKET_MARK_PERCENT:
        if (query)
            point->SetMode(false);
        break;
    default: break;
    }
}

} // namespace orvessa
