#pragma once
// The report manager's resources: its string table (the logon and printer messages 325-339,
// the class library's "Failed to create empty document.") and its pictures (the tool bar's
// images, the bitmap OK and Cancel buttons, the program's and the report windows' icons).
// Registered once, before any window.
namespace orvessa {

void RegisterKindrelResources();

} // namespace orvessa
