#pragma once
class QDir;

namespace orvessa {

class DataFrame;

// Saves the Misc Field Names dialog on both pages and the Card Defaults dialog with the company
// logo, without badging and with it (on its Badge page), each opened by its menu command.
bool SaveDefaultsScreenshots(DataFrame &frame, const QDir &dir);

} // namespace orvessa
