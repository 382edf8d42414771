#pragma once
// Screenshots of the preferences dialog, one per page, on a small private site.
#include <QDir>

namespace orvessa::shots {

// Saves prefs-<page>.png for each page; false when one could not be saved.
bool SavePreferencesPages(const QDir &dir, bool (*save)(QWidget *, const QDir &, const char *));

} // namespace orvessa::shots
