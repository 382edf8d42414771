/*
 * Builds the command lines that set up and query a panel of model 4420e, and turns its door
 * contact and egress lines into point states. Initialize and Modified test the APM's row, let a
 * base class do its part and then queue site codes, holidays and point schedules. The option, card
 * format, occupancy and keypad methods read the model's own row, but hand over to the 4420 when
 * the object's model is older. Event lines pass from ProcessEvent to ReadEvent4420e, which gives
 * those it does not know to the 4420 grammar.
 */
#include "ioserver/panels/apm4420e.h"

#include "ioserver/points/access_point.h"

#include "ioserver/app/io_server_services.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"
#include "platform/msgbox/msgbox.h"

namespace orvessa {

namespace {

constexpr int kMaxQueriedInput = 99;
constexpr int kMaxQueriedOutput = 64;
constexpr const char *kInitializing = "Initializing APM";

bool holds(const std::string &line, const char *text) { return line.find(text) != std::string::npos; }

} // namespace

IOApm4420e::IOApm4420e(IONetwork &network, const std::string &name, bool flag) : IOApm4420(network, name, flag) {}

IOApm4420e::~IOApm4420e() = default;

// Goes ahead when the row has "Initialized" "N" and "Enabled" "Y"; otherwise it returns with
// nothing queued. The model is compared for equality, so when the 4420p runs this as its base part
// the tail is skipped and the 4420p sends those lines itself, once.
void IOApm4420e::Initialize() {
    pxAPMRecord row;
    if (!FindApmRow(name(), networkName(), row) || std::string(row.Text("Initialized")) != "N" ||
        std::string(row.Text("Enabled")) != "Y")
        return;
    ServerServices().SetProgressText(kInitializing);
    IOApm4420::Initialize();
    if (model() == APM_4420E && enabled()) {
        SendSiteCodes();
        SendHolidays(true, false);
        SendPointSchedules();
    }
    ServerServices().SetProgressText({});
}

void IOApm4420e::Modified() {
    pxAPMRecord row;
    if (!FindApmRow(name(), networkName(), row) || std::string(row.Text("Modified")) != "Y" ||
        std::string(row.Text("Initialized")) != "Y" || std::string(row.Text("Enabled")) != "Y")
        return;
    IOApm::Modified();
    if (model() == APM_4420E && enabled()) {
        SendSiteCodes();
        // The first argument is noClearing: false here, so entries that no holiday fills any more
        // are cleared, while Initialize passes true and sends no clears.
        SendHolidays(false, false);
        SendPointSchedules();
    }
}

void IOApm4420e::RefreshPoints(bool reload) {
    IOApm::RefreshPoints(reload);
    if (ApmHasPointsToLoad(name(), networkName()))
        SendPointSchedules();
}

// The options are appended to what the caller has already collected, each with its own leading
// comma. Without a model row a fixed set is used: ",3,9,A,B" with anti-passback on, ",9,A,B"
// without.
void IOApm4420e::AppendOptions(std::string &options) {
    if (model() < APM_4420E) {
        IOApm4420::AppendOptions(options);
        return;
    }
    pxAPM4420eRecord row;
    if (!FindApm4420eRow(name(), networkName(), row)) {
        // Raised inside a tick more often than not: a notice, which never holds the tick up.
        ServerServices().ShowNotice(name(), "APM Not Found");
        if (antiPassback())
            options += ",3";
        options += ",9,A,B";
        return;
    }
    options += ReadOptionFlags(row.Text("Egress"), row.Text("Exit Keypad")).Text();
    options += BufferOptions(row.Text("Event Buffer Size"), row.Text("Duplicate Timeout"));
    options += ",9";
    if (std::string(row.Text("Egress Message")) == "Y")
        options += ",A";
    options += ",B";
}

void IOApm4420e::SendCardFormat() {
    if (model() < APM_4420E) {
        IOApm4420::SendCardFormat();
        return;
    }
    pxAPM4420eRecord row;
    if (FindApm4420eRow(name(), networkName(), row))
        QueueCardFormat(row.Text("Card Format"));
}

// Needs both rows: anti-passback is read from the general APM row and the limits from the model
// row. An empty "Max Occupancy" means there is no limit to send.
void IOApm4420e::SendOccupancy() {
    if (model() < APM_4420E) {
        IOApm4420::SendOccupancy();
        return;
    }
    pxAPM4420eRecord row;
    pxAPMRecord apm;
    if (!FindApm4420eRow(name(), networkName(), row) || !FindApmRow(name(), networkName(), apm) ||
        std::string(apm.Text("Anti Passback")) != "Y" || doors() != 1 || !*row.Text("Max Occupancy"))
        return;
    QueueOccupancy(row.Text("Max Occupancy Output"), std::string(row.Text("Disable Entry Head")) == "Y",
                   row.Text("Max Occupancy"), row.Text("Current Occupancy"));
}

void IOApm4420e::SendKeypad() {
    if (model() < APM_4420E) {
        IOApm4420::SendKeypad();
        return;
    }
    pxAPM4420eRecord row;
    if (FindApm4420eRow(name(), networkName(), row))
        QueueKeypad(row.Text("Keypad Only"));
}

// The network's own site code goes first, then the APM's list as stored: address 5, "12" and
// "34,56" give "S 05-12,34,56". With an empty list no line is sent, not even for the network's
// code.
void IOApm4420e::SendSiteCodes() {
    pxNetworkRecord network;
    pxAPM4420eRecord row;
    if (!FindNetworkRow(networkName(), network) || !FindApm4420eRow(name(), networkName(), row) ||
        !*row.Text("Site Codes"))
        return;
    QueueCommand(PanelLine("S %02d-%s,%s", address(), network.Text("Site Code"), row.Text("Site Codes")));
}

// The "P" mark needs a one-door APM as well as the card's override. For door address 5, card 1234
// and letters "AB" the line is "U 05-P1234:AB", or "U 05-1234:AB" without the mark. A card with no
// letters gets no line.
void IOApm4420e::SendCardIntervalsOf(int doorPoint, const std::string &card, const pxCardRecord &row,
                                     const std::string &letters) {
    if (letters.empty())
        return;
    const bool overrides = doors() == 1 && std::string(row.Text("Override AntiPassback")) == "Y";
    // Reported when refused, as the 4420's card lines are.
    QueueRejectable(PanelLine("U %02d-%s%s:%s", DoorAddress(doorPoint), overrides ? "P" : "", card.c_str(),
                              letters.c_str()));
}

void IOApm4420e::QueryDoor(int doorPoint) {
    // The panel knows a door by its lock output: 1 for the first door, 3 for the second.
    if (doorPoint != kFirstDoor && doorPoint != kSecondDoor)
        return;
    QueueResponse(PanelLine("O %02d-%01dQ", address(), doorPoint == kFirstDoor ? 1 : 3), RESPONSE_QUERY, doorPoint);
}

void IOApm4420e::QueryInput(int pointAddress) {
    const int input = InputNumber(pointAddress);
    // As unsigned, a negative number becomes a huge one, so this single comparison refuses both
    // ends of the range.
    if (static_cast<unsigned>(input) > kMaxQueriedInput)
        return;
    // The line carries the input number less one: input 1 is asked for as "00" and 99 as "98".
    // Zero is kept at 0 so that no minus sign gets into the line.
    QueueResponse(PanelLine("I %02d-%02dQ", address(), input == 0 ? 0 : input - 1), RESPONSE_QUERY, pointAddress);
}

void IOApm4420e::QueryOutput(int pointAddress) {
    const int output = OutputNumber(pointAddress);
    if (static_cast<unsigned>(output) > kMaxQueriedOutput)
        return;
    // The width in %01d is a minimum, so output 64 still goes out with both digits, as "O 05-64Q"
    // for address 5.
    QueueResponse(PanelLine("O %02d-%01dQ", address(), output), RESPONSE_QUERY, pointAddress);
}

void IOApm4420e::ReloadTimeSchedules() {
    SendAllZones();
    SendPointSchedules();
}

// No member may be touched between the box and the test of the handle. Any answer but yes still
// loads the holidays, into this panel alone; either way the unfilled entries are cleared.
void IOApm4420e::ReloadHolidays() {
    // A tick runs while the box waits for the operator and may destroy this APM.
    const std::weak_ptr<IOApm *> handle = Handle();
    const msgbox::Answer answer = msgbox::showMessage("Would you like to load Holidays Globally?", "Holidays",
                                                      {msgbox::Buttons::yesNo, msgbox::Icon::none});
    const std::shared_ptr<IOApm *> still = handle.lock();
    if (!still || !*still)
        return;
    SendHolidays(false, answer == msgbox::Answer::yes);
}

// Queues no card line itself. A door without a point, or whose point is not an access point, comes
// out of the cast as null and is passed over.
void IOApm4420e::ReloadCards() {
    for (const int door : {kFirstDoor, kSecondDoor})
        if (auto *point = dynamic_cast<IOAccessPoint *>(PointAt(door)))
            point->ResetCardFlags();
}

// The flags are written first because Initialize looks the row up again and returns at once unless
// it is marked as not initialized and enabled. Initialize is virtual, so a derived model runs its
// own sequence here.
void IOApm4420e::Reinitialize() {
    SetApmFlags(name(), networkName(), "N", "Y");
    Initialize();
    ReloadTimeSchedules();
    ReloadCards();
}

void IOApm4420e::ProcessEvent(int panelAddress, const std::string &line, timedate::Seconds time) {
    if (TakesLineFrom(panelAddress))
        ReadEvent4420e(panelAddress, line, time);
}

// The first character picks the reader. An empty line is given '\0', which matches no case, and so
// goes to the 4420 grammar too.
void IOApm4420e::ReadEvent4420e(int panelAddress, const std::string &line, timedate::Seconds time) {
    switch (line.empty() ? '\0' : line[0]) {
    case 'D': readDoorContact(panelAddress, line, time); break;
    case 'E': readEgress(panelAddress, line, time); break;
    default: ReadEvent4420(panelAddress, line, time); break;
    }
}

// The input is worked out from the sending address, not from the text, and must fall in 101-199.
// The words are looked for anywhere in the line and the first match wins: "CLOSED" sets 1, "OPEN"
// 2 and "AJAR" 19. A line with none of them is reported as a bad message.
void IOApm4420e::readDoorContact(int panelAddress, const std::string &line, timedate::Seconds time) {
    const int input = InputAddress(DoorIndex(panelAddress) - 19);
    if (input < 101 || input > 199)
        ReportLine(kBadMessage, line, time);
    else if (holds(line, "CLOSED"))
        SetPointState(input, 1, line, time);
    else if (holds(line, "OPEN"))
        SetPointState(input, 2, line, time);
    else if (holds(line, "AJAR"))
        SetPointState(input, kStateDoorAjar, line, time);
    else
        ReportLine(kBadMessage, line, time);
}

// An address that is neither door is reported as a bad message, but a valid door with no point
// loaded is passed over without a report.
void IOApm4420e::readEgress(int panelAddress, const std::string &line, timedate::Seconds time) {
    const int door = DoorIndex(panelAddress);
    if (door != kFirstDoor && door != kSecondDoor) {
        ReportLine(kBadMessage, line, time);
        return;
    }
    if (IOPoint *point = PointAt(door))
        point->SetState(door, kStateEgress, time);
}

} // namespace orvessa
