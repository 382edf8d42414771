// A custom Wiegand card format from the operator's text to the panel: the text is proved sound
// by the card-format checker (as the APM editor does before it stores it) and written into the
// APM's "apm4420k" row through the table layer; the real I/O server (zemtra as a process)
// initializes that 4420k at address 7 on the panel simulator (a process too), which takes the
// format's two parts as two "w" lines, each exactly as typed.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "hardware/card_formats/wiegand_format.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/e2e_site.h"
#include "tests/e2e/plant_rows.h"
#include "tests/support/temp_site.h"

#include <memory>
#include <string>

namespace orvessa::test {
namespace {

constexpr int kInitializedMs = 60000;
const char *const kFormat = "A,1,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25";

class CustomWiegandToThePanel : public E2eSiteTest {
protected:
    CustomWiegandToThePanel() {
        openSite();
        e2e::addPlantRows({.siteCode = "12", .apmType = "4420k", .address = "7", .initialized = "N"});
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
    EXPECT_TRUE(waitFor([&] { return e2e::apmInitialized() == "Y"; }, kInitializedMs)) << server.log();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
