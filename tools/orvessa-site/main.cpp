// The suite's main job on an embedded default. For now it reports the build's version.
#include "orvessa_version.h"

#include <cstdio>

int main() {
    std::printf("Orvessa access-control suite, version %s\n", ORVESSA_VERSION);
    return 0;
}
