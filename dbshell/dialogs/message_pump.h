#pragma once
// Long work on the window thread (door-card updates, renaming an APM) keeps the windows
// painted and answering by dispatching what waits meanwhile.
namespace orvessa {

// Dispatches every waiting message. False at once when the program's quit is waiting: the
// quit is left for the message loop, which ends as asked; the caller stops its work.
bool PumpWaitingMessages();

} // namespace orvessa
