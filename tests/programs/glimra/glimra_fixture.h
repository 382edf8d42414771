#pragma once
// The plug-ins in the host's process: a private site with its own simulation file and ZOG.INI, a
// fresh board on a virtual clock, the host's libraries emptied, the plug-in loaded by path and
// the host harness over it. Each test unloads the plug-in again, so the next starts from a fresh
// one.
#include "platform/board/board_simulation.h"
#include "platform/board/zov.h"
#include "platform/host/host_libraries.h"
#include "tests/support/temp_site.h"
#include "tools/acqhost/harness/acq_host.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {

inline constexpr const char *kGlimra32 = GLIMRA32_PLUGIN;
inline constexpr const char *kGlimraNT = GLIMRANT_PLUGIN;
inline const std::string kWideDisplay = "[Display]\nWidth=1024\nHeight=768\nDepth=32\n";

class PluginTest : public ::testing::Test {
protected:
    // Loads a plug-in on a board the simulation text describes, with these settings in ZOG.INI
    // (none: no file); the plug-in is not opened yet.
    void load(const char *plugin = kGlimra32, const std::string &simulation = kWideDisplay,
              const std::string &zogIni = "") {
        writeFile(site.root() / "ZOVSIM.INI", simulation);
        if (!zogIni.empty())
            writeFile(site.root() / "ZOG.INI", zogIni);
        // The plug-in before is unloaded first, so this one starts from a fresh library.
        host.reset();
        library.reset();
        board::simulation::reset();
        board::simulation::useVirtualClock(true);
        host::resetHost();
        older = std::string(plugin) == kGlimraNT;
        library = std::make_unique<acqhost::PluginLibrary>(plugin);
        ASSERT_TRUE(library->loaded()) << library->error();
        host = std::make_unique<acqhost::AcqHost>(*library);
    }
    // Loads and opens (host order: open, host window, capabilities), with the adjustments at the
    // board's factory values as a host sets them, and the trace cleared.
    void start(const char *plugin = kGlimra32, const std::string &simulation = kWideDisplay,
               const std::string &zogIni = "") {
        load(plugin, simulation, zogIni);
        ASSERT_EQ(host->open(), 0) << host->errorText();
        factoryAdjustments();
        board::clearCallTrace();
    }
    void TearDown() override {
        if (host)
            host->close();
        host.reset();
        library.reset();
        host::resetHost();
        board::simulation::reset();
    }

    acqhost::PluginLibrary &plugin() { return *library; }
    std::int32_t control(std::uint32_t code, std::uint32_t value = 0, void *pointer = nullptr) {
        return host->control(code, value, pointer);
    }
    // The four adjustments at the board's factory values for the standard and input now, as a
    // host puts them back after a change of standard or input (the plug-in re-applies the
    // host's last values, none yet): by Reset, or in the older build at the middle of its scale.
    void factoryAdjustments() {
        if (!older) {
            char text[8] = {};
            control(42, 0, text);
            return;
        }
        for (const std::uint32_t code : {9u, 10u, 15u, 16u})
            control(code, 50);
    }
    int width() { return control(0); }
    int height() { return control(1); }
    // Row y of the frame as the plug-in gives it (bytes per pixel by its mode).
    std::vector<std::uint8_t> row(int y, int x = 0, int count = -1) {
        return host->line(x, y, count < 0 ? width() - x : count);
    }

    static std::vector<board::TraceEntry> calls(const std::string &name) {
        std::vector<board::TraceEntry> out;
        for (const auto &e : board::callTrace())
            if (e.call == name)
                out.push_back(e);
        return out;
    }
    static std::vector<std::string> traceText(bool withPolls = false) {
        std::vector<std::string> out;
        for (const auto &e : board::callTrace())
            if (withPolls || (e.call != "ZOV_CheckSwitch" && e.call != "ZOV_GetProfileString"))
                out.push_back(e.text());
        return out;
    }
    static std::string joined(const std::vector<std::string> &lines) {
        std::string out;
        for (const auto &l : lines)
            out += l + "\n";
        return out;
    }

    TempSite site;
    bool older = false;
    std::unique_ptr<acqhost::PluginLibrary> library;
    std::unique_ptr<acqhost::AcqHost> host;
};

} // namespace orvessa::test
