// bravoc: the commander station, the operator station wired straight to the I/O server.
#include "commander/commander_app.h"
#include "common/dde/dde_stations.h"
#include "programs/bravoc/resources/bravoc_resources.h"

int main(int argc, char **argv) {
    UseStationBuild(StationBuild::Commander);
    orvessa::RegisterBravocResources();
    // The entry answers 0 when the station refused to start beside a running one, 1 after a
    // run: as an exit status, 1 and 0.
    return orvessa::commander::CommanderMain(argc, argv) == 0 ? 1 : 0;
}
