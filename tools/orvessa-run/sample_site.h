#pragma once
// The sample installation the launcher puts on a site: one panel network "Demo" with a 4420
// "Lobby", its door "Front Door", two inputs and an output, and two cards that may use the
// door. Added through the table layer, each row only when it is missing, so a second run
// adds nothing.
#include <string>

namespace orvessa::run {

inline constexpr const char *kPortId = "SIM1";
inline constexpr const char *kNetwork = "Demo";
inline constexpr const char *kApm = "Lobby";
inline constexpr const char *kDoor = "Front Door";
inline constexpr const char *kDoorPath = "Demo@Lobby@Front Door";
inline constexpr int kDoorHash = 1;
inline constexpr const char *kCards[] = {"1234", "5678"};

// Where the sample network's panels are: the simulator on loopback TCP, a serial device, or a
// host's TCP port; the APM's address and model as the panel is set.
struct PanelPlace {
    enum class Kind { Simulator, Serial, Tcp } kind = Kind::Simulator;
    std::string device; // Serial
    std::string host = "127.0.0.1";
    int port = 0;       // Tcp and Simulator
    int address = 1;
    std::string model = "4420";
};

// Adds the missing rows; false, with the reason, when a row could not be written.
bool AddSampleInstallation(const PanelPlace &place, std::string &error);
// Points the port row (and the settings) at the panels' place.
bool PlacePort(const PanelPlace &place, std::string &error);
// How many of the door's card rows are not loaded ("I") yet; -1 when the table cannot be read.
int CardRowsPending();

} // namespace orvessa::run
