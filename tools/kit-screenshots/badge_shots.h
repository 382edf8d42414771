#pragma once
// Screenshots of the badge designer stand-in on a small private site: its main window with a
// record's badge, and a capture window.
#include <QDir>

namespace orvessa::shots {

// Saves badge-capture.png and badge-designer.png; false when one could not be saved.
bool SaveBadgeDesigner(const QDir &dir, bool (*save)(QWidget *, const QDir &, const char *));

} // namespace orvessa::shots
