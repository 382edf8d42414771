#pragma once
// The commander station as a process of its own for a test: the test's operator (the account
// it runs under, so it logs on by itself), the program placed in the site's own folder, the
// responses the events name, its window found by caption and messages posted to it. Event
// texts reach it through its test hook's file.
#include "commander/commander_events.h"
#include "common/names.h"
#include "platform/ipc/window_messages.h"
#include "tests/client/events/event_rows.h"
#include "tests/client/shell/station_site.h"
#include "tests/programs/program_process.h"

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orvessa::test {

class StationRun {
public:
    static constexpr int kUpMs = 30000;

    // After the site's INI and database are made.
    void prepare() {
        site.addOperators({{user, "secret", 0x1FFFF}});
        std::filesystem::create_directories(bin);
        PlaceProgram(BRAVOC_PROGRAM, bin / "bravoc");
        pxManager manager("Commander");
        // The station's own logon line goes to history only, so the lists hold the test's events.
        addResponse("<Logon>", "1", "4", "N");
        addResponse("Urgent", "1", "0", "Y", "N", "", "N", "Y");
        addResponse("Kept", "2", "3", "Y", "N", "", "N", "Y");
        setenv("ORVESSA_TEST_EVENT_FILE", events.c_str(), 1);
    }
    ~StationRun() { unsetenv("ORVESSA_TEST_EVENT_FILE"); }

    // Started and logged on by itself.
    std::unique_ptr<Program> start() const {
        auto station = std::make_unique<Program>((bin / "bravoc").string().c_str());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window().has_value(); }, kUpMs)) << station->read();
        return station;
    }
    std::optional<ipc::WindowHandle> window() const {
        const std::string caption = "Commander - USER: " + user;
        for (const auto &w : ipc::registeredWindows())
            if (w.className == ProgramTable[PT_ClassClient] && w.title.starts_with(caption))
                return w.handle;
        return std::nullopt;
    }
    bool post(std::uint32_t message, std::uint64_t wParam = 0) const {
        const auto w = window();
        return w && ipc::postWindowMessage(*w, {message, wParam, 0});
    }

    StationSite site;
    std::string user = AccountName();
    std::filesystem::path bin = site.site.root() / "bin";
    std::filesystem::path events = site.site.root() / "events.txt";
};

} // namespace orvessa::test
