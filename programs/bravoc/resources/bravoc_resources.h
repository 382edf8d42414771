#pragma once
// The commander station's resources: the monitoring client's strings and pictures, which the
// two stations share, and the Archiving button (809). Registered once, before any window.
namespace orvessa {

void RegisterBravocResources();

} // namespace orvessa
