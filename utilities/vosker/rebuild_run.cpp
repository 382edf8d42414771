/*
 * Gives a table rebuild its surroundings: a folder for files put aside, the list of tables in a
 * folder, and the name of a running program that stands in the way. A RebuildRun fixes its folder
 * name from the start time, makes that folder inside a table's folder when first asked, and
 * remembers it in made_ for later tables there. Its destructor removes the folders still empty.
 */
#include "utilities/vosker/rebuild_run.h"

#include "common/names.h"
#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/window_registry.h"
#include "platform/paths/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace orvessa::utilities {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The fixed names the table utility of old gave its work tables.
bool isWorkTable(const std::string &name) {
    static const char *const names[] = {"verify.db", "backup.db", "keyviol.db", "problem.db", "rebuild.db"};
    return std::find(std::begin(names), std::end(names), lower(name)) != std::end(names);
}

} // namespace

RebuildRun::RebuildRun(std::time_t started) {
    std::tm local{};
    localtime_r(&started, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    name_ = std::string(kRunFolderPrefix) + stamp;
}

RebuildRun::~RebuildRun() {
    for (const auto &[folder, run] : made_) {
        std::error_code ec;
        // A folder that holds anything stays, and so does one that cannot be read.
        if (fs::is_empty(run, ec) && !ec)
            fs::remove(run, ec);
    }
}

std::optional<std::string> RebuildRun::AsideFolderFor(const std::string &table) {
    const std::string folder = fs::path(paths::hostPath(table)).parent_path().string();
    if (auto it = made_.find(folder); it != made_.end())
        return it->second;
    // Two runs in one second take the next free name.
    std::error_code ec;
    fs::path run = fs::path(folder) / name_;
    // Counting starts at 2, so the names tried are the plain one, then "-2", then "-3".
    for (int n = 2; fs::exists(run, ec); ++n)
        run = fs::path(folder) / (name_ + "-" + std::to_string(n));
    if (const auto error = filemodes::makeFolders(run, ini::siteAccess())) {
        std::fprintf(stderr, "vosker: the folder %s cannot be made: %s\n", run.c_str(), error.message().c_str());
        return std::nullopt;
    }
    // Recorded only after success, so a failed folder is tried again at the next call.
    return made_[folder] = run.string();
}

std::vector<std::string> TableFilesOf(const std::string &folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error ends the loop without throwing: an unreadable folder gives an empty list, and a
    // failure midway gives the names found so far.
    for (fs::directory_iterator it(paths::hostPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // is_regular_file follows links, so the second test is needed to leave out a link to a
        // table.
        if (it->is_regular_file(kind) && !it->is_symlink(kind) && lower(it->path().extension().string()) == ".db" &&
            !isWorkTable(name))
            names.push_back(name);
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> ProgramBlockingRebuild() {
    struct Program {
        int title, semaphore, windowClass;
    };
    static constexpr Program programs[] = {
        {PT_TitleIOServer, PT_SemIOServer, PT_ClassIOServer},
        {PT_TitleHardware, PT_SemHardware, PT_ClassHardware},
        {PT_TitleCard, PT_SemCard, PT_ClassCard},
        {PT_TitleReports, PT_SemReports, PT_ClassReports},
    };
    for (const Program &p : programs) {
        const std::string semaphore = ProgramTable[p.semaphore];
        // Either sign is enough, a held lock or a window found. An empty lock name skips only the
        // lock test.
        if ((!semaphore.empty() && ipc::isInstanceLockHeld(semaphore)) || ipc::findWindow(ProgramTable[p.windowClass], ""))
            return std::string(ProgramTable[p.title]);
    }
    return std::nullopt;
}

} // namespace orvessa::utilities
