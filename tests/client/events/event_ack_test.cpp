// Acknowledge and clear at the station, through the real event-manager stand-in: the events
// it announces, the requests the operator's presses send, and the answers that acknowledge,
// re-sort and remove the rows; and a request lost with a dead link, asked again.
#include "client/events/ev_list_box.h"
#include "client/events/ev_response.h"
#include "common/ex_command.h"
#include "tests/client/events/event_rows.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/tools/eventmgr/eventmgr_run.h"

#include <csignal>

using namespace orvessa;
using client::EvClientListBox;
using client::EvEvent;
using test::StationTest;

namespace {

constexpr timedate::Seconds kNow = 1800000000;

class EventAckTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        site.writeIni("[Network]\nServerName=.\n");
        timedate::SetClock([this] { return static_cast<std::time_t>(clock); });
        client::ClearResponseCache();
    }
    void TearDown() override {
        StationTest::TearDown();
        client::ClearResponseCache();
    }
    void startManager() {
        manager = std::make_unique<test::EventManagerRun>(EVENTMGR_PROGRAM);
        ASSERT_TRUE(manager->serving()) << manager->log();
    }
    EvClientListBox &startStation() {
        startManager();
        ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
        EXPECT_EQ(manager->waitFor("station start pipe0 "), "CLIENT");
        w.OnTimer();
        test::addResponse("Urgent", "1", "0");
        test::addResponse("UrgentKept", "1", "2");
        return list();
    }
    EvClientListBox &list() { return *dynamic_cast<EvClientListBox *>(window().EventList()); }
    // An event raised at the I/O server, as the stand-in hears it; its handle.
    std::string raise(const std::string &response, timedate::Seconds time, const std::string &point) {
        const int before = list().Count();
        manager->inject(test::eventText(response, "Plant@APM1@" + point, 4, time));
        const std::string heard = manager->waitFor("event ");
        EXPECT_TRUE(QTest::qWaitFor([&] { return list().Count() == before + 1; }, 5000)) << heard;
        return heard.substr(0, heard.find(' '));
    }
    int rowOf(const std::string &handle) {
        int row = -1;
        return list().FindByHandle(handle, row) ? row : -1;
    }
    void press(const std::string &handle) {
        list().SelectRow(rowOf(handle));
        window().command(client::CmAcknowledgeId);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            clock += 1;
            window().OnTimer();
        }
    }
    std::string request(const char *verb, const std::string &handle) {
        return ExCommandText(verb, handle, 1, timedate().GetSeconds(), 0, 0, "ADMIN", "");
    }

    timedate::Seconds clock = kNow;
    std::unique_ptr<test::EventManagerRun> manager;
};

TEST_F(EventAckTest, APersistentPriorityOfNoneOffersBothAndLeavesAtTheAck) {
    startStation();
    const std::string h = raise("Urgent", kNow, "D1");
    int row = -1;
    client::ClientEvent *event = list().FindByHandle(h, row);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetActionFlags() & 3, 3) << "acknowledge and clear";

    press(h);
    press(h);
    EXPECT_EQ("[[ackreq(" + manager->waitFor("got pipe0 [[ackreq("), request("ackreq", h));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().Count() == 0; }, 5000)) << "gone with the ack";
    EXPECT_EQ(manager->all("got pipe0 [[ackreq(").size(), 1u) << "pressed twice, asked once";
    EXPECT_EQ(window().UnackedCount(), 0);
}

TEST_F(EventAckTest, AKeptUrgentEventMovesDownAtTheAckAndLeavesAtTheClear) {
    startStation();
    const std::string other = raise("Urgent", kNow - 30, "D1");
    const std::string kept = raise("UrgentKept", kNow, "D2");
    ASSERT_EQ(rowOf(kept), 0) << "the later Urgent event first";

    press(kept);
    press(kept);
    ASSERT_FALSE(manager->waitFor("got pipe0 [[ackreq(").empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(kept) == 1; }, 5000)) << "below the other Urgent event";
    EXPECT_EQ(rowOf(other), 0);
    int row = -1;
    auto *event = dynamic_cast<EvEvent *>(list().FindByHandle(kept, row));
    EXPECT_EQ(event->Priority(), 2);
    EXPECT_EQ(event->GetActionFlags() & 3, 2) << "clear only";

    press(kept);
    press(kept);
    EXPECT_EQ("[[ab_clrreq(" + manager->waitFor("got pipe0 [[ab_clrreq("), request("ab_clrreq", kept));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(kept) < 0; }, 5000)) << "gone with the clear";
    EXPECT_EQ(manager->all("got pipe0 [[ackreq(").size(), 1u);
    EXPECT_EQ(manager->all("got pipe0 [[ab_clrreq(").size(), 1u);
    EXPECT_EQ(list().Count(), 1);
}

// A request that died with the link: refused by the dead pipe, or swallowed by a manager that
// stopped before it read it. Either way the event may ask again once the link is made again.
TEST_F(EventAckTest, AnAcknowledgementLostWithTheLinkIsAskedAgain) {
    startStation();
    const std::string h = raise("UrgentKept", kNow, "D1");
    manager->signal(SIGSTOP);
    press(h); // written into the pipe, never read
    manager->kill();
    window().ServerStopped();
    press(h); // the pipe is dead: not sent
    startManager();
    for (int i = 0; i < 6 && manager->all("station start ").empty(); ++i) {
        ticks(1);
        QTest::qWait(100);
    }
    ASSERT_FALSE(manager->waitFor("station start pipe0 ", 2000).empty());
    press(h);
    EXPECT_EQ("[[ackreq(" + manager->waitFor("got pipe0 [[ackreq("), request("ackreq", h));
    int row = -1;
    auto *event = dynamic_cast<EvEvent *>(list().FindByHandle(h, row));
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return event->IsAcknowledged(); }, 5000)) << "the new manager's ack";
}

// Mended: a handle is at most eight characters, and one longer was cut, so "123456789" named
// the event "12345678". A longer handle is refused: no event is listed under it, and an
// acknowledgement for it acknowledges nothing.
TEST_F(EventAckTest, AHandleLongerThanEightCharactersIsRefusedNotCut) {
    startStation();
    const auto send = [&](const char *verb, const std::string &handle, const std::string &text) {
        manager->sendRaw("pipe0", ExCommandText(verb, handle, 0, kNow, 0, 0, text, "") + '\0');
    };
    const std::string event = test::eventText("Urgent", "Plant@APM1@D1", 4, kNow);
    ::testing::internal::CaptureStderr();
    send("ab_add", "12345678", event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("12345678") >= 0; }, 5000));
    send("ab_add", "987654321", event);
    send("ack", "123456789", "");
    send("ab_clear", "123456780", "");
    send("ab_add", "00000002", event); // comes after the others: they were taken by then
    const bool last = QTest::qWaitFor([&] { return rowOf("00000002") >= 0; }, 5000);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(last);
    EXPECT_EQ(list().Count(), 2) << "nothing listed under the cut handle 98765432";
    EXPECT_LT(rowOf("98765432"), 0);
    EXPECT_LT(rowOf("987654321"), 0);
    int row = -1;
    const auto *kept = dynamic_cast<const EvEvent *>(list().FindByHandle("12345678", row));
    ASSERT_NE(kept, nullptr) << "neither the acknowledgement nor the clear reached it";
    EXPECT_FALSE(kept->IsAcknowledged());
    for (const char *handle : {"987654321", "123456789", "123456780"})
        EXPECT_NE(log.find(std::string("\"") + handle + "\""), std::string::npos) << handle << " in\n" << log;
}

} // namespace
