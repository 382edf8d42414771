/*
 * Keeps the plug-in's one state object and picks its board name.
 */
#include "board/acq_state.h"

namespace orvessa::acq {

PluginState &state() {
    static PluginState plugin;
    return plugin;
}

const char *boardWord() { return state().older() ? "Sparvel VGA" : "Sparvel"; }

} // namespace orvessa::acq
