// The download queue: what leaves, in which order, one command per tick of the queue timer,
// under either policy of [Database Prefs] "When", and what happens when the I/O server does
// not take a command.
#include "dbshell/queue/config_dispatch.h"
#include "dbshell/queue/dispatch_queue.h"
#include "tests/dbshell/shell/shell_fixture.h"

using namespace shelltest;

namespace {

// The arguments of one Add call. The kind is taken as given and not checked against the path: the
// flush test queues the two-part "N@C" with kind 8, elsewhere used for three-part paths.
struct Queued {
    const char *path;
    int kind, opcode;
};

class DispatchQueueTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must stop by
        // itself.
        if (IsSkipped())
            return;
        sender = std::make_unique<ConfigDispatch>();
        queue = std::make_unique<TDispatchQueue>(*sender);
    }
    // The queue was built on *sender, so it goes first, then the sender, and the base fixture
    // last. After a skipped SetUp both pointers are null and the resets do nothing.
    void TearDown() override {
        queue.reset();
        sender.reset();
        ShellTest::TearDown();
    }
    void add(const std::vector<Queued> &paths) {
        for (const Queued &q : paths)
            queue->Add(q.path, q.kind, q.opcode);
    }
    // Ticks until the queue says no work remains, checking that each tick sends one command.
    std::vector<std::string> drain(int maxTicks = 400) {
        std::vector<std::string> sent;
        // The limit turns a queue that never empties, for example because no command is taken,
        // into a failure instead of an endless loop.
        for (int tick = 0; tick < maxTicks; ++tick) {
            const bool more = queue->Send(1, false);
            const auto now = receivedVerbs();
            EXPECT_LE(now.size(), 1u) << "tick " << tick;
            sent.insert(sent.end(), now.begin(), now.end());
            // The tick that sends the last command already answers false, so what it sent has to
            // be collected before this return.
            if (!more)
                return sent;
        }
        ADD_FAILURE() << "the queue never emptied";
        return sent;
    }

    std::unique_ptr<ConfigDispatch> sender;
    std::unique_ptr<TDispatchQueue> queue;
};

} // namespace

// The code decides first: 24 (update), then 22 (initialize), then 23 (modified), whatever the
// kind, and the remaining codes after them. Within the same code the network (kind 1) goes before
// the APM (kind 6), so "update N" leaves before "update N@B" although it was added later.
TEST_F(DispatchQueueTest, MostImportantFirstOneCommandPerTick) {
    struct Case {
        const char *name;
        std::vector<Queued> added;
        std::vector<std::string> sent;
    };
    // Paths with the same kind and code share a list, and a list keeps the place of its first
    // path. In the last case N@B joins the list N@A opened, so it leaves before "createapm N",
    // which was added ahead of it.
    const Case cases[] = {
        {"modified before destroypoint", {{"N@A", 6, 70}, {"N@A", 6, 23}}, {"modified N@A", "destroypoint N@A"}},
        {"initialize, modified, then the rest",
         {{"N@A@D", 8, 63}, {"N@A@P", 9, 23}, {"N@A", 6, 22}},
         {"initialize N@A", "modified N@A@P", "addintervals N@A@D"}},
        {"a path twice is sent once", {{"N@A@D", 8, 66}, {"N@A@D", 8, 66}}, {"readdcard N@A@D"}},
        {"update before initialize; networks before APMs",
         {{"N@A", 6, 23}, {"N@A", 6, 22}, {"N@B", 6, 24}, {"N", 1, 24}},
         {"update N", "update N@B", "initialize N@A", "modified N@A"}},
        {"other lists in the order they were made",
         {{"N@A", 6, 69}, {"N", 1, 73}, {"N@B", 6, 69}},
         {"createpoint N@A", "createpoint N@B", "createapm N"}},
    };
    for (const Case &c : cases) {
        // A new queue for each case, so no list made by an earlier case can influence the order of
        // the next.
        queue = std::make_unique<TDispatchQueue>(*sender);
        add(c.added);
        queue->Commit();
        EXPECT_EQ(drain(), c.sent) << c.name;
    }
}

TEST_F(DispatchQueueTest, NothingLeavesBeforeCommitButLaterPathsJoinAPendingQueue) {
    add({{"N@A", 6, 23}, {"N@B", 6, 23}});
    // Until Commit the queue counts as idle even though it holds two paths, and Send answers that
    // no work remains.
    EXPECT_FALSE(queue->Send(1, false));
    EXPECT_TRUE(received().empty()) << "not committed";
    EXPECT_TRUE(queue->IsIdle());

    queue->Commit();
    EXPECT_TRUE(queue->Send(1, false));
    // N@B is still waiting, so the queue is still committed and the new path joins it. Once
    // drain() has emptied the queue that state is over, and N@D below needs a Commit of its own.
    queue->Add("N@C", 6, 23);
    EXPECT_EQ(receivedVerbs(), std::vector<std::string>{"modified N@A"});
    EXPECT_EQ(drain(), (std::vector<std::string>{"modified N@B", "modified N@C"})) << "no second Commit needed";
    EXPECT_TRUE(queue->IsIdle());

    queue->Add("N@D", 6, 23);
    EXPECT_FALSE(queue->Send(1, false)) << "idle again: the next path waits for its Commit";
    EXPECT_TRUE(received().empty());
}

// The queue timer: every 500 ms while work remains, every 2000 ms once the queue is empty.
TEST_F(DispatchQueueTest, TenPathsTakeTenTicks) {
    for (int i = 0; i < 10; ++i)
        queue->Add(("N@A" + std::to_string(i)).c_str(), 6, 23);
    queue->Commit();
    std::vector<int> intervals;
    // The interval follows from what is left after the tick: ticks one to nine leave work and give
    // 500, the tenth sends the last path and already gives 2000, and the eleventh finds nothing.
    for (int tick = 0; tick < 11; ++tick)
        intervals.push_back(QueueTimerTick(*queue));
    EXPECT_EQ(intervals, (std::vector<int>{500, 500, 500, 500, 500, 500, 500, 500, 500, 2000, 2000}));
    EXPECT_EQ(received().size(), 10u);
}

TEST_F(DispatchQueueTest, WhenDecidesPriorityAndWhichNetworksAreServed) {
    addNetwork("North", "Y");
    addNetwork("South", "N");
    struct Case {
        const char *ini;
        std::vector<std::string> texts;
    };
    const std::string t = now();
    // A missing "When" and exactly "Now" send for both networks, with 1 as the number after the
    // path. Every other value here, lower-case "now" included, sends 0 and serves only networks in
    // use, so South's path is gone.
    const Case cases[] = {
        {"", {"[modified(North@A`1`" + t + "`0`0`')]", "[modified(South@B`1`" + t + "`0`0`')]"}},
        {"When=Now\n", {"[modified(North@A`1`" + t + "`0`0`')]", "[modified(South@B`1`" + t + "`0`0`')]"}},
        {"When=now\n", {"[modified(North@A`0`" + t + "`0`0`')]"}},
        {"When=Next\n", {"[modified(North@A`0`" + t + "`0`0`')]"}},
        {"When=Later\n", {"[modified(North@A`0`" + t + "`0`0`')]"}},
    };
    for (const Case &c : cases) {
        writeIni(std::string("[Database Prefs]\n") + c.ini);
        queue = std::make_unique<TDispatchQueue>(*sender);
        add({{"North@A", 6, 23}, {"South@B", 6, 23}});
        queue->Commit();
        EXPECT_EQ(queue->PathCount(), c.texts.size()) << c.ini << ": pruned at Commit";
        // This loop ends only because the listener takes the commands. A command that is not taken
        // stays in the queue and keeps Send answering true.
        while (queue->Send(1, false)) {
        }
        EXPECT_EQ(received(), c.texts) << c.ini;

        // The start values show what WhenChoice writes: -1 equals neither false nor true, so
        // sendNow must have been set, while the 7 must survive under each of these settings.
        int sendNow = -1, other = 7;
        WhenChoice choice(nullptr, &sendNow, &other);
        EXPECT_EQ(sendNow, queue->IsWhenNow()) << c.ini;
        EXPECT_EQ(other, 7) << c.ini;
    }
}

// Another program takes the last network out of use while commands wait: under "Next" the
// next tick drops them all.
TEST_F(DispatchQueueTest, NextWithNoNetworkInUseEmptiesTheQueue) {
    // The queue was made in SetUp, before this ini file was written, and still obeys it: the
    // policy is read when it is needed, not kept from construction. The switch to "Now" at the end
    // relies on the same.
    writeIni("[Database Prefs]\nWhen=Next\n");
    addNetwork("North", "Y");
    addNetwork("South", "N");
    EXPECT_TRUE(queue->SendAllowed());
    add({{"North@A", 6, 23}, {"North@B", 6, 70}});
    queue->Commit();
    EXPECT_FALSE(queue->IsIdle());

    setInUse("North", "N");
    EXPECT_FALSE(queue->SendAllowed());
    // One tick empties the whole queue, not just its head, and answers false, so the timer goes
    // back to its slow pace.
    EXPECT_FALSE(queue->Send(1, false));
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(queue->PathCount(), 0u);
    EXPECT_TRUE(queue->IsIdle());

    writeIni("[Database Prefs]\nWhen=Now\n");
    EXPECT_TRUE(queue->SendAllowed()) << "\"Now\" sends whatever the networks";
}

// A path on a network taken out of use after Commit is dropped when its turn comes, without
// using the tick.
TEST_F(DispatchQueueTest, NextDropsAPathWhoseNetworkLeftUseSinceCommit) {
    writeIni("[Database Prefs]\nWhen=Next\n");
    addNetwork("North", "Y");
    addNetwork("South", "Y");
    add({{"South@A", 6, 23}, {"North@B", 6, 23}});
    queue->Commit();
    setInUse("South", "N");
    // The tick drops South@A, goes on to North@B and sends that. It answers false because nothing
    // is left behind it.
    EXPECT_FALSE(queue->Send(1, false));
    EXPECT_EQ(receivedVerbs(), std::vector<std::string>{"modified North@B"});
}

// The server not reading its mailslot: the command stays at the head and goes again on a
// later tick, nothing overtakes it, and the outage is two log lines, not one per tick.
TEST_F(DispatchQueueTest, ACommandTheServerDidNotTakeGoesAgainLaterInOrder) {
    LogCapture log;
    listener.close();
    add({{"N@A", 6, 23}, {"N@B", 6, 23}, {"N@C", 6, 23}});
    queue->Commit();
    // True without anything having left: the failed command is still queued, so the timer keeps
    // its fast pace and tries again.
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE(queue->Send(1, false)) << tick;
    // Added during the outage, this path needs no Commit because the queue is still pending. It
    // goes last, since "createpoint" ranks behind the waiting "modified" commands.
    queue->Add("N@D", 6, 69);
    for (int tick = 0; tick < 2; ++tick)
        EXPECT_TRUE(queue->Send(1, false)) << tick;
    // Five failed ticks have lost nothing: the three committed paths and the later one are all
    // there.
    EXPECT_EQ(queue->PathCount(), 4u);

    ASSERT_TRUE(listener.open("messages"));
    EXPECT_EQ(drain(), (std::vector<std::string>{"modified N@A", "modified N@B", "modified N@C", "createpoint N@D"}));
    EXPECT_EQ(log.linesWith("do not reach").size(), 1u) << log.text();
    EXPECT_EQ(log.linesWith("again").size(), 1u) << log.text();
}

TEST_F(DispatchQueueTest, ACommandThatCanNeverLeaveIsDroppedAndNamed) {
    LogCapture log;
    add({{"N@A`1`0`0`0`')][destroyapm(N", 6, 23}, {"N@B", 6, 23}, {"N@C", 6, 53}, {"N@D", 6, 0x12345}});
    queue->Commit();
    // The first tick drops the unsendable path and sends N@B, and answers true because N@C and N@D
    // still wait. The second tick drops those two, sends nothing and answers false.
    EXPECT_TRUE(queue->Send(1, false));
    EXPECT_EQ(receivedVerbs(), std::vector<std::string>{"modified N@B"}) << "the dropped one used no tick";
    EXPECT_FALSE(queue->Send(1, false));
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(queue->PathCount(), 0u);
    EXPECT_EQ(log.linesWith("\"modified\" for \"N@A`1`0`0`0`')][destroyapm(N\"").size(), 1u) << log.text();
    EXPECT_EQ(log.linesWith("\"code 53\" for \"N@C\"").size(), 1u) << log.text();
    // 74565 is 0x12345 in full. Cut to 16 bits it would be 0x2345, or 9029, a different code, so
    // the queue has to judge and log the whole number.
    EXPECT_EQ(log.linesWith("\"code 74565\" for \"N@D\"").size(), 1u) << log.text();
    EXPECT_TRUE(log.linesWith("do not reach").empty()) << "not an outage";
}

// No fixed number of lists: 120 (kind, code) pairs all arrive, in the order they were made.
TEST_F(DispatchQueueTest, AnyNumberOfLists) {
    // None of these is 22, 23 or 24, the codes that go ahead of the rest, so the order of sending
    // is purely the order in which the lists were made. Twelve kinds times ten codes give 120
    // lists of one path each, well within drain()'s 400 ticks.
    const int codes[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11};
    std::vector<std::string> want;
    for (int kind = 1; kind <= 12; ++kind)
        for (const int code : codes) {
            const std::string path = "N@K" + std::to_string(kind) + "C" + std::to_string(code);
            queue->Add(path.c_str(), kind, code);
            want.push_back(std::string(IODispatch::VerbOf(static_cast<std::uint16_t>(code))) + " " + path);
        }
    queue->Commit();
    EXPECT_EQ(drain(), want);
}

// At close everything that can go goes at once; what cannot is logged path by path.
TEST_F(DispatchQueueTest, TheFlushAtCloseSendsAllAndLogsWhatCannotLeave) {
    add({{"N@A", 6, 70}, {"N@B", 6, 23}, {"N@C", 8, 66}});
    // There was no Commit: the flush also sends paths that were only added. It keeps the usual
    // order, so "modified N@B" overtakes the "destroypoint" queued before it.
    queue->FlushAtClose();
    EXPECT_EQ(receivedVerbs(), (std::vector<std::string>{"modified N@B", "destroypoint N@A", "readdcard N@C"}));
    EXPECT_TRUE(queue->IsIdle());

    LogCapture log;
    listener.close();
    add({{"N@D", 6, 23}, {"N@E", 8, 66}});
    // With no listener the flush still empties the queue. Paths it cannot send are not kept for
    // later; their log lines are all that remains of them.
    queue->FlushAtClose();
    EXPECT_EQ(queue->PathCount(), 0u);
    EXPECT_EQ(log.linesWith("not sent before closing").size(), 2u) << log.text();
    EXPECT_EQ(log.linesWith("\"modified\" for \"N@D\"").size(), 1u) << log.text();
    EXPECT_EQ(log.linesWith("\"readdcard\" for \"N@E\"").size(), 1u) << log.text();

    ASSERT_TRUE(listener.open("messages"));
    // The flush leaves the queue usable: new paths again wait for Commit and leave one per tick.
    add({{"N@F", 6, 23}, {"N@G", 6, 23}});
    queue->Commit();
    EXPECT_TRUE(queue->Send(1, false));
    EXPECT_EQ(receivedVerbs(), std::vector<std::string>{"modified N@F"}) << "one per tick again after the close";
}
