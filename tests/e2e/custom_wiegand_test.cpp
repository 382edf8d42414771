// A custom Wiegand card format from the operator's text to the panel: the text is proved sound
// by the card-format checker (as the APM editor does before it stores it) and written into the
// APM's "apm4420k" row through the table layer; the real I/O server (zemtra as a process)
// initializes that 4420k at address 7 on the panel simulator (a process too), which takes the
// format's two parts as two "w" lines, each exactly as typed.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "hardware/wiegand_format.h"
#include "tests/e2e/e2e_program.h"
#include "tests/support/temp_site.h"

#include <memory>
#include <string>

namespace orvessa::test {
namespace {

constexpr int kInitializedMs = 60000;
const char *const kFormat = "A,1,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25";

class CustomWiegandToThePanel : public ::testing::Test {
protected:
    CustomWiegandToThePanel() {
        baseIni_ = "[Commander]\nDataBaseDir=" + site.root().string() + "\n";
        site.writeIni(baseIni_);
        UsingSql = false;
        manager = std::make_unique<pxManager>("Hardware Setup");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
        addRows();
    }

    void addRows() {
        pxComportRecord port;
        port.SetText("Id", "COM1");
        port.SetText("Type", "Serial");
        port.SetText("UseDefaults", "Y");
        EXPECT_TRUE(pxComport().Insert(port));
        pxNetworkRecord network;
        network.SetText("Name", "Plant");
        network.SetText("Type", "Direct");
        network.SetText("Protocol", "4420");
        network.SetText("Time Area", "0");
        network.SetText("Baud Rate", "9600");
        network.SetText("Comm Port", "COM1");
        network.SetText("In Use", "N");
        network.SetText("Connect Schedule", "<Always>");
        network.SetText("Site Code", "12");
        EXPECT_TRUE(pxNetwork().Insert(network));
        pxAPMRecord apm;
        apm.SetText("Name", "Gate");
        apm.SetText("Network", "Plant");
        apm.SetText("Address", "7");
        apm.SetText("Type", "4420k");
        apm.SetText("Dual Door", "N");
        apm.SetText("Anti Passback", "N");
        apm.SetText("Enabled", "Y");
        apm.SetText("Reserved", "N");
        apm.SetText("Initialized", "N"); // the server initializes it as it starts the network
        apm.SetText("Modified", "N");
        EXPECT_TRUE(pxAPM().Insert(apm));
    }
    // What the APM editor stores once the checker took the text.
    void storeFormat(const char *text) {
        TWiegandFormat format;
        ASSERT_TRUE(format.Parse(text)) << format.ErrorMessage().Text();
        pxAPM4420kRecord row;
        row.SetText("Name", "Gate");
        row.SetText("Network", "Plant");
        row.SetText("Custom Wiegand", text);
        ASSERT_TRUE(pxAPM4420k().Insert(row));
    }
    std::string initialized() {
        pxAPMRecord row;
        row.SetText("Name", "Gate");
        row.SetText("Network", "Plant");
        return pxAPM().Find(row) ? row.Text("Initialized") : "<missing>";
    }

    TempSite site;
    std::string baseIni_;
    std::unique_ptr<pxManager> manager;
};

TEST_F(CustomWiegandToThePanel, TheServersInitializeGivesThePanelBothPartsAsTyped) {
    storeFormat(kFormat);
    Program panels(PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "7:4420k", "--trace"});
    const std::string line = panels.firstLine(); // "pty <device>"
    ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels.log();
    site.writeIni(baseIni_ + "[Ports]\nCOM1=" + line.substr(4) + "\n[IOServer]\nCOM1=Plant\n");
    Program server(ZEMTRA_PROGRAM, {"--headless"});

    // The panel echoes each line it took, with "+", in its answer.
    const std::string first = "w 07-A,1,8,9,16,255,0,255,0,F+";
    const std::string second = "w 07-A,1,12,E,0,13,12,O,25+";
    ASSERT_TRUE(waitFor([&] { return panels.log().find(second) != std::string::npos; }, kInitializedMs))
        << server.log() << panels.log();
    const std::size_t at = panels.log().find(first);
    ASSERT_NE(at, std::string::npos) << panels.log();
    EXPECT_LT(at, panels.log().find(second)) << "the first part goes first";
    EXPECT_EQ(panels.log().find("w 07-", panels.log().find(second) + 1), std::string::npos) << "two lines, no more";
    EXPECT_TRUE(waitFor([&] { return initialized() == "Y"; }, kInitializedMs)) << server.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
