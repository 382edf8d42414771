#pragma once
// Whether the last failure on this thread (lastError()) came of another program keeping the
// table file busy past the busy time-out: the file is there and sound, only not free now.
namespace orvessa::dbengine {

bool lastFailureWasBusy();

} // namespace orvessa::dbengine
