#pragma once
// A run of changes whose changes stand or fall together, for a caller that undoes the run after
// any refused change (CancelChanges) anyway: on the SQL server a refused change then spoils the
// run (EndChanges keeps none of it), which spares every change its own savepoint. On a table
// file it is BeginChanges.
#include "common/pxclass.h"

bool BeginWholeChanges(_pxClass &table);
