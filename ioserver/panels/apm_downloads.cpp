// The download lines every APM model shares: status, clock, zones, cards, outputs, reader
// locks, options and raw text, with the records that carry an output's or a lock's meaning
// until the panel answers.
#include "ioserver/panels/apm.h"
#include "ioserver/networks/network.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"
#include "platform/ini/ini.h"

namespace orvessa {

namespace {

constexpr int kMaxOutputNumber = 99;
constexpr int kMaxPulseSeconds = 9;
constexpr int kDefaultPulseSeconds = 5;
constexpr const char *kNoTime = "00:00";

} // namespace

// The code and value are captured with the callback, because the panel's answer says only accepted
// or refused. OnResponse later needs them to know which point the line was for and what it asked.
std::uint32_t IOApm::QueueResponse(const std::string &text, int code, int value) {
    return QueueCommand(text, [response = apmresponse{this, code, value}](const PacketAnswer &answer, int result,
                                                                         void *) {
        ResponseCallback(answer.number, result, response);
    });
}

std::uint32_t IOApm::QueueRejectable(const std::string &text) {
    // The line goes with the callback: the packet has left the queue by the time it runs.
    return QueueCommand(text, [this, text](const PacketAnswer &, int result, void *) { RejectCallback(text, result); });
}

// Timeouts and lost lines stop here, so OnResponse sees only real answers from the panel. The call
// goes through the stored APM, so a model's own OnResponse, such as the 4420p's, is the one that
// runs.
void IOApm::ResponseCallback(std::uint32_t, int result, const apmresponse &response) {
    // No answer came: the point stays as it is.
    if (!response.apm || result == PACKET_TIMED_OUT || result == PACKET_LOST)
        return;
    response.apm->OnResponse(response.value, response.code, result);
}

void IOApm::RejectCallback(const std::string &line, int result) {
    // A line given up unanswered is the transport's to report.
    if (result == PACKET_ACCEPTED || result == PACKET_LOST)
        return;
    // Everything but acceptance and loss ends here, and the full line is posted so that the
    // operator can tell which command failed.
    postApmException(kRejectedCommand, "<System>", line);
}

// Point states change here, on the panel's answer, and not when the line is queued. The 4420p
// passes only accepted answers to this method and handles the others itself, so a change to the
// refusal branch does not reach it.
void IOApm::OnResponse(int pointAddress, int code, int result) {
    IOPoint *point = PointAt(pointAddress);
    if (!point)
        return;
    const timedate::Seconds now = timedate().GetSeconds();
    if (result == PACKET_ACCEPTED) {
        switch (code) {
        case RESPONSE_OUTPUT_OFF: point->SetState(pointAddress, kStateLatchedOff, now); break;
        case RESPONSE_OUTPUT_ON: point->SetState(pointAddress, kStateLatchedOn, now); break;
        case RESPONSE_PULSE: point->SetState(pointAddress, kStatePulsed, now); break;
        case RESPONSE_READER_LOCK: point->SetState(pointAddress, kStateLocked, now); break;
        case RESPONSE_READER_UNLOCK: point->SetState(pointAddress, kStateUnlocked, now); break;
        case RESPONSE_QUERY: point->SetMode(true); break;
        default: break;
        }
    } else if (result == PACKET_REJECTED) {
        // An output the panel would not switch off is off all the same.
        if (code == RESPONSE_OUTPUT_OFF)
            point->SetState(pointAddress, kStateLatchedOff, now);
        else if (code == RESPONSE_QUERY)
            point->SetMode(false);
    }
}

void IOApm::SendStatusNumber(int number) { QueueCommand(PanelLine("S %02d-%03d", address(), number)); }

void IOApm::SendTime(timedate::Seconds time) {
    const timedate when(time);
    QueueCommand(PanelLine("T %02d-%02d:%02d", address(), when.Hour(), when.Minute()));
}

void IOApm::SendDate(timedate::Seconds time) {
    const timedate when(time);
    const int weekDay = when.WeekDay() == 0 ? 7 : when.WeekDay(); // Monday 1 ... Sunday 7
    // Month() counts from 0, so March, held as 2, goes out as 03.
    QueueCommand(PanelLine("D %02d-%02d/%02d;%1d", address(), when.Month() + 1, when.Day(), weekDay));
}

void IOApm::SendYear(timedate::Seconds time) {
    // Only the last two digits are sent: 2031 goes out as 31.
    QueueCommand(PanelLine("Y %02d-%02d", address(), timedate(time).Year() % 100));
}

std::string IOApm::ZoneLine(int doorPoint, char zone, const std::string &start, const std::string &stop,
                            const std::string &days) const {
    return PanelLine("Z %02d-%1c;%s-%s,%s", DoorAddress(doorPoint), zone, start.c_str(), stop.c_str(), days.c_str());
}

// "Holiday Active" picks the columns: 0 the normal times with the interval's own days, 1 and 2 the
// H1 and H2 times on days 1-7. An empty interval name clears the zone, while a name without a row
// sends nothing and leaves the panel's zone as it is.
void IOApm::SendZone(int doorPoint, char zone, const std::string &interval, bool skipEmpty) {
    const int mode = ini::profileInt("IOServer", "Holiday Active", 0);
    if (doorPoint == kSecondDoor)
        return; // zones are the first door's
    if (interval.empty()) {
        ClearZone(doorPoint, zone);
        return;
    }
    pxTimeIntervalRecord row;
    if (!FindTimeIntervalRow(interval, row))
        return;
    // Both tables are indexed by mode, so their order must match the setting's values, and the
    // range check below must grow with them.
    static constexpr pxTimeIntervalRecord::FieldName kStarts[] = {"Start Time", "H1 Start Time", "H2 Start Time"};
    static constexpr pxTimeIntervalRecord::FieldName kStops[] = {"Stop Time", "H1 Stop Time", "H2 Stop Time"};
    if (mode >= 0 && mode <= 2) {
        const std::string start = row.Text(kStarts[mode]);
        const std::string stop = row.Text(kStops[mode]);
        // With skipEmpty an interval of 00:00-00:00 is not sent; one time other than 00:00 is
        // enough to send it.
        if (!(skipEmpty && start == kNoTime && stop == kNoTime))
            QueueRejectable(ZoneLine(doorPoint, zone, start, stop, mode == 0 ? IntervalDays(row) : "1-7"));
    }
    if (network())
        network()->SendNow();
}

// A cleared zone is an ordinary zone line with both times 00:00 and no days after the comma.
void IOApm::ClearZone(int doorPoint, char zone) { QueueRejectable(ZoneLine(doorPoint, zone, kNoTime, kNoTime, "")); }

// A card without a row is not sent. A caller that already holds the row can use DownloadCardOf and
// spare the lookup.
void IOApm::DownloadCard(int doorPoint, const std::string &card, char letter) {
    pxCardRecord row;
    if (FindCardRow(card, row))
        DownloadCardOf(doorPoint, card, row, letter);
}

void IOApm::SendCardIntervals(int doorPoint, const std::string &card, const std::string &letters) {
    pxCardRecord row;
    if (!letters.empty() && FindCardRow(card, row))
        SendCardIntervalsOf(doorPoint, card, row, letters);
}

void IOApm::DownloadCardOf(int doorPoint, const std::string &card, const pxCardRecord &, char letter) {
    QueueRejectable(PanelLine("U %02d-%s;%c", DoorAddress(doorPoint), card.c_str(), letter));
}

// The same line as a download but with nothing after the semicolon. It is queued without a
// callback, so a refusal posts no exception.
void IOApm::RemoveCard(int doorPoint, const std::string &card) {
    QueueCommand(PanelLine("U %02d-%s;", DoorAddress(doorPoint), card.c_str()));
}

// 0 stands for "no such output", and both callers send nothing on it. Address 305 gives output 5.
int IOApm::PanelOutputNumber(int pointAddress) const {
    // Outputs are 1-99; an address below 301 has none (a negative number would go out as "-").
    const int number = OutputNumber(pointAddress);
    return number >= 1 && number <= kMaxOutputNumber ? number : 0;
}

void IOApm::PulseOutput(int pointAddress, int seconds) {
    const int output = PanelOutputNumber(pointAddress);
    if (output == 0)
        return;
    // The line has one digit for the seconds: 12 becomes 9, and 0 or less becomes 5. The 4420p has
    // its own limits in its override.
    if (seconds > kMaxPulseSeconds)
        seconds = kMaxPulseSeconds;
    else if (seconds <= 0)
        seconds = kDefaultPulseSeconds;
    QueueResponse(PanelLine("O %02d-%01dP%01d", address(), output, seconds), RESPONSE_PULSE, pointAddress);
}

void IOApm::SetOutput(int pointAddress, bool on) {
    const int output = PanelOutputNumber(pointAddress);
    if (output == 0)
        return;
    // The response code must match the letter sent, since an accepted answer sets the latched
    // state from the code alone.
    QueueResponse(PanelLine("O %02d-%01d%c", address(), output, on ? 'N' : 'F'),
                  on ? RESPONSE_OUTPUT_ON : RESPONSE_OUTPUT_OFF, pointAddress);
}

void IOApm::SetReaderLock(int doorPoint, bool lock) {
    // This comparison relies on the model constants rising from the oldest model to the newest.
    if (model() < APM_4420E)
        return; // the two oldest models have no reader lock
    QueueResponse(PanelLine("N %02d-%c", DoorAddress(doorPoint), lock ? 'N' : 'F'),
                  lock ? RESPONSE_READER_LOCK : RESPONSE_READER_UNLOCK, doorPoint);
}

void IOApm::SendOptions() {
    std::string options;
    // Each model adds its own fields through AppendOptions; only the "C nn-O" prefix is fixed
    // here.
    AppendOptions(options);
    QueueCommand(PanelLine("C %02d-O%s", address(), options.c_str()));
}

// Passing the text as an argument keeps a percent sign in it from being read as a format.
void IOApm::SendRaw(const std::string &text) { QueueCommand(PanelLine("R %02d-%s", address(), text.c_str())); }

} // namespace orvessa
