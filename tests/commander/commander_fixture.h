#pragma once
// The commander station in this process, built as bravoc builds it, on the monitoring
// client's station fixture; the I/O server is not started unless a test asks.
#include "commander/commander_app.h"
#include "commander/commander_window.h"
#include "common/dde/dde_stations.h"
#include "programs/bravoc/resources/bravoc_resources.h"
#include "tests/client/shell/station_fixture.h"

namespace orvessa::test {

class CommanderTest : public StationTest {
protected:
    void SetUp() override {
        UseStationBuild(StationBuild::Commander);
        site.writeIni("NoLoadIOServer=0\n");
        StationTest::SetUp();
    }
    void TearDown() override {
        StationTest::TearDown();
        UseStationBuild(StationBuild::MonitoringClient);
    }
    commander::ZandrelWindow &commander() { return static_cast<commander::ZandrelWindow &>(window()); }
    commander::ZandrelWindow &commanderLoggedOn() {
        return static_cast<commander::ZandrelWindow &>(startLoggedOn("ADMIN", "pw"));
    }

    void registerResources() override { RegisterBravocResources(); }
    std::unique_ptr<ZandrelApp> makeApp(int &argc, char **argv) override {
        return std::make_unique<commander::ZandrelApp>(argc, argv);
    }
};

} // namespace orvessa::test
