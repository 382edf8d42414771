#pragma once
// The restore program's resources: its strings (600 the Browse filter, 601 the destination
// message) and its icons ("Restore", the program's; "ARCHIVEICON", the progress window's).
// Registered once, before any window.
namespace orvessa {

void RegisterPellorResources();

} // namespace orvessa
