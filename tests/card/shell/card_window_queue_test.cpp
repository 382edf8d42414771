// The card program's download queue on its timer 1002: the first tick at set-up, then one
// command a tick every 500 ms while work remains and every 2000 ms once it is idle; what is
// queued just before the program closes still goes.
#include "dbshell/queue/dispatch_queue.h"
#include "platform/ipc/mailslot.h"
#include "tests/card/shell/card_window_fixture.h"
#include "tests/support/slot_commands.h"

#include <QElapsedTimer>

using namespace orvessa;
using namespace orvessa::test;

namespace {

constexpr int kReaddcard = 66;

std::vector<std::string> doorPaths(int from, int count) {
    std::vector<std::string> paths;
    for (int i = from; i < from + count; ++i)
        paths.push_back("Plant@Gate@Door" + std::to_string(i));
    return paths;
}

void queueReaddcard(const std::vector<std::string> &paths) {
    for (const std::string &path : paths)
        ProgramDispatchQueue()->Add(path.c_str(), kDoorKind, kReaddcard);
    ProgramDispatchQueue()->Commit();
}

} // namespace

TEST_F(CardWindowTest, TenQueuedDoorsLeaveOneATickThenTheQueueIdlesAndTheCloseSendsTheLast) {
    ipc::MailslotReader slot;
    slot.setSignalDelivery(false);
    ASSERT_TRUE(slot.open("messages")) << slot.lastError().text;
    CardDataWindow &w = startLoggedOn("ADMIN");
    ASSERT_NE(ProgramDispatchQueue(), nullptr);
    ASSERT_TRUE(waitFor([&] { return w.QueueTimerInterval() == kQueueIdleIntervalMs; })) << "the first tick at once";

    const std::vector<std::string> paths = doorPaths(1, 10);
    queueReaddcard(paths);
    std::vector<std::string> got;
    std::vector<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitFor(
        [&] {
            for (const std::string &c : commandsIn(slot)) {
                got.push_back(c);
                arrivals.push_back(clock.elapsed());
                if (got.size() < paths.size()) {
                    EXPECT_EQ(w.QueueTimerInterval(), kQueueBusyIntervalMs) << "work remains after " << got.size();
                }
            }
            return got.size() >= paths.size();
        },
        30000));
    std::vector<std::string> expected;
    for (const std::string &p : paths)
        expected.push_back("readdcard " + p);
    EXPECT_EQ(got, expected) << "in order, each once";
    // One a tick: never two within one busy interval (a timer may fire a little early).
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i] - arrivals[i - 1], kQueueBusyIntervalMs * 9 / 10) << "between " << i << " and " << i + 1;
    EXPECT_TRUE(waitFor([&] { return w.QueueTimerInterval() == kQueueIdleIntervalMs; })) << "idle again";

    queueReaddcard({"Plant@Gate@Door11"});
    frame()->close();
    EXPECT_EQ(commandsIn(slot), std::vector<std::string>{"readdcard Plant@Gate@Door11"}) << "sent at the close";
    EXPECT_EQ(ProgramDispatchQueue(), nullptr);
}
