/*
 * Runs a 4420p panel: downloads its set-up, numbers its events and builds its output, input,
 * restart and door commands. Model fields are fetched through the virtual FindModelRow, so a
 * derived model with a table of its own can reuse the senders unchanged. The last event number is
 * read from that row at construction and reset when the panel is set up again, ahead of the line
 * that starts the events. Commands for a point first turn its address into a panel number and send
 * nothing when there is none.
 */
#include "ioserver/panels/apm4420p.h"

#include "ioserver/networks/network.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"
#include "platform/ini/ini.h"

namespace orvessa {

namespace {

constexpr const char *kInitializing = "Initializing APM";
constexpr int kMaxPulse = 120;
constexpr int kMaxPulseShortOutputs = 9; // outputs 1-4
constexpr int kShortPulseOutputs = 4;
constexpr int kDefaultPulse = 5;
constexpr int kMaxInput = 99;
constexpr int kDefaultForgiveness = 24;
constexpr std::size_t kKeypadIndexBuffer = 31; // up to 30 characters

bool is(const char *field, const char *value) { return std::string(field) == value; }

} // namespace

// Inside this constructor the virtual lookup resolves to this class's FindModelRow, even for an
// object of a derived model, which must read its number again in its own constructor.
IOApm4420p::IOApm4420p(IONetwork &network, const std::string &name, bool flag) : IOApm4420e(network, name, flag) {
    ReadStoredEventNumber();
}

// The network is told to drop this APM while numberWaiting_ is set, because the pointer it was
// given is no longer valid after this.
IOApm4420p::~IOApm4420p() {
    if (numberWaiting_ && network())
        network()->ForgetNumber(this);
}

bool IOApm4420p::FindModelRow(pxAPM4420pRecord &row) { return FindApm4420pRow(name(), networkName(), row); }

// Also settles modelRowFound_. Without a row the numbering starts from 0.
void IOApm4420p::ReadStoredEventNumber() {
    pxAPM4420pRecord row;
    modelRowFound_ = FindModelRow(row);
    lastEvent_ = modelRowFound_ ? static_cast<int>(FieldNumber(row.Text("Last Message"))) : 0;
}

// The row is tested here although the base tests it as well: the base returns without a result, so
// without this test an APM it had turned away would still get all the lines below.
void IOApm4420p::Initialize() {
    pxAPMRecord row;
    if (!FindApmRow(name(), networkName(), row) || !is(row.Text("Initialized"), "N") || !is(row.Text("Enabled"), "Y"))
        return;
    ServerServices().SetProgressText(kInitializing);
    IOApm4420e::Initialize();
    if (model() == APM_4420P && enabled()) {
        ResetEventNumbers();
        SendModules();
        SendSiteCodes();
        SendHolidays(true, false);
        SendPointSchedules();
        SendNetworkPassword();
        SendKeypadIndex();
        StartEvents();
    }
    ServerServices().SetProgressText({});
}

// The model lines go out in the same order as in Initialize, and the event numbers start over here
// too. IOApm's version is called directly because the 4420e's would test the row a second time.
void IOApm4420p::Modified() {
    pxAPMRecord row;
    if (!FindApmRow(name(), networkName(), row) || !is(row.Text("Modified"), "Y") ||
        !is(row.Text("Initialized"), "Y") || !is(row.Text("Enabled"), "Y"))
        return;
    IOApm::Modified();
    if (model() == APM_4420P && enabled()) {
        ResetEventNumbers();
        SendModules();
        SendSiteCodes();
        // noClearing is true, so unlike the 4420e's Modified this sends no clears for unfilled
        // entries.
        SendHolidays(true, false);
        SendPointSchedules();
        SendNetworkPassword();
        SendKeypadIndex();
        StartEvents();
    }
    ServerServices().SetProgressText({});
}

void IOApm4420p::RefreshPoints(bool reload) {
    // Read once, so the start and end traces come as a pair even if the mode changes during the
    // reload.
    const bool debug = IODebugMode();
    if (debug)
        ServerServices().DebugOutput("Enable Points Start\r\n");
    if (ApmHasPointsToLoad(name(), networkName()))
        SendPointSchedules();
    IOApm::RefreshPoints(reload);
    if (debug)
        ServerServices().DebugOutput("Enable Points End\r\n");
}

void IOApm4420p::AppendOptions(std::string &options) {
    if (model() < APM_4420P) {
        IOApm4420e::AppendOptions(options);
        return;
    }
    pxAPM4420pRecord row;
    if (FindModelRow(row))
        AppendRowOptions(row, "", options);
    else
        AppendNoRowOptions(options);
}

// With no row to read, anti-passback comes from the object itself: ",3,9,B,C:F" with it on,
// ",9,B,C:F" with it off.
void IOApm4420p::AppendNoRowOptions(std::string &options) {
    if (antiPassback())
        options += ",3";
    options += ",9,B,C:F";
}

// The egress text is put straight after ",1": empty for the 4420p, ":N" or ":F" for the 4420k.
// With egress and anti-passback on and a forgiveness of "10", the options begin ",1,3:10"; the
// buffer options follow, then the fixed ",9".
void IOApm4420p::AppendRowOptions(const pxAPM4420pRecord &row, const char *egress, std::string &options) {
    const OptionFlags flags = ReadOptionFlags(row.Text("Egress"), row.Text("Exit Keypad"));
    if (flags.egress)
        options += std::string(",1") + egress;
    if (flags.deniedDoor)
        options += ",2";
    if (flags.antiPassback) {
        options += ",3";
        const std::string forgiveness = row.Text("Passback Forgiveness");
        // An empty value or 24, the default, is left out, so just ",3" is sent. A stored "0"
        // differs from the default and goes out as ",3:0".
        if (!forgiveness.empty() && FieldNumber(forgiveness.c_str()) != kDefaultForgiveness)
            options += ":" + forgiveness;
    }
    if (flags.noExitKeypad)
        options += ",4";
    options += BufferOptions(row.Text("Event Buffer Size"), row.Text("Duplicate Timeout"));
    options += ",9";
    if (is(row.Text("Egress Message"), "Y"))
        options += ",A";
    options += ",B";
    options += is(row.Text("Has Battery"), "Y") ? ",C:N" : ",C:F";
    if (is(row.Text("Output Messages"), "Y"))
        options += ",D";
}

void IOApm4420p::OpenStateDialog() { ServerServices().OpenApmDialog(*this, ApmDialog::Model4420p); }

// An older model takes the 4420e's path and a 4420p its own row; a newer model gets nothing from
// here.
void IOApm4420p::SendCardFormat() {
    if (model() < APM_4420P) {
        IOApm4420e::SendCardFormat();
        return;
    }
    pxAPM4420pRecord row;
    if (model() == APM_4420P && FindModelRow(row))
        QueueCardFormat(row.Text("Card Format"));
}

// There is no upper model test, so a newer model is served too, with the limits from whichever row
// its FindModelRow supplies.
void IOApm4420p::SendOccupancy() {
    if (model() < APM_4420P) {
        IOApm4420e::SendOccupancy();
        return;
    }
    pxAPM4420pRecord row;
    pxAPMRecord apm;
    if (!FindModelRow(row) || !FindApmRow(name(), networkName(), apm) ||
        !is(apm.Text("Anti Passback"), "Y") || doors() != 1 || !*row.Text("Max Occupancy"))
        return;
    QueueOccupancy(row.Text("Max Occupancy Output"), is(row.Text("Disable Entry Head"), "Y"), row.Text("Max Occupancy"),
                   row.Text("Current Occupancy"));
}

void IOApm4420p::SendSiteCodes() {
    pxNetworkRecord network;
    pxAPM4420pRecord row;
    if (!FindNetworkRow(networkName(), network) || !FindModelRow(row) || !*row.Text("Site Codes"))
        return;
    QueueCommand(PanelLine("S %02d-%s,%s", address(), network.Text("Site Code"), row.Text("Site Codes")));
}

// The limits apply in turn: 200 seconds is cut to 120, and for outputs 1-4 further to 9, so output
// 3 at address 5 gets "O 05-P;3:009". Zero or a negative time becomes 5, which lies within both
// limits.
void IOApm4420p::PulseOutput(int pointAddress, int seconds) {
    const int output = PanelOutputNumber(pointAddress);
    if (output == 0)
        return;
    if (seconds > kMaxPulse)
        seconds = kMaxPulse;
    if (output <= kShortPulseOutputs && seconds > kMaxPulseShortOutputs)
        seconds = kMaxPulseShortOutputs;
    if (seconds <= 0)
        seconds = kDefaultPulse;
    QueueResponse(PanelLine("O %02d-P;%01d:%03d", address(), output, seconds), RESPONSE_PULSE, pointAddress);
}

// Both formats take the same two numbers, so one call serves either: output 7 at address 5 gives
// "O 05-N;007" for on and "O 05-F;007" for off.
void IOApm4420p::SetOutput(int pointAddress, bool on) {
    const int output = PanelOutputNumber(pointAddress);
    if (output == 0)
        return;
    QueueResponse(PanelLine(on ? "O %02d-N;%03d" : "O %02d-F;%03d", address(), output),
                  on ? RESPONSE_OUTPUT_ON : RESPONSE_OUTPUT_OFF, pointAddress);
}

// Point addresses outside 101-199 are ignored. For input number 7 at address 5 the line is "I
// 05-X;007"; UnshuntInput sends the same line with "C".
void IOApm4420p::ShuntInput(int pointAddress) {
    if (pointAddress >= 101 && pointAddress <= 199)
        QueueCommand(PanelLine("I %02d-X;%03d", address(), InputNumber(pointAddress)));
}

void IOApm4420p::UnshuntInput(int pointAddress) {
    if (pointAddress >= 101 && pointAddress <= 199)
        QueueCommand(PanelLine("I %02d-C;%03d", address(), InputNumber(pointAddress)));
}

void IOApm4420p::QueryOutput(int pointAddress) {
    if (const int output = PanelOutputNumber(pointAddress))
        QueueResponse(PanelLine("O %02d-Q;%03d:S", address(), output), RESPONSE_QUERY, pointAddress);
}

void IOApm4420p::QueryDoor(int doorPoint) {
    // The panel knows a door by its lock output: 1 for the first door, 3 for the second.
    if (doorPoint != kFirstDoor && doorPoint != kSecondDoor)
        return;
    QueueResponse(PanelLine("O %02d-Q;%03d:S", address(), doorPoint == kFirstDoor ? 1 : 3), RESPONSE_QUERY, doorPoint);
}

// The input number is sent as it is, not less one as the 4420e does: input 7 at address 5 is "I
// 05-Q;007:S" here and "I 05-06Q" there.
void IOApm4420p::QueryInput(int pointAddress) {
    const int input = InputNumber(pointAddress);
    if (input >= 1 && input <= kMaxInput)
        QueueResponse(PanelLine("I %02d-Q;%03d:S", address(), input), RESPONSE_QUERY, pointAddress);
}

// The point address is 0 because a restart concerns the whole panel and no single point.
void IOApm4420p::WarmRestart() { QueueResponse(PanelLine("X %02d-W", address()), RESPONSE_WARM_RESTART, 0); }

void IOApm4420p::ColdRestart() { QueueResponse(PanelLine("X %02d-C", address()), RESPONSE_COLD_RESTART, 0); }

// One call serves one door. A non-null first sends the first pair to the APM's own address and
// ignores the other two; a null first sends third and fourth to the next address. At address 5,
// "5" and "30" as the second pair give "A 06-A;05,30".
void IOApm4420p::SendDoorTimes(const char *first, const char *second, const char *third, const char *fourth) {
    if (first)
        QueueCommand(PanelLine("A %02d-A;%02ld,%02ld", address(), FieldNumber(first), FieldNumber(second)));
    else
        QueueCommand(PanelLine("A %02d-A;%02ld,%02ld", address() + 1, FieldNumber(third), FieldNumber(fourth)));
}

// The door is an offset added to the address, 0 for the APM's own and 1 for the next. Null sends
// nothing, but an empty text is still sent, as a line that ends after the ";".
void IOApm4420p::SendDoorText(const char *text, int door) {
    if (text)
        QueueCommand(PanelLine("A %02d-S;%s", address() + door, text));
}

// Any flag that does not begin with a capital "Y", an empty one included, sends 0.
void IOApm4420p::SendDoorLocked(const std::string &flag, int door) {
    QueueCommand(PanelLine(flag.starts_with("Y") ? "A %02d-L;1" : "A %02d-L;0", address() + door));
}

// The index comes from the program's settings, not from a table, so each panel gets the same one.
// When it is not set, no line is sent.
void IOApm4420p::SendKeypadIndex() {
    const std::string index = ini::profileString("Database Prefs", "KPIndex", "", kKeypadIndexBuffer);
    if (!index.empty())
        QueueCommand(PanelLine("K %02d-I;%s", address(), index.c_str()));
}

// A missing network row sends nothing, so it does not clear the password the way an empty field
// does. A password that is set goes into the line twice, separated by a comma.
void IOApm4420p::SendNetworkPassword() {
    pxNetworkRecord row;
    if (!FindNetworkRow(networkName(), row))
        return;
    const std::string password = row.Text("Password");
    // An empty password clears the panel's.
    if (password.empty())
        QueueCommand(PanelLine("G %02d-S:", address()));
    else
        QueueCommand(PanelLine("G %02d-S:%s,%s", address(), password.c_str(), password.c_str()));
}

// Comes last in both sequences of this class, after ResetEventNumbers and the rest of the set-up.
void IOApm4420p::StartEvents() { QueueCommand(PanelLine("B %02d-#;N", address())); }

} // namespace orvessa
