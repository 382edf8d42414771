/*
 * Remembers the running program by a pointer it does not own; null selects hardware setup.
 */
#include "dbshell/shell/shell_program.h"

namespace orvessa {

namespace {

const ShellProgram *running = nullptr;

} // namespace

const ShellProgram &RunningShellProgram() { return running ? *running : HardwareSetupProgram(); }

void SetRunningShellProgram(const ShellProgram *program) { running = program; }

} // namespace orvessa
