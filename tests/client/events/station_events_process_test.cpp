// The station as a real process beside the real event-manager stand-in: an event raised at
// the I/O server's side reaches the station's list, the operator's acknowledge and clear go
// back as requests; a station started later restores the stored alert and answers it too.
#include "client/shell/client_ids.h"
#include "common/ex_command.h"
#include "common/names.h"
#include "common/pxmanager.h"
#include "common/timedate.h"
#include "platform/ipc/window_messages.h"
#include "tests/client/events/event_rows.h"
#include "tests/client/shell/station_site.h"
#include "tests/tools/eventmgr/eventmgr_run.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

class StationEventsProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.writeIni("[Network]\nServerName=.\n");
        site.addOperators({{user, "secret", 0x1FFFF}});
        pxManager tables("Commander");
        test::addResponse("Door Forced", "1", "2");
    }
    void TearDown() override { stopStation(); }

    void startStation() {
        station.setProgram(OSKELN_PROGRAM);
        station.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return windowTitled("USER: " + user); }, 15000)) << "logged on";
    }
    void stopStation() {
        if (station.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(station.processId()), SIGKILL);
            station.waitForFinished(5000);
        }
    }
    bool windowTitled(const std::string &part) {
        for (const auto &w : ipc::registeredWindows())
            if (w.className == ProgramTable[PT_ClassClient] && w.title.find(part) != std::string::npos)
                return true;
        return false;
    }
    void command(int id) {
        const auto window = ipc::findWindow(ProgramTable[PT_ClassClient], "");
        ASSERT_TRUE(window);
        ASSERT_TRUE(ipc::postWindowMessage(*window, {ui::MsgCommand, static_cast<std::uint64_t>(id), 0}));
    }
    // Find New and acknowledge, pressed until the request arrives (a request goes once, so
    // presses before the event is listed, or after, do no harm); the request's handle.
    std::string pressUntil(const char *verb) {
        std::string got;
        for (int i = 0; i < 20 && got.empty(); ++i) {
            command(client::CmFindNewId);
            command(client::CmAcknowledgeId);
            got = manager->waitFor(std::string("got pipe0 [[") + verb + "(", 500);
        }
        ExCommand c;
        ParseExCommand(std::string("[[") + verb + "(" + got, c);
        EXPECT_EQ(c.text1, user) << verb << " from the operator";
        return c.handle;
    }
    std::string raise(const std::string &point) {
        manager->inject(test::eventText("Door Forced", "Plant@APM1@" + point, 4, timedate().GetSeconds()));
        const std::string heard = manager->waitFor("event ");
        return heard.substr(0, heard.find(' '));
    }

    test::StationSite site;
    std::string user = test::AccountName();
    std::unique_ptr<test::EventManagerRun> manager;
    QProcess station;
};

TEST_F(StationEventsProcessTest, AnEventTravelsToTheListAndItsAnswersBack) {
    manager = std::make_unique<test::EventManagerRun>(EVENTMGR_PROGRAM);
    ASSERT_TRUE(manager->serving()) << manager->log();
    startStation();
    ASSERT_FALSE(manager->waitFor("station start pipe0 ").empty());

    const std::string h = raise("Door1");
    EXPECT_EQ(pressUntil("ackreq"), h);
    EXPECT_EQ(pressUntil("ab_clrreq"), h) << "acknowledged and kept at priority 2, then cleared";

    // A station started later restores what is stored.
    stopStation();
    const std::string stored = raise("Door2");
    startStation();
    EXPECT_EQ(pressUntil("ackreq"), stored);
}

} // namespace
