#pragma once
// A screenshot of the table utility's window after it rebuilt a damaged table.
#include <QDir>

namespace orvessa::shots {

// Saves vosker-rebuild.png; false when it could not be saved.
bool SaveTableUtilityAfterRebuild(const QDir &dir, bool (*save)(QWidget *, const QDir &, const char *));

} // namespace orvessa::shots
