// Opening and closing both plug-ins: the display and board checks with their texts, the 8-bit
// mode, the settings read from ZOG.INI (and never written), and the libraries themselves: their
// exports, their identification, a state of their own and the one board they share.
#include "tests/programs/glimra/glimra_fixture.h"

#include <dlfcn.h>
#include <filesystem>

using namespace orvessa;
using orvessa::test::PluginTest;

namespace {

// One plug-in under test; the tests below run the same steps for each entry of kBuilds.
struct Build {
    const char *name;
    const char *plugin;
    const char *word; // the board's name in the texts
};
const Build kBuilds[] = {{"glimra32", test::kGlimra32, "Sparvel"}, {"glimraNT", test::kGlimraNT, "Sparvel VGA"}};

// Ends with a newline so that callers can append further sections directly. The height is the same
// in each case, since only the width and depth vary.
std::string display(int width, int depth) {
    return "[Display]\nWidth=" + std::to_string(width) + "\nHeight=768\nDepth=" + std::to_string(depth) + "\n";
}

} // namespace

TEST_F(PluginTest, OpenCloseOpenSucceedsTwiceInOneProcess) {
    for (const Build &b : kBuilds) {
        load(b.plugin);
        EXPECT_EQ(plugin().AcqOpen(), 0) << b.name;
        EXPECT_EQ(plugin().AcqClose(), 0) << b.name;
        // Opened a second time without reloading the library, so whatever the close leaves in its
        // state would show here.
        EXPECT_EQ(plugin().AcqOpen(), 0) << b.name << ": the board can be opened again";
        // Starts out non-empty, so the empty text below proves that the terminator was written.
        char text[64] = "x";
        // Without a buffer the call still answers, with the length of the text.
        EXPECT_EQ(plugin().AcqErrorMsg(nullptr), 0) << b.name;
        EXPECT_EQ(plugin().AcqErrorMsg(text), 0) << b.name;
        EXPECT_STREQ(text, "") << b.name << ": no error, the empty text";
        EXPECT_EQ(plugin().AcqClose(), 0) << b.name;
    }
}

TEST_F(PluginTest, RefusedOpeningsAnswerOneWithTheirText) {
    struct Case {
        const char *name;
        std::string simulation;
        const char *text; // after the board word
        // If true, exactly one ZOV_Cleanup is expected; if false, the calls are not checked. The
        // 8-bit case needs it because that refusal depends on the board's own record, whereas 16
        // colours are refused from the display alone.
        bool boardStarted; // ZOV_Init was reached
    };
    const Case cases[] = {
        {"16-colour display", display(1024, 4), " requires at least 32k color desktop.", false},
        {"8-bit display, board without 8-bit support", display(1024, 8) + "[Record]\nBoardConfig=0\n",
         " requires at least 32k color desktop.", true},
        {"no board", display(1024, 32) + "[Board]\nPresent=0\n", "", false},
        {"board that will not start", display(1024, 32) + "[Board]\nInitFailures=1\n", "", false},
    };
    for (const Build &b : kBuilds)
        for (const Case &c : cases) {
            load(b.plugin, c.simulation);
            const std::string what = std::string(b.name) + ", " + c.name;
            EXPECT_EQ(plugin().AcqOpen(), 1) << what;
            // A case without a text expects the sentence about the missing card, with the board
            // word in its middle; otherwise the word comes first and the text follows.
            const std::string expected =
                std::string(c.text).empty() ? std::string("Couldn't locate ") + b.word + " card." : b.word + std::string(c.text);
            EXPECT_EQ(host->errorText(), expected) << what;
            char text[80] = {};
            // The answer is the length without the terminator, and 80 bytes hold the longest of
            // these texts, 48 characters.
            EXPECT_EQ(plugin().AcqErrorMsg(text), static_cast<std::int32_t>(expected.size())) << what;
            if (c.boardStarted) {
                EXPECT_EQ(calls("ZOV_Cleanup").size(), 1u) << what << ": the board is stopped again";
            }
            // A refused opening has to leave the plug-in closed, so this gives the same answer as
            // before any opening.
            EXPECT_EQ(plugin().AcqGetImage(-1), -1) << what << ": not open";
        }
}

TEST_F(PluginTest, EightBitDisplayWithAnEightBitBoardGivesOneBytePixels) {
    for (const Build &b : kBuilds) {
        // The board record makes the difference: with BoardConfig=0 the same display is refused in
        // the test above.
        start(b.plugin, display(1024, 8) + "[Record]\nBoardConfig=0x10\n");
        EXPECT_EQ(control(2), 0) << b.name << ": no colour";
        EXPECT_EQ(control(14), 8) << b.name;
        plugin().AcqSnap();
        std::vector<std::uint8_t> line(8, 0xEE);
        plugin().AcqGetLine(0, 100, 4, line.data());
        EXPECT_EQ(line[4], 0xEE) << b.name << ": four pixels are four bytes";
        control(13, 1);
        std::vector<std::uint8_t> grey(8, 0xEE);
        plugin().AcqGetLine(0, 100, 4, grey.data());
        // The filling after the fourth byte is compared as well, so a line that grew or shrank in
        // grey mode would fail.
        EXPECT_EQ(grey, line) << b.name << ": grey mode changes nothing in the line format";
        const std::int32_t image = host->image();
        ASSERT_GT(image, 0) << b.name;
        EXPECT_EQ(host::imageFacts(image)->imageClass, 1) << b.name;
        EXPECT_FALSE(calls("ZOV_SetPalette").empty()) << b.name << ": the grab realizes the palette";
    }
}

TEST_F(PluginTest, SettingsComeFromZogIniWhichIsNeverWritten) {
    const std::string zogIni = "[Flash]\nAlign=2\nType=5\nFDelay=3\n[Options]\nSerialBaseIO=0x2F8\n"
                               "[Lumetra]\nPreviewSize=400\n[Config]\nCamera=2\nAlwaysLive=1\nEnableLTE= +1\n"
                               "LTE=7000\n[VideoInput]\nSyncOnGreen=1\nSyncMode=1\n";
    for (const Build &b : kBuilds) {
        load(b.plugin, test::kWideDisplay, zogIni);
        // Taken before the opening and compared after the close, so it covers every call in
        // between.
        const auto written = std::filesystem::last_write_time(site.root() / "ZOG.INI");
        ASSERT_EQ(plugin().AcqOpen(), 0) << b.name;
        const std::string opened = joined(traceText());
        // The three calls have to follow one another directly. LTE=7000 is 0x1b58, here with the
        // top bit set, and EnableLTE counts as on although its value is written with a blank and a
        // plus sign.
        EXPECT_NE(opened.find("ZOV_SetMiscParm(12, 1)\nZOV_SetMiscParm(14, 2)\nZOV_SetMiscParm(13, 0x80001b58)"),
                  std::string::npos)
            << b.name << ": always live, camera, then LTE on at open\n" << opened;
        // Cleared so that entries 0 and 1 are the first two calls made by the change of input.
        board::clearCallTrace();
        control(7, 1);
        EXPECT_EQ(traceText()[0], "ZOV_SetVideoConfig(2, 0, 0, 1)") << b.name << ": sync on green\n"
                                                                    << joined(traceText());
        EXPECT_EQ(traceText()[1], "ZOV_SetMiscParm(15, 1)") << b.name << ": sync mode";
        control(12, 1);
        // Pressed before the grab: the simulated switch remembers it, so the wait ends without a
        // second thread.
        board::simulation::pressRemoteSwitch(0x2F8);
        board::clearCallTrace();
        plugin().AcqSnap();
        // 0x2F8 in decimal is 760; that it equals the width of a frame is chance.
        EXPECT_EQ(calls("ZOV_CheckSwitch").at(0).text(), "ZOV_CheckSwitch(760, 0)") << b.name;
        // Type=5 and FDelay=3 arrive as the second and third arguments; without the file both are
        // 1, as the next test shows.
        EXPECT_EQ(calls("ZOV_VideoGrab").at(0).text(), "ZOV_VideoGrab(0x4002, 5, 3, 0)") << b.name;
        std::int32_t w = 0, h = 0;
        plugin().AcqHardPassThruOpen(&w, &h);
        // The setting gives the width, and the height follows as three quarters of it.
        EXPECT_EQ(std::pair(w, h), std::pair(400, 300)) << b.name;
        board::clearCallTrace();
        plugin().AcqHardPassThruPaint(nullptr, 0, 0, w, h);
        EXPECT_FALSE(calls("ZOV_SetMiscParm").empty()) << b.name;
        EXPECT_EQ(calls("ZOV_SetMiscParm").at(0).text(), "ZOV_SetMiscParm(13, 0x1b58)")
            << b.name << ": at paint the LTE pulse without the bit";
        plugin().AcqClose();
        EXPECT_EQ(std::filesystem::last_write_time(site.root() / "ZOG.INI"), written) << b.name;
    }
}

TEST_F(PluginTest, WithoutZogIniTheDefaultsHold) {
    start();
    plugin().AcqSnap();
    // The same call as in the test above, now with the values used when there is no file to read.
    EXPECT_EQ(calls("ZOV_VideoGrab").at(0).text(), "ZOV_VideoGrab(1, 1, 1, 0)");
    std::int32_t w = 0, h = 0;
    plugin().AcqHardPassThruOpen(&w, &h);
    EXPECT_EQ(std::pair(w, h), std::pair(320, 240));
    // Reading settings that are not there must not create the file either.
    EXPECT_FALSE(std::filesystem::exists(site.root() / "ZOG.INI"));
}

TEST_F(PluginTest, FactoryAdjustmentsAreReadAtOpen) {
    for (const Build &b : kBuilds) {
        // Only loaded, so that the opening is done here and its reads are in the trace.
        load(b.plugin);
        ASSERT_EQ(plugin().AcqOpen(), 0) << b.name;
        const auto reads = calls("ZOV_GetDefaultAdjustment");
        // Made into a string so that the characters are compared; two plain pointers would be
        // compared by address.
        const bool older = b.name == std::string("glimraNT");
        // 2 * 3 * 4 = 24 reads for the older build and 2 * 3 * 7 = 42 for the other. Indices start
        // at 0, so the last read ends in 3 or 6.
        EXPECT_EQ(reads.size(), older ? 24u : 42u) << b.name << ": 2 standards, 3 input types, each index";
        EXPECT_EQ(reads.back().text(), older ? "ZOV_GetDefaultAdjustment(1, 2, 3)" : "ZOV_GetDefaultAdjustment(1, 2, 6)")
            << b.name;
    }
}

TEST_F(PluginTest, EachLibraryExportsItsCallsAndCarriesItsIdentification) {
    for (const Build &b : kBuilds) {
        load(b.plugin);
        // Comparing the two conditions checks both directions: the older build must export the
        // entry and the other must not.
        EXPECT_EQ(plugin().symbol("DllMain") != nullptr, b.name == std::string("glimraNT"))
            << b.name << ": only the older build exports its library entry";
        // The mangled name of orvessa::acq::state(). If that function is renamed, change it here
        // too, or the lookup finds nothing whatever the library exports.
        EXPECT_EQ(plugin().symbol("_ZN7orvessa3acq5stateEv"), nullptr) << b.name << ": its own code stays inside";
        // The identification is looked for in the bytes of the library file, as it need not be an
        // exported symbol.
        const std::string bytes = test::readFile(b.plugin);
        EXPECT_NE(bytes.find("Capture DDK driver"), std::string::npos) << b.name;
        EXPECT_EQ(plugin().AcqSetPalette(1), 5) << b.name;
        EXPECT_EQ(plugin().AcqConfigDlgProc(1, 2, 3, 4), 0) << b.name;
    }
}

TEST_F(PluginTest, TwoPluginsKeepTheirOwnStateOverOneBoard) {
    start(test::kGlimra32);
    // Loaded beside the first but never opened itself; its calls reach the board that the first
    // plug-in opened.
    acqhost::PluginLibrary older(test::kGlimraNT);
    ASSERT_TRUE(older.loaded()) << older.error();
    EXPECT_EQ(control(6, 1), 1);
    EXPECT_EQ(control(0), 760);
    EXPECT_EQ(older.AcqControl(0, 0, nullptr), 640) << "the older plug-in's frame is its own";
    EXPECT_EQ(older.AcqControl(7, 2, nullptr), 2);
    EXPECT_EQ(ZOV_GetVideoType(), 1) << "both drive the one board: input 2 is type 1";
    // 0x8007 asks for setting 7 without changing it, so the check does not disturb what it checks.
    EXPECT_EQ(control(0x8007), 0) << "the input of the first plug-in is unchanged";
}

TEST_F(PluginTest, UnloadingLeavesNothingForTheNextLoad) {
    start();
    control(6, 1);
    ASSERT_EQ(control(0), 760);
    // The library can leave the process only when its last handle is released, so the host is
    // closed and let go first and the library after it.
    host->close();
    host.reset();
    library.reset();
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is still in memory, so null
    // proves that it was unloaded.
    EXPECT_EQ(dlopen(test::kGlimra32, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library went";
    load();
    // The 760 set before the unload is gone: the settings live in the library's own memory and
    // start afresh with it.
    EXPECT_EQ(control(0), 640) << "a fresh plug-in";
}
