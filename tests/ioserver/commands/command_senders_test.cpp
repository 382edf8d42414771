// Who may send commands from the network: the allow-list read from its setting, the seals
// taken once, and refusals logged once a minute per sender.
#include "ioserver/commands/command_senders.h"
#include "ioserver/app/timer.h"
#include "tests/ioserver/lines/port_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace orvessa::test {
namespace {

TEST(CommandSenders, AddressesAndRangesFromTheSetting) {
    struct Row {
        const char *setting;
        const char *sender;
        bool allowed;
    };
    const Row rows[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"10.1.0.0/16, 127.0.0.1", "10.1.200.3", true},
        {"10.1.0.0/16, 127.0.0.1", "10.2.0.1", false},
        {"10.1.0.0/16,127.0.0.1", "127.0.0.1", true},
        {"192.168.5.7/32", "192.168.5.7", true},
        {"0.0.0.0/0", "203.0.113.9", true},
        {"127.0.0.1", "::ffff:127.0.0.1", true},
        {"::1", "::1", true},
        {"fd00::/8", "fd12::5", true},
        {"fd00::/8", "127.0.0.1", false},
        {"127.1", "127.0.0.1", false},           // a shortened address is not taken
        {"127.0.0.0/33", "127.0.0.1", false},    // a prefix beyond the address
        {"127.0.0.0/-1", "127.0.0.1", false},
        {"127.0.0.0/+8", "127.0.0.1", false},
        {"host.example", "127.0.0.1", false},    // names are not looked up
        {"bogus, 127.0.0.1", "127.0.0.1", true}, // a bad entry leaves the others
        {",,", "127.0.0.1", false},              // set, but nobody in it
    };
    for (const Row &row : rows)
        EXPECT_EQ(CommandSenders(row.setting).Allows(QHostAddress(row.sender)), row.allowed)
            << "\"" << row.setting << "\" and " << row.sender;
}

TEST(CommandSenders, WithoutTheSettingOnlyLoopbackMaySend) {
    // No setting at all is not the same as a setting without entries: here loopback may send,
    // while ",," in the table above lets nobody in.
    const CommandSenders loopback;
    for (const char *sender : {"127.0.0.1", "127.0.0.2", "127.255.255.254", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(loopback.Allows(QHostAddress(sender))) << sender;
    for (const char *sender : {"10.0.0.1", "192.168.1.10", "::2", "128.0.0.1"})
        EXPECT_FALSE(loopback.Allows(QHostAddress(sender))) << sender;
}

TEST(SealGuard, ASealIsTakenOnceAndForgottenOnlyOnceItIsStale) {
    const CommandKey key("k");
    SealGuard guard(key);
    const std::int64_t now = 1'700'000'000;
    // The last argument sets apart seals made for the same text in the same second; the second one
    // below differs only there.
    const std::string sealed = key.Seal("[open(N@A@D`1`0`0`0`T`)]", now, 1);
    // Admit returns nullptr when it takes the seal, otherwise the reason for the refusal.
    EXPECT_EQ(guard.Admit(SplitSeal(sealed), now), nullptr);
    EXPECT_STREQ(guard.Admit(SplitSeal(sealed), now + 10), "a seal used before");
    // This seal is both used and stale. The age is the reason given, so a used seal can be
    // forgotten once it is stale without becoming valid again.
    EXPECT_STREQ(guard.Admit(SplitSeal(sealed), now + kSealLifetimeSeconds + 1), "a seal too old or from the future");
    EXPECT_EQ(guard.Admit(SplitSeal(key.Seal("[open(N@A@D`1`0`0`0`T`)]", now, 2)), now), nullptr)
        << "the same command sealed again is another seal";
    EXPECT_STREQ(guard.Admit(SplitSeal("[open(N@A@D`1`0`0`0`T`)]"), now), "no seal");
    // Only the two admitted seals are remembered; the refused attempts add nothing.
    EXPECT_EQ(guard.Remembered(), 2u);
    // Admitting a seal two lifetimes later drops both earlier ones, which leaves just the new one.
    guard.Admit(SplitSeal(key.Seal("x", now + 2 * kSealLifetimeSeconds, 3)), now + 2 * kSealLifetimeSeconds);
    EXPECT_EQ(guard.Remembered(), 1u) << "the stale ones are let go";
}

TEST(RefusalLog, EachSenderIsLoggedOnceAMinuteWithACountOfTheRest) {
    // Puts the tick count under the test's control, so the minute passes without waiting.
    ManualTicks ticks;
    RefusalLog log;
    const QHostAddress a("127.0.0.2"), b("10.0.0.9");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(log.Note(a, "command datagram", "not listed"));
    EXPECT_FALSE(log.Note(a, "command datagram", "not listed"));
    EXPECT_FALSE(log.Note(QHostAddress("::ffff:127.0.0.2"), "command datagram", "not listed")) << "the same sender";
    EXPECT_TRUE(log.Note(b, "command datagram", "not listed")) << "another sender has its own minute";
    // One tick short of the interval, counted from the first line logged; refusals in between do
    // not push it back.
    ticks.advance(RefusalLog::kIntervalMs - 1);
    EXPECT_FALSE(log.Note(a, "command datagram", "not listed"));
    ticks.advance(1);
    EXPECT_TRUE(log.Note(a, "command datagram", "not listed"));
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("IOServer: command datagram from 127.0.0.2 refused: not listed\n"), std::string::npos) << text;
    EXPECT_NE(text.find("from 127.0.0.2 refused: not listed (3 more refused since the last line)"), std::string::npos)
        << text;
}

TEST(RefusalLog, AFloodOfSendersStaysBoundedAndStillLogged) {
    ManualTicks ticks;
    RefusalLog log;
    testing::internal::CaptureStderr();
    int lines = 0;
    for (std::uint32_t i = 0; i < 3 * RefusalLog::kMaxSenders; ++i)
        lines += log.Note(QHostAddress(0x0A000000u + i), "command datagram", "not listed") ? 1 : 0;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines, static_cast<int>(RefusalLog::kMaxSenders) + 1) << "the rest share one line a minute";
}

} // namespace
} // namespace orvessa::test
