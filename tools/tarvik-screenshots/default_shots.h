#pragma once
// Saves the default-settings dialogs' screenshots on a settings file without their sections:
// the direct and dial-up network defaults (tarvik-defaults-network-direct.png,
// tarvik-defaults-network-dialup.png), the door defaults on each page
// (tarvik-defaults-door*.png), the input and output point defaults on each page
// (tarvik-defaults-input*.png, tarvik-defaults-output*.png) and the response defaults
// (tarvik-defaults-response.png); false when one could not be saved.
class QDir;

namespace orvessa {

class DataWindow;

bool SaveDefaultShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
