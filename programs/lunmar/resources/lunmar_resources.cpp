/*
 * Registers the program's own pictures, the kit's artwork and the card resources in that order,
 * once however often it is called.
 */
#include "programs/lunmar/resources/lunmar_resources.h"

#include "card/shell/card_resources.h"
#include "custlib/kit_artwork.h"

#include <mutex>

namespace orvessa {

void RegisterLunmarArtwork();

void RegisterLunmarResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterLunmarArtwork();
        RegisterKitArtwork();
        RegisterCardResources();
    });
}

} // namespace orvessa
