#pragma once
// The grab application in the test's process: a private site with its own simulation file and
// ZOG.INI, a fresh board on a virtual clock, boxes answered and recorded, the program started.
#include "board/zog_program.h"
#include "platform/board/board_simulation.h"
#include "platform/board/zov.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/test_hooks.h"
#include "programs/ZOG/zog_resources.h"
#include "tests/support/temp_site.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {

inline const char *kDisplay32 = "[Display]\nWidth=1024\nHeight=768\nDepth=32\n";

class ZogTest : public ::testing::Test {
protected:
    // Starts ZOG on a board the simulation text describes, with these settings in ZOG.INI
    // (none: no file). Answers whether the start-up went through.
    bool startZog(const std::string &zogIni = "", const std::string &simulation = kDisplay32) {
        writeFile(site.root() / "ZOVSIM.INI", simulation);
        if (!zogIni.empty())
            writeFile(zogIniPath(), zogIni);
        board::simulation::reset();
        board::simulation::useVirtualClock(true);
        zog::RegisterZogResources();
        program = std::make_unique<zog::ZogProgram>(zog::ZogMenu());
        const bool started = program->Start();
        settle();
        return started;
    }
    void TearDown() override {
        program.reset();
        board::simulation::reset();
        ui::clearCommonDialogAnswers();
        ui::clearDialogDrivers();
    }
    // Lets the window system deliver what is pending.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    std::filesystem::path zogIniPath() const { return site.root() / "ZOG.INI"; }
    zog::ZogSession &session() { return program->Session(); }
    zog::ZogFrame &frame() { return program->Frame(); }
    void command(int id) { frame().command(id); }
    // The next file dialog chooses path with filter (0: the one it offers); an empty path cancels.
    static void answerFile(const std::filesystem::path &path, int filter = 0) {
        ui::queueCommonDialogAnswer({ui::CommonDialog::OpenFile,
                                     path.empty() ? std::nullopt : std::optional<std::string>(path.string()),
                                     std::nullopt, !path.empty(), filter});
    }
    // The frozen picture the buffer holds, in the display's pixels.
    std::vector<std::uint8_t> picture() {
        const std::size_t bytes = std::size_t(session().pictureWidth) * session().pictureHeight *
                                  std::size_t((session().display.bitsPerPixel + 7) / 8);
        return {session().frozen.begin(), session().frozen.begin() + static_cast<std::ptrdiff_t>(bytes)};
    }

    // The trace entries with this call name, in order.
    static std::vector<board::TraceEntry> calls(const std::string &name) {
        std::vector<board::TraceEntry> out;
        for (const auto &e : board::callTrace())
            if (e.call == name)
                out.push_back(e);
        return out;
    }
    // The trace as text, without switch polls and profile reads, for failure messages and order checks.
    static std::vector<std::string> traceText() {
        std::vector<std::string> out;
        for (const auto &e : board::callTrace())
            if (e.call != "ZOV_CheckSwitch" && e.call != "ZOV_GetProfileString")
                out.push_back(e.text());
        return out;
    }

    TempSite site;
    ui::BoxRecorder boxes;
    std::unique_ptr<zog::ZogProgram> program;
};

} // namespace orvessa::test
