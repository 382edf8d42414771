// The commander's links to the event items of the I/O server and of the test-event program,
// each in a process of its own (event_server): linked by the timer or at the program's
// request, once only; what the link passes on; and the operator's own lines in the list.
#include "client/events/ev_list_box.h"
#include "client/events/ev_response.h"
#include "client/events/ev_trigger.h"
#include "common/dde/dde_station_conversations.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/timedate.h"
#include "platform/ui/message_box.h"
#include "tests/client/events/event_rows.h"
#include "tests/commander/commander_fixture.h"
#include "tests/commander/event_server.h"

#include <QElapsedTimer>

using namespace orvessa;
using client::EvClientListBox;
using test::CommanderTest;
using test::EventServer;

namespace {

// Records message boxes instead of showing them, and reads the outcome from the event list. The
// servers are separate processes, so the tests wait with the event loop running rather than expect
// a result at once.
class CommanderLinkTest : public CommanderTest {
protected:
    void SetUp() override {
        CommanderTest::SetUp();
        client::ClearResponseCache();
        // Answering OK at once keeps a box from holding up the test. The hook that was set before
        // is kept for TearDown.
        previousBoxes_ = ui::setMessageBoxHook([this](const ui::BoxRequest &r) {
            boxes.push_back(r.text);
            return ui::AnswerOk;
        });
    }
    void TearDown() override {
        // The station goes down first, while the hook is still in place, so a box raised during
        // shutdown is recorded too.
        CommanderTest::TearDown();
        ui::setMessageBoxHook(previousBoxes_);
        client::ClearResponseCache();
    }
    // Adds the responses that the published events name. The third test relies on their
    // priorities: Closed Alarm has 1 and so is listed above Card Read with 2.
    commander::ZandrelWindow &startStation() {
        commander::ZandrelWindow &w = commanderLoggedOn();
        test::addResponse("Card Read", "2", "0", "Y", "N", "", "Y", "Y");
        test::addResponse("Closed Alarm", "1", "0", "Y", "N", "", "Y", "Y");
        return w;
    }
    EvClientListBox &list() { return *dynamic_cast<EvClientListBox *>(window().EventList()); }
    // The listed events of that response, by their ancillary texts as shown (state 4 and the
    // operator's lines label them "User ID: ").
    std::vector<std::string> listed(const std::string &response) {
        std::vector<std::string> out;
        for (int row = 0; row < list().Count(); ++row) {
            const client::EvEvent &event = list().EventAt(row);
            // Rows without a trigger are passed over. The texts keep the order of the list, top
            // row first.
            if (event.Trigger() && event.Trigger()->responseName == response)
                out.push_back(event.Trigger()->ancillaryText);
        }
        return out;
    }
    // Returns as soon as there are enough rows, so extra ones don't fail it. Tests that care about
    // duplicates wait a little longer and then compare the exact contents.
    bool listedSoon(const std::string &response, std::size_t count, int ms = 5000) {
        return QTest::qWaitFor([&] { return listed(response).size() >= count; }, ms);
    }
    static std::string cardRead(const std::string &text) {
        return test::eventText("Card Read", "Net1@A1@Front", 4, timedate().GetSeconds(), 0, "0", text);
    }

    std::vector<std::string> boxes;

private:
    ui::BoxHook previousBoxes_;
};

} // namespace

TEST_F(CommanderLinkTest, StartedBeforeTheServerItLinksWithinASecondAndItsRequestMakesNoSecondLink) {
    commander::ZandrelWindow &w = startStation();
    // Longer than the timer's one-second interval, so at least one attempt is made with no server
    // there.
    QTest::qWait(1500);
    EXPECT_FALSE(w.ServerEventsLinked());
    // The message is built only when the check fails, so front() isn't called on an empty vector.
    EXPECT_TRUE(boxes.empty()) << "a missing service is tried again silently: " << boxes.front();

    EventServer server("IOServer");
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ServerEventsLinked(); }, 5000));
    EXPECT_LT(since.elapsed(), 1500) << "the timer's next tick";
    // The request is answered OK although the timer has already made the link.
    EXPECT_EQ(server.announce(), "OK");
    EXPECT_TRUE(w.ServerEventsLinked());
    server.publish(cardRead("first"));
    ASSERT_TRUE(listedSoon("Card Read", 1));
    // A second link would deliver the same event again; this gives the duplicate time to show up
    // before the exact comparison.
    QTest::qWait(500);
    EXPECT_EQ(listed("Card Read"), std::vector<std::string>{"User ID: first"}) << "listed once";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CommanderLinkTest, AServerKilledAndStartedAgainIsLinkedAgainAndItsNextEventListedOnce) {
    commander::ZandrelWindow &w = startStation();
    EventServer server("IOServer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ServerEventsLinked(); }, 5000));
    QTest::qWait(300); // the hot link's request is on its way
    server.publish(cardRead("before"));
    ASSERT_TRUE(listedSoon("Card Read", 1));

    // Killed: the flag stays set, so the restarted server's request makes the link.
    server.kill();
    // Time for the timer to tick while the server is gone. With the flag still set it makes no new
    // attempt, which leaves the link to the request below.
    QTest::qWait(1500);
    server.start();
    EXPECT_EQ(server.announce(), "OK");
    server.publish(cardRead("after"));
    ASSERT_TRUE(listedSoon("Card Read", 2)) << "linked again at its request";
    QTest::qWait(500);
    std::vector<std::string> texts = listed("Card Read");
    // Sorted so that the check doesn't depend on the order in which the two events are listed.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"User ID: after", "User ID: before"})) << "each once";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CommanderLinkTest, TheLinksPassOnWhatTheStationTakes) {
    commander::ZandrelWindow &w = startStation();
    std::vector<std::string> received;
    EventServer server("IOServer"), tests("TestEvent");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ServerEventsLinked(); }, 5000));
    EXPECT_EQ(tests.announce(), "OK") << "the test-event program's question";
    EXPECT_TRUE(w.TestEventsLinked());
    // Recorded on the way to the list.
    EvEventConv::SetReceiver([&](const std::string &text) {
        received.push_back(text);
        w.ReceiveEventText(text);
    });

    // One published text and what should reach the receiver; an empty arrives means that the link
    // drops it.
    struct Row {
        const char *name;
        EventServer *from;
        std::string sent;
        std::vector<std::string> arrives;
    };
    // The header fields come before the 300 x's, so the whole is longer than 300 characters. Only
    // the first 255 are passed on, and the cut falls among the x's.
    const std::string longText = cardRead(std::string(300, 'x'));
    // Text without a carriage return is dropped, except _TEST_ from IOServer. The same _TEST_ from
    // TestEvent is dropped, so the rule depends on the link it came over.
    const Row rows[] = {
        {"300 characters", &server, longText, {longText.substr(0, 255)}},
        {"no carriage return", &server, "Card Read Net1@A1@Front", {}},
        {"_TEST_ on IOServer", &server, "_TEST_", {"_TEST_"}},
        {"_TEST_ on TestEvent", &tests, "_TEST_", {}},
        {"a test event", &tests, "Closed Alarm\rNet1@A1@Front\r1\rT\r1\r1234567\r",
         {"Closed Alarm\rNet1@A1@Front\r1\rT\r1\r1234567\r"}},
    };
    for (const Row &r : rows) {
        received.clear();
        r.from->publish(r.sent);
        // A fixed wait, because the rows that expect nothing have no arrival to wait for.
        QTest::qWait(400);
        EXPECT_EQ(received, r.arrives) << r.name;
    }
    EXPECT_EQ(listed("Card Read").size(), 1u) << "the cut text; _TEST_ makes nothing";
    // Asserted, since the next line reads row 0.
    ASSERT_EQ(listed("Closed Alarm").size(), 1u);
    EXPECT_EQ(list().EventAt(0).Priority(), 1) << "the test event at its response's priority, on top";
}

TEST_F(CommanderLinkTest, LogonAndLogoffAreListedWithTheOperatorAndTheItemsFollow) {
    site.addOperators({{"OP2", "pw", 0x400}});
    commander::ZandrelWindow &w = startStation();
    ASSERT_TRUE(listedSoon("<Logon>", 1));
    EXPECT_EQ(listed("<Logon>"), std::vector<std::string>{"User ID: ADMIN"});
    // Points into the list itself, so it is used only before the logoff below adds another row.
    const client::EvEvent *logon = nullptr;
    for (int row = 0; row < list().Count(); ++row)
        if (list().EventAt(row).Trigger()->responseName == "<Logon>")
            logon = &list().EventAt(row);
    ASSERT_TRUE(logon);
    EXPECT_EQ(logon->Trigger()->stateCode, 304);

    w.command(client::CmLogoffId);
    ASSERT_TRUE(listedSoon("<Logoff>", 1));
    // Nobody is logged on by the time this is read, yet the line still has to name ADMIN.
    EXPECT_EQ(listed("<Logoff>"), std::vector<std::string>{"User ID: ADMIN"}) << "the leaving operator";
    EXPECT_EQ(caption(), "Commander - Please Logon...");

    queueLogon("OP2", "pw");
    w.command(client::CmLogonId);
    // Two, because ADMIN's line from the first logon stays in the list.
    ASSERT_TRUE(listedSoon("<Logon>", 2));
    // The newest logon comes first.
    EXPECT_EQ(listed("<Logon>"), (std::vector<std::string>{"User ID: OP2", "User ID: ADMIN"}));
    EXPECT_EQ(caption(), "Commander - USER: OP2");
}

TEST_F(CommanderLinkTest, ARefusedHotLinkSaysSoAndWaitsForTheServersRequest) {
    commander::ZandrelWindow &w = startStation();
    // With true the server refuses the hot link, though the station can still reach it.
    EventServer server("IOServer", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 5000)) << "the timer's link, refused";
    EXPECT_EQ(boxes, std::vector<std::string>{"No event link established"});
    // More than two ticks of the timer, so a retry would have raised a second box by now.
    QTest::qWait(2500);
    EXPECT_EQ(boxes.size(), 1u) << "no retry by the timer: the flag stays set";
    // The flag tells that a link was tried, not that events are coming in; here it is set although
    // the hot link was refused.
    EXPECT_TRUE(w.ServerEventsLinked());
    // OK answers the request itself. The new attempt is refused like the first, which shows only
    // in the second box.
    EXPECT_EQ(server.announce(), "OK");
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 2; }, 5000)) << "tried again at its request";
}
