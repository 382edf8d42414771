#pragma once
// Priorities of log lines on standard error. When standard error is the systemd journal (a
// service's), a line that starts with "<n>" is filed at priority n, so `journalctl -p err`
// finds the errors; on a terminal or in a file the lines stay as they are. Lines without a
// prefix get the unit's default priority (info).
namespace orvessa::journal {

enum class Priority { error = 3, warning = 4, notice = 5, info = 6 };

// "<n>" while standard error is the journal ($JOURNAL_STREAM names its device and inode),
// else "". Asked per line: a program may redirect its standard error at any time.
const char *prefix(Priority priority);

} // namespace orvessa::journal
