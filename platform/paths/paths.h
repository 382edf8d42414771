#pragma once
// Host paths. The settings hold Windows-form paths ("C:\", "C:\Data\History"); on this host a
// drive path maps into the site folder, so "X:\a\b" is <site root>/x/a/b. POSIX paths are used
// as given.
#include <filesystem>
#include <string>

namespace orvessa::paths {

// $ORVESSA_SITE_ROOT, else ~/.local/share/orvessa/site.
std::filesystem::path siteRoot();

// Maps a path from the settings or the tables to a host path: "X:\a\b" and "X:/a/b" go to
// <site root>/x/a/b; backslashes become slashes; POSIX and relative paths stay as given.
std::string hostPath(const std::string &path);
// True for a drive path ("X:", "X:\a", "X:/a"): the only kind whose host path depends on the
// site root; any other path maps to the same host path every time.
bool isDrivePath(const std::string &path);

// Joins a folder and a name with exactly one separator, whichever separator the folder ends
// with ("\" or "/"); the separator added is the one the folder already uses ("\" for a
// Windows-form folder). An empty folder gives the name alone.
std::string joinPath(const std::string &folder, const std::string &name);

} // namespace orvessa::paths
