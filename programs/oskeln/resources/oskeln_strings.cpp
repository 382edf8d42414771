#include "programs/oskeln/resources/oskeln_resources.h"

#include "custlib/kit_artwork.h"
#include "platform/resources/resources.h"

#include <mutex>

namespace orvessa {

void RegisterOskelnArtwork();

namespace {

const res::StringEntry OskelnStrings[] = {
    {330, "Priority: "},
    {335, "Card Info: "},
    {391, "Urgent"},
    {392, "High"},
    {393, "Medium"},
    {394, "Low"},
    {3007, "Internal error in static control update"},
};

} // namespace

void RegisterOskelnResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        res::registerStrings(OskelnStrings);
        RegisterOskelnArtwork();
        RegisterKitArtwork();
    });
}

} // namespace orvessa
