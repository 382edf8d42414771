// glimraNT, the older acquisition plug-in: the plug-in code of board/ as the older build.
#include "board/acq_state.h"

[[gnu::constructor]] static void attachAsOlderBuild() { orvessa::acq::attachLibrary(orvessa::acq::Build::Older); }
