// An Event Control Language module in the real I/O server: the commands "module" and
// "killmodule" reach zemtra through its mailslot, the module starts and marks its row, writes
// its card text and the operator to an output port whose far end is the panel simulator on a
// pseudo-terminal, is re-entered by a second "module", and ends by "killmodule".
#include "common/pxtables/pxtables.h"
#include "platform/ipc/mailslot.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orvessa::test {
namespace {

class ModuleInTheServer : public E2eSiteTest {
protected:
    ModuleInTheServer() {
        openSite();
        pxComportRecord port;
        port.SetText("Id", "COM3");
        port.SetText("Type", "Output");
        port.SetText("UseDefaults", "Y");
        EXPECT_TRUE(pxComport().Insert(port));
        pxScriptRecord row;
        row.SetText("Name", "Greeter");
        row.SetText("File", "greeter.ecl");
        row.SetText("Resident", "N");
        EXPECT_TRUE(pxScript().Insert(row));
        const auto modules = site.root() / "c" / "cordex32" / "modules"; // the default module folder
        std::filesystem::create_directories(modules);
        std::ofstream(modules / "greeter.ecl", std::ios::binary)
            << ":startup\r\nresident\r\noutputargs 03 1\r\noutputargs 03 11\r\n:reentry\r\noutputargs 03 1\r\n";
    }
    static std::string resident() {
        pxScriptRecord row;
        row.SetText("Name", "Greeter");
        return pxScript().Find(row) ? row.Text("Resident") : "<missing>";
    }
    static bool send(const std::string &text) {
        return ipc::writeMailslot(R"(\\.\mailslot\messages)",
                                  QByteArray(text.c_str(), static_cast<qsizetype>(text.size() + 1)));
    }
};

TEST_F(ModuleInTheServer, TheModuleCommandStartsReentersAndKillsAModuleInZemtra) {
    Program output(PANELSIM_PROGRAM, {"--pty", "--trace"});
    const std::string line = output.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << output.log();
    site.writeIni(baseIni_ + "[Ports]\nCOM3=" + line.substr(4) + "\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});
    ASSERT_TRUE(waitFor([&] { return server.log().find("IOServer: running") != std::string::npos; }, kStartMs))
        << server.log();

    ASSERT_TRUE(send("[module(ADMIN`1`0`0`0`Greeter`1234)]"));
    EXPECT_TRUE(waitFor([&] { return output.log().find("ADMIN") != std::string::npos; }, kStartMs))
        << output.log() << server.log();
    EXPECT_NE(output.log().find("1234"), std::string::npos) << output.log();
    EXPECT_EQ(resident(), "Y");

    ASSERT_TRUE(send("[module(OPER2`1`0`0`0`Greeter`5678)]"));
    EXPECT_TRUE(waitFor([&] { return output.log().find("5678") != std::string::npos; }, kStartMs))
        << output.log() << server.log();

    ASSERT_TRUE(send("[killmodule(ADMIN`1`0`0`0`Greeter`)]"));
    EXPECT_TRUE(waitFor([&] { return resident() == "N"; }, kStartMs)) << server.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
