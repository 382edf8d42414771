/*
 * Holds the station's texts and the one entry that registers its resources. The call passes the
 * string table on first, then the station's painters, then the kit's, all inside one
 * std::call_once. Texts are keyed by number, and the same number may mean something else in
 * another program: pellor has its own 600 and 601.
 */
#include "programs/oskeln/resources/oskeln_resources.h"

#include "custlib/kit_artwork.h"
#include "platform/resources/resources.h"

#include <mutex>

namespace orvessa {

// Defined in oskeln_artwork.cpp and declared by hand here, as the public header offers only
// RegisterOskelnResources; name and parameters must match or the link fails.
void RegisterOskelnArtwork();

namespace {

// Numbers without a text are left out, so the sequence has gaps. For the state words, code 4 leads
// to 404, "alarm", while code 12 would lead to 412, which has no entry.
const res::StringEntry OskelnStrings[] = {
    {330, "Priority: "},
    {331, "I.D. Number: "},
    {332, "Site Code: "},
    {333, "Keypad: "},
    {335, "Card Info: "},
    {336, "User ID: "},
    {337, "Reason: "},
    {338, "Loop data: "},
    {339, "Input Point: "},
    {390, "None"},
    {391, "Urgent"},
    {392, "High"},
    {393, "Medium"},
    {394, "Low"},
    // State words: 400 + the state code.
    {401, "closed"},
    {402, "open"},
    {403, "secure mode"},
    {404, "alarm"},
    {405, "access mode"},
    {406, "granted access"},
    {407, "pulsed"},
    {408, "armed"},
    {409, "disarmed"},
    {410, "latched on"},
    {411, "latched off"},
    {416, "locked"},
    {417, "unlocked"},
    {418, "egress granted"},
    {419, "door ajar"},
    {420, "connected"},
    {421, "disconnected"},
    // The archiving dialog.
    {600, "This operation will archive the current database and the on-line event history. Proceed?"},
    {601, "Archive Files(*.ZIP)|*.zip|"},
    {602, "You must enter a valid archive path."},
    {656, "loop failed"},
    {657, "loop returned to normal"},
    {658, "apm failed"},
    {659, "apm returned to normal"},
    {660, "unrecoginized APM"},
    {661, "battery low"},
    {662, "battery normal"},
    {663, "AC power fail"},
    {664, "AC power normal"},
    {665, "restarted"},
    {667, "bad message"},
    {669, "general error"},
    {670, "connect failure"},
    {671, "disconnect fail"},
    {672, "COM port DCB fail"},
    {673, "COM port failure"},
    {674, "COM port write failure"},
    {675, "COM port read failure"},
    {676, "COM port setup failure"},
    {677, "unexpected message"},
    {678, "message overflow"},
    {679, "invalid command"},
    {680, "command lost"},
    {681, "APM rejected command"},
    {682, "command retry failure"},
    {683, "checksum memory error (0)"},
    {684, "database memory error (1)"},
    {685, "database memory error (2)"},
    {686, "timezone memory error (3)"},
    {704, "Logon"},
    {705, "Logoff"},
    {2448, "valid access"},
    {2449, "under DURESS"},
    {2450, "mask error"},
    {2451, "parity error"},
    {2452, "site code violation"},
    {2453, "incorrect PIN"},
    {2454, "time schedule violation"},
    {2455, "pass-back violation"},
    {2456, "card number invalid"},
    {2457, "lock violation"},
    {3004, "No event to comment"},
    {3005, "No event to display graphic for"},
    {3006, "No event to display instructions for"},
    {3007, "Internal error in static control update"},
    {3008, "Unable to find exception "},
    {3009, "Unable to find instruction "},
    {3010, "Unable to find graphic "},
    {3012, "Unable to find file "},
    {3013, "Unable to load file "},
    {3014, "Too large or zero length "},
    {3015, "Attempt to re-sort non-existent event!"},
    {3017, "Not enough memory"},
};

} // namespace

void RegisterOskelnResources() {
    static std::once_flag once;
    // A later call returns without doing anything, and one made meanwhile from another thread
    // waits. If a step throws, the flag stays unset and the next call starts again from the
    // strings.
    std::call_once(once, [] {
        res::registerStrings(OskelnStrings);
        RegisterOskelnArtwork();
        RegisterKitArtwork();
    });
}

} // namespace orvessa
