#include "programs/tarvik/resources/tarvik_resources.h"

#include "custlib/kit_artwork.h"
#include "dbshell/shell/config_resources.h"

#include <mutex>

namespace orvessa {

void RegisterTarvikArtwork();

void RegisterTarvikResources() {
    static std::once_flag once;
    // The program's pictures first: 850 is also the kit's splash, which this program does not show.
    std::call_once(once, [] {
        RegisterTarvikArtwork();
        RegisterKitArtwork();
        RegisterConfigResources();
    });
}

} // namespace orvessa
