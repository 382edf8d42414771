/*
 * Turns an elevator's table rows into the lines its panel needs, and answers the server's commands
 * and timer ticks for it. The constructor reads the settings and makes one floor group object per
 * "Floor" row; the reload, command and tick paths then walk that same list. Initialize and
 * Modified check the APM's row, let the 4420k do its part and finish in one shared download
 * sequence. Building the option list also stores the row it read, so a later call can still answer
 * while the row is missing.
 */
#include "ioserver/points/elevator.h"

#include "ioserver/points/card_rights.h"

#include "common/objectpath.h"
#include "ioserver/points/floor_group.h"
#include "ioserver/points/floor.h"
#include "ioserver/app/io_server_services.h"
#include "ioserver/panels/panel_line.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"
#include "ioserver/publishing/notices.h"
#include "platform/ini/ini.h"

#include <cctype>

namespace orvessa {

namespace {

constexpr const char *kSection = "IOServer";
constexpr const char *kInitializing = "Initializing APM";
constexpr int kCmdAddIntervals = 63;
constexpr long kDefaultForgiveness = 24;
constexpr long kDuplicateTimeoutUnit = 5;
constexpr int kMaxFloors = 64;

// A row field's test: its first character, upper-cased.
bool yes(const char *field) { return std::toupper(static_cast<unsigned char>(field[0])) == 'Y'; }
// Not the opposite of yes: an empty field starts with its terminating zero and is neither, so an
// unset "Exit Keypad" adds no option 4.
bool no(const char *field) { return std::toupper(static_cast<unsigned char>(field[0])) == 'N'; }

} // namespace

IOElevator::IOElevator(IONetwork &network, const std::string &name, bool flag)
    : IOApm4420k(network, name, flag), apmName_(name) {
    // Seeds the kept row, so AppendOptions has floors and timed anti-passback to fall back on even
    // if the row is gone at its first call.
    rowEverFound_ = FindApm4420kRow(name, networkName(), foundRow_);
    setModel(APM_ELEVATOR);
    hashes_ = readFloorGroupHashes();
    makeFloorGroups();
    // Seconds in the settings, milliseconds in the timer: 60 becomes 60000. A negative setting
    // counts as 0.
    floorCheckMs_ = static_cast<std::uint32_t>(
                        std::max(0, ini::profileInt(kSection, "Floor Check", kDefaultFloorCheckSeconds))) *
                    1000;
    reloadCards_ = ini::profileInt(kSection, "ReloadCards", 1) != 0;
    reloadAll_ = ini::profileInt(kSection, "Elevator Reload All", 0) != 0;
    pxAPMRecord row;
    // CardEvent tests this stored value and not the row, so a later change of "Enabled" does not
    // start or stop the publishing of card events on this object.
    enabledWhenMade_ = FindApmRow(name, networkName(), row) && yes(row.Text("Enabled"));
    floorCheck_.Start(floorCheckMs_);
}

// Defined here, where floor_group.h is included: the header has FloorGroup as a bare declaration,
// and destroying the unique_ptr list needs the full type.
IOElevator::~IOElevator() = default;

char IOElevator::ScheduleLetter(int id) {
    if (id < 0 || id >= kScheduleIds)
        return 0;
    // 'G' is 71, so 26 gives 97, which is 'a', and 31 gives 'f'.
    return static_cast<char>(id < 26 ? 'A' + id : id + 'G');
}

int IOElevator::ScheduleId(char letter) {
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    const int id = letter - 'G';
    // The test against 'a' is needed because the characters between 'Z' and 'a' also come out
    // below 32: '[' is 91 - 71 = 20. 'f' gives 31 and passes, 'g' gives 32 and is refused.
    return letter >= 'a' && id < kScheduleIds ? id : -1;
}

// Does nothing unless the row is enabled and "Initialized" is exactly "N". Modified asks for "Y"
// in the same field, so one state of the row can start one of the two downloads but not both.
void IOElevator::Initialize() {
    pxAPMRecord row;
    if (!FindApmRow(name(), networkName(), row) || !yes(row.Text("Enabled")) ||
        std::string(row.Text("Initialized")) != "N")
        return;
    ServerServices().SetProgressText(kInitializing);
    IOApm4420k::Initialize();
    if (enabled())
        sendElevatorDownloads(true);
    ServerServices().SetProgressText({});
}

void IOElevator::Modified() {
    pxAPMRecord row;
    if (!FindApmRow(name(), networkName(), row) || !yes(row.Text("Enabled")) ||
        std::string(row.Text("Modified")) != "Y" || std::string(row.Text("Initialized")) != "Y")
        return;
    IOApm4420k::Modified();
    if (enabled())
        sendElevatorDownloads(false);
    ServerServices().SetProgressText({});
}

void IOElevator::sendElevatorDownloads(bool initializing) {
    SendSiteCodes();
    SendHolidays(initializing, false);
    LoadPointSchedules(initializing);
    LoadIntervalsAndGroups(initializing);
    SendPanelOptions();
    SendNetworkPassword();
    SendKeypadIndex();
    SendPFlag();
    SendDoorLocked("Y", 0);
}

void IOElevator::AppendOptions(std::string &options) {
    pxAPM4420pRecord ignored;
    if (!FindModelRow(ignored)) {
        // What the row gave when last found still holds for the timed anti-passback and floors.
        if (antiPassback())
            options += ",3";
        options += ",9,B,C:F";
        if (rowEverFound_ && FieldNumber(foundRow_.Text("Timed Antipassback")) > 0)
            options += ",F";
        if (rowEverFound_ && *foundRow_.Text("Floors"))
            options += std::string(",G:") + foundRow_.Text("Floors");
        return;
    }
    const pxAPM4420kRecord &row = lastReadRow();
    foundRow_ = row;
    rowEverFound_ = true;
    if (yes(row.Text("Egress")))
        options += yes(row.Text("Open Door On Egress")) ? ",1:N" : ",1:F";
    if (ApmHasDeniedDoor(name(), networkName()))
        options += ",2";
    pxAPMRecord apm;
    const bool passback = FindApmRow(name(), networkName(), apm) && yes(apm.Text("Anti Passback"));
    // Stored as well as used, since the branch for a missing row asks antiPassback() instead of
    // the "apm" table.
    setAntiPassback(passback);
    if (passback) {
        options += ",3";
        const std::string forgiveness = row.Text("Passback Forgiveness");
        if (!forgiveness.empty() && FieldNumber(forgiveness.c_str()) != kDefaultForgiveness)
            options += ":" + forgiveness;
    }
    if (no(row.Text("Exit Keypad")))
        options += ",4";
    if (const long timeout = FieldNumber(row.Text("Duplicate Timeout")))
        options += ",8:" + std::to_string(timeout / kDuplicateTimeoutUnit);
    options += ",9";
    if (yes(row.Text("Egress Message")))
        options += ",A";
    options += ",B";
    options += yes(row.Text("Has Battery")) ? ",C:N" : ",C:F";
    if (yes(row.Text("Output Messages")))
        options += ",D";
    if (yes(row.Text("Limited Use Enabled")))
        options += ",E";
    if (FieldNumber(row.Text("Timed Antipassback")) > 0)
        options += ",F";
    if (const long floors = FieldNumber(row.Text("Floors")); floors >= 1 && floors <= kMaxFloors)
        options += std::string(",G:") + row.Text("Floors");
    if (yes(row.Text("Sentinel Message")))
        options += ",H";
}

void IOElevator::SendCardFormat() {
    pxAPM4420pRecord ignored;
    // Needed for its side effect: the format is taken from the row this lookup leaves in
    // lastReadRow(), and without a row nothing is queued.
    if (FindModelRow(ignored))
        QueueCardFormat(lastReadRow().Text("Card Format"));
}

void IOElevator::HandleCommand(const std::string &target, const NMessage &message) {
    const bool cardCommand = message.code == PCMD_READDCARD || message.code == PCMD_ADDCARDGROUP ||
                             message.code == PCMD_READDCARDGROUP;
    char point[kAtFieldSize] = {};
    // These commands are the elevator's when the target names no point; with a point in it they go
    // on to the 4420k like the rest.
    if ((message.code == kCmdAddIntervals || cardCommand) && !ParseAtField3(point, target.c_str())) {
        char apm[kAtFieldSize] = {};
        // A target that names another APM is dropped here, not passed to the base; one with no APM
        // field is taken as meant for this elevator.
        if (ParseAtField2(apm, target.c_str()) && name() != apm)
            return;
        if (!cardCommand) {
            LoadAccessIntervals();
            return;
        }
        for (const auto &group : floorGroups_) {
            group->LoadSchedules();
            group->Reload();
        }
        return;
    }
    IOApm4420k::HandleCommand(target, message);
}

void IOElevator::ReloadTimeSchedules() {
    LoadAccessIntervals();
    LoadPointSchedules(false);
}

void IOElevator::ReloadHolidays() { SendHolidays(false, false); }

void IOElevator::ReloadCards() {
    for (const auto &group : floorGroups_) {
        const std::string &hash = group->hash();
        // The flags are reset before Reload so that the group finds the cards to load again. A
        // group without a hash number skips the marking, and one whose marking fails is logged;
        // both still reload.
        if (!hash.empty() && !ResetDoorCardFlags(static_cast<int>(FieldNumber(hash.c_str()))))
            ServerNotices::Log(apmName_ + ": the cards of floor group " + hash + " cannot be marked to load again");
        group->Reload();
    }
}

void IOElevator::LoadAccessIntervals() {
    LoadPointSchedules(false);
    LoadIntervalsAndGroups(false);
}

std::unique_ptr<IOPoint> IOElevator::MakePoint(PointType type, const std::string &name, int address, bool flag) {
    if (type == PointType::Output)
        return std::make_unique<IOFloor>(*this, name, address, flag);
    return IOApm4420k::MakePoint(type, name, address, flag);
}

void IOElevator::TickPoints() {
    {
        // One look at the card-group tables for every group's step, not one a group.
        const CardGroupPass pass;
        for (const auto &group : floorGroups_)
            group->Service();
    }
    if (floorCheck_.Expired(true))
        QueryFloorStates();
}

bool IOElevator::AnyFloorGroupLoading() const {
    for (const auto &group : floorGroups_)
        if (group->loading())
            return true;
    return false;
}

void IOElevator::SendFloorCard(int panelAddress, const std::string &card, const std::string &flag,
                               const std::string &letters) {
    pxCardRecord row;
    if (!letters.empty() && FindCardRow(card, row))
        SendFloorCardOf(panelAddress, card, row, flag, letters);
}

void IOElevator::SendFloorCardOf(int panelAddress, const std::string &card, const pxCardRecord &row,
                                 const std::string &flag, const std::string &letters) {
    if (letters.empty())
        return;
    const std::string start = row.Text("Start Date"), end = row.Text("End Date");
    // Both dates are needed for the L part; with one missing, neither is sent. Card 1234 with flag
    // F and letters AC at address 3 gives "U 03-1234:F;O;AC", and with dates the L part stands
    // between the flag and the O.
    QueueCommand(!start.empty() && !end.empty()
                     ? PanelLine("U %02d-%s:%s;L:%s-%s;O;%s", panelAddress, card.c_str(), flag.c_str(), start.c_str(),
                                 end.c_str(), letters.c_str())
                     : PanelLine("U %02d-%s:%s;O;%s", panelAddress, card.c_str(), flag.c_str(), letters.c_str()));
}

void IOElevator::QueryFloorStates() {
    // Starts below the first floor point 305, so outputs 301-304 are asked too; addresses without
    // a point are skipped.
    for (int address = 301; address <= kLastFloorPoint; ++address)
        if (IOPoint *floor = PointAt(address))
            floor->RequestState();
}

void IOElevator::makeFloorGroups() {
    pxAPMRecord row;
    const int panelAddress = FindApmRow(name(), networkName(), row) ? static_cast<int>(FieldNumber(row.Text("Address")))
                                                                    : address();
    // Runs once, from the constructor. LoadIntervalsAndGroups reads the rows anew, so it can meet
    // a group that has no object here.
    for (const pxPointGroupTypeRecord &group : floorGroupRows())
        floorGroups_.push_back(
            std::make_unique<FloorGroup>(*this, group.Text("Name"), group.Text("Hash Number"), panelAddress));
}

std::vector<pxPointGroupTypeRecord> IOElevator::floorGroupRows() const {
    return RowsWhere<pxPointGroupType, pxPointGroupTypeRecord>(
        {{pxPointGroupTypeRecord::Index("APM"), name()},
         {pxPointGroupTypeRecord::Index("Network"), networkName()},
         {pxPointGroupTypeRecord::Index("Type"), "Floor"}});
}

std::vector<std::string> IOElevator::readFloorGroupHashes() const {
    std::vector<std::string> hashes;
    for (const pxPointGroupTypeRecord &row : floorGroupRows())
        hashes.emplace_back(row.Text("Hash Number"));
    return hashes;
}

} // namespace orvessa
