#pragma once
// The monitoring client's resources: its string table and its pictures (the tool-bar
// buttons 801-821 and the frame's icon "ZandrelIcon"). Registered once, before any window.
namespace orvessa {

void RegisterOskelnResources();

} // namespace orvessa
