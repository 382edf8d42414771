// Seals of commands that cross the network: made by the sender, checked by the I/O server.
#include "common/command_seal.h"

#include <gtest/gtest.h>

#include <string>

namespace orvessa::test {
namespace {

constexpr std::int64_t kNow = 1'700'000'000;
// The command contains backquotes of its own, the character a seal begins with, so a seal can be
// found only by its place at the end.
const std::string kCommand = "[unlock(North@Lobby@Front Door`1`5`0`0`ADMIN`)]";

TEST(CommandSeal, ASealedCommandSplitsBackIntoTheCommandAndChecksOnlyWithItsKeyAndTime) {
    const CommandKey key("door secret");
    const std::string sealed = key.Seal(kCommand, kNow, 42);
    ASSERT_EQ(sealed.size(), kCommand.size() + kSealLength);
    // Splitting needs no key and proves nothing about the sender; only Check does that.
    const SealedText split = SplitSeal(sealed);
    ASSERT_TRUE(split.sealed);
    EXPECT_EQ(split.command, kCommand);
    EXPECT_EQ(split.time, kNow);
    EXPECT_EQ(split.nonce, 42u);

    struct Row {
        const char *name;
        std::string text;
        const CommandKey *by;
        std::int64_t now;
        SealVerdict verdict;
    };
    const CommandKey other("another secret");
    std::string changedText = sealed;
    // The length and the ending stay the same, so the text still splits as sealed and the change
    // shows up in Check.
    changedText[kCommand.find("Front")] = 'B'; // another door, same seal
    std::string changedMac = sealed;
    // The last digit is swapped for another valid one, so that the seal stays well formed and is
    // found Wrong, not Missing.
    changedMac.back() = changedMac.back() == '0' ? '1' : '0';
    // The lifetime counts in both directions and includes its last second. The two extreme times
    // carry a correct seal and fail on age alone; for INT64_MIN a plain "now minus time" would
    // overflow.
    const Row rows[] = {
        {"sealed now", sealed, &key, kNow, SealVerdict::Valid},
        {"at the end of its lifetime", sealed, &key, kNow + kSealLifetimeSeconds, SealVerdict::Valid},
        {"from a clock a little ahead", sealed, &key, kNow - kSealLifetimeSeconds, SealVerdict::Valid},
        {"too old", sealed, &key, kNow + kSealLifetimeSeconds + 1, SealVerdict::Stale},
        {"from the future", sealed, &key, kNow - kSealLifetimeSeconds - 1, SealVerdict::Stale},
        {"another key", sealed, &other, kNow, SealVerdict::Wrong},
        {"the text changed", changedText, &key, kNow, SealVerdict::Wrong},
        {"the seal changed", changedMac, &key, kNow, SealVerdict::Wrong},
        {"no seal", kCommand, &key, kNow, SealVerdict::Missing},
        {"a seal from the far past", key.Seal(kCommand, INT64_MIN, 1), &key, kNow, SealVerdict::Stale},
        {"a seal from the far future", key.Seal(kCommand, INT64_MAX, 1), &key, kNow, SealVerdict::Stale},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.by->Check(SplitSeal(row.text), row.now), row.verdict) << row.name;
}

TEST(CommandSeal, OnlyAWellFormedEndingIsTakenForASeal) {
    // Sealing no text gives the bare seal, from which the rows below build broken ones: the mark
    // "`#" and 96 lower-case hexadecimal digits.
    const std::string seal = CommandKey("k").Seal("", kNow, 7);
    const struct {
        const char *name;
        std::string text;
        bool sealed;
    } rows[] = {
        {"a command alone", kCommand, false},
        {"a seal alone", seal, true},
        {"upper-case digits", kCommand + "`#" + std::string(96, 'A'), false},
        {"one digit short", kCommand + seal.substr(0, seal.size() - 1), false},
        {"another mark", kCommand + "`$" + seal.substr(2), false},
        {"a seal with text after it", kCommand + seal + ")", false},
        {"shorter than a seal", "`#00", false},
    };
    for (const auto &row : rows) {
        const SealedText split = SplitSeal(row.text);
        EXPECT_EQ(split.sealed, row.sealed) << row.name;
        if (!row.sealed) {
            // Without a seal nothing is cut off, not even an ending that nearly is one.
            EXPECT_EQ(split.command, row.text) << row.name << ": all command";
        }
    }
}

TEST(CommandSeal, EachSealIsNewAndTheSameSecretGivesTheSameKey) {
    // Two keys made separately from one secret, as sender and server each make their own.
    const CommandKey key("s"), again("s");
    const std::string first = key.Seal(kCommand), second = key.Seal(kCommand);
    EXPECT_NE(first, second) << "a fresh random number each time";
    // Seal without a time uses the current one, so the check needs SealClock(); against kNow the
    // seal would be out of its lifetime.
    EXPECT_EQ(again.Check(SplitSeal(first), SealClock()), SealVerdict::Valid);
}

} // namespace
} // namespace orvessa::test
