#pragma once
// Saves the network dialogs' screenshots (tarvik-network-list.png, -type.png, -direct.png,
// -tcpip.png, -dialup.png, -rename.png) over the running program's main window, on the
// networks the dialog shots left; false when one could not be saved.
class QDir;

namespace orvessa {

class DataWindow;

bool SaveNetworkShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
