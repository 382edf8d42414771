/*
 * Holds the report manager's message strings and the single entry point that registers them with
 * the pictures and state words.
 */
#include "platform/resources/resources.h"
#include "programs/kindrel/resources/kindrel_resources.h"

#include <mutex>

namespace orvessa {

// The header does not declare these two, so their signatures must be kept equal to the definitions
// by hand; a mismatch shows up only when linking.
void RegisterKindrelArtwork();
void RegisterKindrelStateWords();

namespace {

const res::StringEntry KindrelStrings[] = {
    {325, "A valid Operator Account must be provided to Logon."},
    {326, "To run Report Manager, the Operator must have the View Reports privilege."},
    {327, "The Operator Table has no operator records."},
    {328, "The Operator Table does not exist."},
    {329, "Not enough memory"},
    {330, "Failure to load device driver"},
    {331, "Failed to load required resources"},
    {332, "No Default printer.  Use control panel to install and select a default printer."},
    {333, "No printer drivers found"},
    {334, "No printers are currently installed.  Use control panel to install a printer."},
    {335, "Printer driver initialization failed"},
    {336, "Initialization failure"},
    {337, "Failed to parse win.ini"},
    {338, "Print Setup error"},
    {339, "win.ini does not contain entry for requested printer."},
    {61700, "Failed to create empty document."},
};

} // namespace

void RegisterKindrelResources() {
    static std::once_flag once;
    // Should a registration throw, the flag stays unset and the next call runs the whole sequence
    // again, from the strings on.
    std::call_once(once, [] {
        res::registerStrings(KindrelStrings);
        RegisterKindrelArtwork();
        RegisterKindrelStateWords();
    });
}

} // namespace orvessa
