#pragma once
// Saves the catalogs' screenshots over the running program's main window: the graphics,
// instructions and Event Control Language lists (tarvik-graphics.png, tarvik-instructions.png,
// tarvik-modules.png), their editors (tarvik-graphic-edit.png, tarvik-instruction-edit.png,
// tarvik-module-edit.png) and the instruction editor held read-only while a network is in use
// (tarvik-instruction-locked.png); false when one could not be saved.
class QDir;

namespace orvessa {

class DataWindow;

bool SaveCatalogShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
