// Table files left half-made: a creation builds its file under a private name
// ("<table>.new-<pid>-<n>", with SQLite's "-journal" beside it) and links it into place; a
// program killed meanwhile leaves those behind. The next program to create or open a table
// in that folder removes the ones whose program no longer runs.
#include "platform/dbengine/internal.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

namespace orvessa::dbengine::detail {

namespace {

bool allDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The creating program's process number of a name made by createTable, or 0.
long creatorOf(std::string_view name) {
    if (name.ends_with("-journal"))
        name.remove_suffix(8);
    const auto mark = name.rfind(".new-");
    if (mark == std::string_view::npos || mark == 0)
        return 0;
    const std::string_view rest = name.substr(mark + 5);
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || !allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1)) ||
        dash > 9)
        return 0;
    return std::stol(std::string(rest.substr(0, dash)));
}

bool stillRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

} // namespace

void removeAbandonedCreations(const std::string &folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long pid = creatorOf(name);
        if (pid > 0 && !stillRuns(pid) && it->is_regular_file(ec)) {
            std::error_code gone;
            std::filesystem::remove(it->path(), gone);
        }
    }
}

void removeAbandonedCreationsOnce(const std::string &folder) {
    static std::mutex guard;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(guard);
        if (!swept.insert(folder).second)
            return;
    }
    removeAbandonedCreations(folder);
}

} // namespace orvessa::dbengine::detail
