/*
 * Callers must test Current for nullptr; the empty bodies are defaults a monitor can override.
 */
#include "ioserver/ecl_monitor.h"

namespace orvessa {

ScriptMonitoring *ScriptMonitoring::Current() { return nullptr; }

void ScriptMonitoring::TraceLine(Script &, const std::string *) {}

void ScriptMonitoring::RefreshModules() {}

} // namespace orvessa
