/*
 * Runs a 4420k panel from its own row while reusing the 4420p code. FindModelRow looks that row
 * up, keeps it in lastRead_ and hands the 4420p its fields; the options, limited-use cards and
 * timed anti-passback then read the extra fields from the kept copy. Initialize and Modified call
 * IOApm's versions directly, so the sequences of the classes in between do not run, and both end
 * in sendModelLines.
 */
#include "ioserver/panels/apm4420k.h"

#include "ioserver/app/io_server_services.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"

#include <algorithm>
#include <vector>

namespace orvessa {

namespace {

constexpr const char *kInitializing = "Initializing APM";
// The panel takes a custom format in at most two lines.
constexpr std::size_t kWiegandLines = 2;

bool is(const char *field, const char *value) { return std::string(field) == value; }

// An empty field counts as off, and so does "0"; "30" is on.
bool timedAntipassbackOn(const pxAPM4420kRecord &row) {
    const char *seconds = row.Text("Timed Antipassback");
    return *seconds && FieldNumber(seconds) > 0;
}

std::string twoCharacters(const std::string &text) { return text.size() == 1 ? "0" + text : text; }

// The first parts of a text split at ";"; an empty part is no format line and is skipped.
std::vector<std::string> leadingParts(const std::string &text, std::size_t count) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t part = 0; part < count && from <= text.size(); ++part) {
        const std::size_t end = std::min(text.find(';', from), text.size());
        if (end > from)
            parts.push_back(text.substr(from, end - from));
        // When no ";" is left, end is the text's size, so this moves from one past it and the loop
        // stops; substr is never given a start beyond the text.
        from = end + 1;
    }
    return parts;
}

} // namespace

// While the base constructor runs, a virtual call reaches the 4420p's FindModelRow and not the one
// here, so the stored number has to be read a second time once this class is in place.
IOApm4420k::IOApm4420k(IONetwork &network, const std::string &name, bool flag) : IOApm4420p(network, name, flag) {
    // The 4420p looked in "apm4420p"; the numbers of this model are in its own row.
    ReadStoredEventNumber();
}

IOApm4420k::~IOApm4420k() = default;

// A failed lookup counts as a read too: it turns lastReadFound_ off, so code that uses lastRead_
// without a lookup of its own must test that flag first.
bool IOApm4420k::readModelRow() {
    lastReadFound_ = FindApm4420kRow(name(), networkName(), lastRead_);
    return lastReadFound_;
}

// Fields are copied by position, not by name, so the two tables must keep the same leading fields;
// one inserted near the front of either would shift every value after it. The call also renews
// lastRead_, on which AppendOptions relies.
bool IOApm4420k::FindModelRow(pxAPM4420pRecord &row) {
    if (!readModelRow())
        return false;
    // The "apm4420p" fields are the first of the "apm4420k" row, in the same order.
    for (std::size_t field = 0; field < pxAPM4420pRecord::Layout.fields.size(); ++field)
        pxSetText(row, static_cast<int>(field), pxText(lastRead_, static_cast<int>(field)));
    return true;
}

void IOApm4420k::WriteLastMessage(int number) {
    if (modelRowFound())
        ChangeApm4420kField(name(), networkName(), "Last Message", std::to_string(number));
}

// The card format is queued before the network row is looked up, so it goes out even when that row
// is missing and the rest is skipped.
void IOApm4420k::Initialize() {
    pxAPMRecord row;
    if (!FindApmRow(name(), networkName(), row) || !is(row.Text("Initialized"), "N") || !is(row.Text("Enabled"), "Y"))
        return;
    ResetEventNumbers();
    SendCardFormat();
    ServerServices().SetProgressText(kInitializing);
    pxNetworkRecord network;
    if (FindNetworkRow(networkName(), network)) {
        IOApm::Initialize();
        if (model() == APM_4420K && enabled()) {
            SendOccupancy();
            SendKeypad();
            sendModelLines();
        }
    }
    ServerServices().SetProgressText({});
}

void IOApm4420k::Modified() {
    pxAPMRecord row;
    if (!FindApmRow(name(), networkName(), row) || !is(row.Text("Modified"), "Y") ||
        !is(row.Text("Initialized"), "Y") || !is(row.Text("Enabled"), "Y"))
        return;
    IOApm::Modified();
    if (model() == APM_4420K && enabled())
        sendModelLines();
    ServerServices().SetProgressText({});
}

// SendPFlag does no lookup and uses the row kept by an earlier step, such as SendSiteCodes, which
// finds the model row when the network row exists. It therefore has to stay behind that step.
void IOApm4420k::sendModelLines() {
    SendModules();
    SendSiteCodes();
    SendHolidays(true, false);
    SendPointSchedules();
    SendNetworkPassword();
    SendKeypadIndex();
    StartEvents();
    SendPFlag();
    SendCustomWiegand();
}

// The rows are asked before the points' reload, so the answer reflects them as they stood when the
// call began.
void IOApm4420k::RefreshPoints(bool reload) {
    if (ApmHasPointsToLoad(name(), networkName()))
        SendPointSchedules();
    IOApm::RefreshPoints(reload);
}

void IOApm4420k::AppendOptions(std::string &options) {
    if (model() != APM_4420K) {
        IOApm4420p::AppendOptions(options);
        return;
    }
    pxAPM4420pRecord row;
    if (!FindModelRow(row)) {
        AppendNoRowOptions(options);
        return;
    }
    // The suffix follows the egress option, giving ",1:N" when egress opens the door and ",1:F"
    // when it does not. If the egress flag is off, neither appears.
    AppendRowOptions(row, is(lastRead_.Text("Open Door On Egress"), "Y") ? ":N" : ":F", options);
    if (is(lastRead_.Text("Limited Use Enabled"), "Y"))
        options += ",E";
    if (timedAntipassbackOn(lastRead_))
        options += ",F";
    if (is(lastRead_.Text("Sentinel Message"), "Y"))
        options += ",H";
}

void IOApm4420k::OpenStateDialog() { ServerServices().OpenApmDialog(*this, ApmDialog::Model4420k); }

void IOApm4420k::SendCardFormat() {
    pxAPM4420pRecord row;
    if (model() == APM_4420K && FindModelRow(row))
        QueueCardFormat(row.Text("Card Format"));
}

// The date range needs both dates: with just one of them the card gets the plain line, as it does
// while limited use is off.
void IOApm4420k::SendCardIntervalsOf(int doorPoint, const std::string &card, const pxCardRecord &row,
                                     const std::string &letters) {
    if (letters.empty())
        return;
    const char *prefix = doors() == 1 && is(row.Text("Override AntiPassback"), "Y") ? "P" : "";
    const std::string start = row.Text("Start Date"), end = row.Text("End Date");
    // The row as last read: the set-up the panel was given, not a change made since.
    const bool limited =
        !start.empty() && !end.empty() && lastReadFound_ && is(lastRead_.Text("Limited Use Enabled"), "Y");
    const int door = DoorAddress(doorPoint);
    // Reported when refused, as the other card lines are.
    QueueRejectable(limited ? PanelLine("U %02d-%s%s:%s;L:%s-%s", door, prefix, card.c_str(), letters.c_str(),
                                        start.c_str(), end.c_str())
                            : PanelLine("U %02d-%s%s:%s", door, prefix, card.c_str(), letters.c_str()));
}

void IOApm4420k::SendPFlag() {
    if (lastReadFound_ && timedAntipassbackOn(lastRead_))
        QueueCommand(PanelLine("p %02d-%s", address(), lastRead_.Text("Timed Antipassback")));
}

// For address 5, "AB;CD;EF" gives "w 05-AB" and "w 05-CD", and the third part is dropped. The row
// is looked up afresh here, which also renews the kept copy.
void IOApm4420k::SendCustomWiegand() {
    if (!readModelRow())
        return;
    for (const std::string &part : leadingParts(lastRead_.Text("Custom Wiegand"), kWiegandLines))
        if (!QueueCommand(PanelLine("w %02d-%s", address(), part.c_str())))
            return; // the second part alone would leave the panel a cut format
}

// At address 5, "5" and "120" give "A 05-P;05,120". Longer texts are not cut, and an empty one
// stays empty.
void IOApm4420k::QueuePanicTimes(const std::string &onTime, const std::string &timeout) {
    QueueCommand(PanelLine("A %02d-P;%s,%s", address(), twoCharacters(onTime).c_str(), twoCharacters(timeout).c_str()));
}

} // namespace orvessa
