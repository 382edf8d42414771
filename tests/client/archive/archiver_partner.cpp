// archiver_partner HISTORY ARCHIVES [STEP [N [stop]]]: one archiving pass of the daily history
// (the files kept), holding the lock "Archiving" as the archiving run does. With STEP the
// program kills itself (SIGKILL) at the Nth time the archiver reaches that step (default the
// first); with "stop" it stops there instead (SIGSTOP), for the test to look and then kill it.
#include "client/archive/tarchive.h"
#include "common/names.h"
#include "common/pxmanager.h"
#include "platform/ipc/instance_lock.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace orvessa;

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    const std::string history = argv[1], archives = argv[2];
    const std::string stopAt = argc > 3 ? argv[3] : "";
    const int occurrence = argc > 4 ? std::atoi(argv[4]) : 1;
    const int signal = argc > 5 && std::string(argv[5]) == "stop" ? SIGSTOP : SIGKILL;
    int reached = 0;
    const auto hook = [&](const char *step) {
        if (step == stopAt && ++reached == occurrence)
            std::raise(signal);
    };
    client::TArchive::StepHook = hook;
    client::File::StepHook = hook;

    ipc::InstanceLock lock;
    if (lock.acquire(ProgramTable[PT_SemArchiving]) != ipc::InstanceLock::Result::Acquired)
        return 3;
    pxManager manager("Commander");
    client::TArchive archiver;
    archiver.ListHistoryFiles(history);
    int failures = 0;
    if (archiver.First()) {
        archiver.SetComment("N", true);
        do {
            if (!archiver.ArchiveHistoryDay(history, archives)) {
                std::fprintf(stderr, "%s\n", archiver.ErrorText().c_str());
                ++failures;
            }
        } while (archiver.Next());
    }
    return failures ? 1 : 0;
}
