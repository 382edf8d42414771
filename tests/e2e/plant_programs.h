#pragma once
// The two programs of a road scenario: the panel simulator on a pseudo-terminal, then the real
// I/O server (zemtra) once the settings put the simulator's device on COM1 and COM1 on the
// network, until the server has the network up.
#include "common/pxmanager.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_rows.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace orvessa::test::e2e {

class PlantPrograms {
public:
    // The simulator starts at once; `panelArguments` follow its "--pty".
    explicit PlantPrograms(const QStringList &panelArguments)
        : panels(PANELSIM_PROGRAM, QStringList{"--pty"} + panelArguments) {}

    // `writeIni` is given the "[Ports]" and "[IOServer]" lines to write; the network's row is read
    // as `program` opens the tables when given, else through the manager the test has open;
    // `serverPort` is the port's key under "[IOServer]" ("COM1:" as the editor keeps it). A
    // failure is fatal: call it inside ASSERT_NO_FATAL_FAILURE.
    void start(const std::function<void(const std::string &portLines)> &writeIni, const std::string &network,
               const char *program = nullptr, const std::string &serverPort = "COM1") {
        const std::string line = panels.firstLine(); // "pty <device>"
        ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
        writeIni("[Ports]\nCOM1=" + line.substr(4) + "\n[IOServer]\n" + serverPort + "=" + network + "\n");
        server_ = std::make_unique<Program>(ZEMTRA_PROGRAM, QStringList{"--headless"});
        const auto up = [&] {
            if (!program)
                return networkInUse(network) == "Y";
            pxManager manager(program);
            return networkInUse(network) == "Y";
        };
        ASSERT_TRUE(waitFor(up, kNetworkUpMs)) << server_->log();
    }
    Program &server() { return *server_; }

    Program panels;

private:
    std::unique_ptr<Program> server_; // stopped before the simulator
};

} // namespace orvessa::test::e2e
