/*
 * Compares the device and inode named in $JOURNAL_STREAM with those of descriptor 2, and hands out
 * a level prefix when both match and an empty string otherwise.
 */
#include "platform/journal/journal.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace orvessa::journal {

namespace {

bool StandardErrorIsTheJournal() {
    const char *stream = std::getenv("JOURNAL_STREAM");
    if (!stream || !*stream)
        return false;
    unsigned long long device = 0, inode = 0;
    char end = 0;
    // The %c catches text left over after the inode: "8:1234" converts two values and goes on,
    // "8:1234x" converts three and is refused.
    if (std::sscanf(stream, "%llu:%llu%c", &device, &inode, &end) != 2)
        return false;
    struct stat status {};
    return fstat(2, &status) == 0 && static_cast<unsigned long long>(status.st_dev) == device &&
           static_cast<unsigned long long>(status.st_ino) == inode;
}

} // namespace

const char *prefix(Priority priority) {
    if (!StandardErrorIsTheJournal())
        return "";
    switch (priority) {
    case Priority::error: return "<3>";
    case Priority::warning: return "<4>";
    case Priority::notice: return "<5>";
    case Priority::info: return "<6>";
    }
    return "";
}

} // namespace orvessa::journal
