// glimra32, the acquisition plug-in: the plug-in code of board/ as the current build.
#include "board/acq_state.h"

[[gnu::constructor]] static void attachAsCurrentBuild() {
    orvessa::acq::attachLibrary(orvessa::acq::Build::Current);
}
