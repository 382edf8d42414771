// What stands in the way of a restore into the live database or history folder.
#include "utilities/pellor/restore_window.h"

#include "common/names.h"
#include "platform/archive/archive.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ipc/instance_lock.h"
#include "platform/paths/paths.h"

using namespace orvessa;

std::optional<std::string> LiveFolderInUse(const std::vector<std::string> &archives, const std::string &folder) {
    struct Program {
        int title, semaphore;
    };
    // The programs that keep the database and the daily history open, and the archiving run.
    static constexpr Program programs[] = {
        {PT_TitleIOServer, PT_SemIOServer}, {PT_TitleHardware, PT_SemHardware}, {PT_TitleCard, PT_SemCard},
        {PT_TitleClient, PT_SemClient},     {PT_TitleClient, PT_SemCommander},  {-1, PT_SemArchiving},
    };
    for (const Program &p : programs) {
        const std::string semaphore = ProgramTable[p.semaphore];
        if (semaphore.empty() || !ipc::isInstanceLockHeld(semaphore))
            continue;
        const std::string who = p.title < 0 ? std::string("The archiving") : ProgramTable[p.title];
        return who + " is running and keeps the tables of " + folder + " open.\nClose it before restoring there.";
    }
    for (const std::string &zip : archives) {
        std::vector<archive::Entry> entries;
        if (!archive::readDirectory(paths::hostPath(zip), entries).ok())
            continue; // the restore names it
        for (const archive::Entry &e : entries) {
            const std::string name = archive::plainMemberName(e.name);
            if (!name.empty() && dbengine::tableInUse(paths::joinPath(folder, name)))
                return "The table " + name + " of " + folder + " is in use by another program.\nClose it before restoring there.";
        }
    }
    return std::nullopt;
}
