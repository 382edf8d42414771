// Holds the single-instance locks named on its command line until its standard input closes;
// prints "held" once it has them all (or "busy NAME" and exits 1).
#include "platform/ipc/instance_lock.h"

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv) {
    std::vector<std::unique_ptr<orvessa::ipc::InstanceLock>> locks;
    for (int i = 1; i < argc; ++i) {
        locks.push_back(std::make_unique<orvessa::ipc::InstanceLock>());
        if (locks.back()->acquire(argv[i]) != orvessa::ipc::InstanceLock::Result::Acquired) {
            std::printf("busy %s\n", argv[i]);
            return 1;
        }
    }
    std::printf("held\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
