// Updates lose nothing: a row changed or deleted by another program since it was read is not
// overwritten, and Modify is an atomic read-modify-write, on both engines.
#include "px_fixture.h"

#include <algorithm>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace pxtest;
using orvessa::dbengine::kRecordChanged;
using orvessa::dbengine::kRowDeleted;
using orvessa::dbengine::kRowNotFound;

class UpdateTest : public TableLayerTest {
protected:
    void SetUp() override {
        TableLayerTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(door.Create());
        fill(door, {{"Ctr", "A", 0, 0, "F"}, {"Dock", "B", 5, 1, "F"}});
    }

    double countOf(const char *name, const char *zone) {
        pxDoorRecord row(name, zone);
        EXPECT_TRUE(door.Find(row)) << name;
        return row.Count;
    }

    // Runs body in `processes` child processes, each with its own links to the server, and
    // answers whether every child ended with 0.
    bool inChildren(int processes, const std::function<int()> &body) {
        orvessa::dbengine::shutdown(); // no idle handle may cross the fork
        std::vector<pid_t> children;
        for (int p = 0; p < processes; ++p) {
            const pid_t child = fork();
            if (child < 0)
                return false;
            if (child == 0) {
                ownSqlLinksInChild();
                _exit(body());
            }
            children.push_back(child);
        }
        bool allZero = true;
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            allZero = allZero && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return allZero;
    }

    pxDoor door;
};
PX_ON_BOTH_ENGINES(UpdateTest);

// What another table object (another program, as far as the row is concerned) does between
// our read and our update decides the answer.
TEST_P(UpdateTest, RowChangedOrDeletedSinceReadIsNotOverwritten) {
    struct Case {
        const char *name;
        std::function<void(pxDoor &)> meanwhile;
        bool updated;
        std::vector<orvessa::dbengine::Result> results; // what LastResult may say on failure
        double countAfter;                              // -1: the row is gone
    };
    const Case cases[] = {
        {"nothing happened", [](pxDoor &) {}, true, {}, 7},
        {"another count written", [](pxDoor &t) { pxDoorRecord r("Dock", "B", 6, 1, "F"); t.Update(r); }, false,
         {kRecordChanged}, 6},
        {"only a flag written", [](pxDoor &t) { pxDoorRecord r("Dock", "B", 5, 1, "I"); t.Update(r); }, false,
         {kRecordChanged}, 5},
        {"the same values written again", [](pxDoor &t) { pxDoorRecord r("Dock", "B", 5, 1, "F"); t.Update(r); },
         true, {}, 7},
        {"row deleted", [](pxDoor &t) { pxDoorRecord r("Dock", "B"); t.Delete(r); }, false,
         {kRowNotFound, kRowDeleted}, -1},
    };
    for (const auto &c : cases) {
        pxDoorRecord reset("Dock", "B", 5, 1, "F");
        door.Delete(reset);
        ASSERT_TRUE(door.Insert(reset)) << c.name;
        pxDoorRecord row("Dock", "B");
        ASSERT_TRUE(door.Find(row)) << c.name;
        pxDoor other;
        c.meanwhile(other);
        row.Count = 7;
        TakeLastDbError();
        EXPECT_EQ(door.Update(row), c.updated) << c.name;
        if (!c.updated) {
            EXPECT_NE(std::find(c.results.begin(), c.results.end(), door.LastResult()), c.results.end())
                << c.name << ": " << door.LastResult();
            // What an editor shows of the refusal.
            EXPECT_EQ(TakeLastDbError(), door.LastResult()) << c.name;
        }
        pxDoorRecord after("Dock", "B");
        const double countAfter = door.Find(after) ? after.Count : -1;
        EXPECT_EQ(countAfter, c.countAfter) << c.name;
    }
}

// A rename held to the row as read (Dock/B becomes Yard/C with a new count): what another
// table object did to the old row meanwhile decides, and a refusal changes nothing.
TEST_P(UpdateTest, RenameOfARowChangedOrDeletedSinceReadIsRefused) {
    using orvessa::dbengine::kDuplicateKey;
    struct Case {
        const char *name;
        std::function<void(pxDoor &)> meanwhile;
        bool replaced;
        orvessa::dbengine::Result result; // LastResult on a refusal
        double oldCountAfter;             // -1: no row under the old key
    };
    const Case cases[] = {
        {"nothing happened", [](pxDoor &) {}, true, 0, -1},
        {"another count written", [](pxDoor &t) { pxDoorRecord r("Dock", "B", 6, 1, "F"); t.Update(r); }, false,
         kRecordChanged, 6},
        {"row deleted", [](pxDoor &t) { pxDoorRecord r("Dock", "B"); t.Delete(r); }, false, kRowNotFound, -1},
        {"new key taken meanwhile", [](pxDoor &t) { pxDoorRecord r("Yard", "C", 3, 0, "F"); t.Insert(r); }, false,
         kDuplicateKey, 5},
    };
    for (const auto &c : cases) {
        for (const char *key : {"Dock", "Yard"}) {
            pxDoorRecord gone(key, key[0] == 'D' ? "B" : "C");
            door.Delete(gone);
        }
        pxDoorRecord reset("Dock", "B", 5, 1, "F");
        ASSERT_TRUE(door.Insert(reset)) << c.name;
        pxDoorRecord old("Dock", "B");
        ASSERT_TRUE(door.Find(old)) << c.name;
        pxDoor other;
        c.meanwhile(other);
        pxDoorRecord renamed(old);
        std::snprintf(renamed.Name, sizeof renamed.Name, "Yard");
        std::snprintf(renamed.Zone, sizeof renamed.Zone, "C");
        renamed.Count = 7;
        TakeLastDbError();
        EXPECT_EQ(door.ReplaceAsRead(old, renamed), c.replaced) << c.name;
        if (!c.replaced) {
            EXPECT_EQ(door.LastResult(), c.result) << c.name;
            EXPECT_EQ(TakeLastDbError(), c.result) << c.name << ": what an editor shows";
        }
        pxDoorRecord before("Dock", "B"), after("Yard", "C");
        EXPECT_EQ(door.Find(before) ? before.Count : -1, c.oldCountAfter) << c.name;
        const double newCount = door.Find(after) ? after.Count : -1;
        EXPECT_EQ(newCount, c.replaced ? 7 : c.result == kDuplicateKey ? 3 : -1) << c.name;
    }
    // A row never read is renamed as Replace renames it.
    pxDoorRecord byHand("Yard", "C"), back("Dock", "B", 9, 0, "F");
    ASSERT_TRUE(door.Delete(back));
    EXPECT_TRUE(door.ReplaceAsRead(byHand, back));
    EXPECT_EQ(countOf("Dock", "B"), 9);
}

// The check follows the row it was read for: a row updated twice, a copy of a read row, a
// row written with trailing blanks, and a row built by hand (never read) behave as a user
// would expect.
TEST_P(UpdateTest, WhatARowRemembersOfItsRead) {
    pxDoorRecord row("Dock", "B");
    ASSERT_TRUE(door.Find(row));
    row.Count = 8;
    ASSERT_TRUE(door.Update(row));
    row.Count = 9;
    EXPECT_TRUE(door.Update(row)) << "our own write is what we last read";

    pxDoorRecord copy(row);
    pxDoor other;
    pxDoorRecord changer("Dock", "B", 1, 1, "F");
    ASSERT_TRUE(other.Update(changer));
    copy.Count = 10;
    EXPECT_FALSE(door.Update(copy)) << "a copy carries the read it was copied from";
    EXPECT_EQ(countOf("Dock", "B"), 1);

    pxDoorRecord byHand("Dock", "B", 11, 1, "F");
    EXPECT_TRUE(door.Update(byHand)) << "a row never read is written as before";
    EXPECT_EQ(countOf("Dock", "B"), 11);

    pxDoorRecord blanks("Dock", "B");
    ASSERT_TRUE(door.Find(blanks));
    std::snprintf(blanks.Flags, sizeof blanks.Flags, " ");
    ASSERT_TRUE(door.Update(blanks));
    blanks.Count = 12;
    EXPECT_TRUE(door.Update(blanks)) << "a text stored without its trailing blank is the same text";

    pxDoorRecord gate("Ctr", "A");
    ASSERT_TRUE(door.Find(gate));
    std::snprintf(gate.Name, sizeof gate.Name, "Dock");
    std::snprintf(gate.Zone, sizeof gate.Zone, "B");
    gate.Count = 13;
    EXPECT_TRUE(door.Update(gate)) << "a read of another row says nothing about this one";
    EXPECT_EQ(countOf("Dock", "B"), 13);
}

TEST_P(UpdateTest, ModifyReadsUnderLockAndWritesWhatChangeMade) {
    pxDoorRecord row("Dock", "B");
    EXPECT_TRUE(door.Modify(row, [](pxRecord &r) {
        static_cast<pxDoorRecord &>(r).Count += 1;
        return true;
    }));
    EXPECT_EQ(row.Count, 6);
    EXPECT_EQ(countOf("Dock", "B"), 6);
    EXPECT_FALSE(door.Modify(row, [](pxRecord &r) {
        static_cast<pxDoorRecord &>(r).Count = 100;
        return false;
    }));
    EXPECT_EQ(countOf("Dock", "B"), 6) << "a change that says no writes nothing";
    pxDoorRecord missing("Gone", "Z");
    bool called = false;
    EXPECT_FALSE(door.Modify(missing, [&](pxRecord &) { return called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(door.LastResult(), kRowNotFound);
    // The table is free again: another writer gets through at once.
    pxDoor other;
    pxDoorRecord next("Dock", "B", 7, 1, "F");
    EXPECT_TRUE(other.Update(next));
}

// Two programs each add one to one row 1,000 times: with Find, Update and a retry when the
// row changed meanwhile, and with Modify. Not one increment is lost. On a loaded machine a
// call may also give up on the busy time-out; that is retried too, a few times in a row at
// most, and the final count still has to be exact.
TEST_P(UpdateTest, TwoProcessIncrementsEndAtExactlyTwoThousand) {
    constexpr int kEach = 1000;
    constexpr int kMostBusyInARow = 20;
    const bool retried = inChildren(2, [&] {
        pxDoor table;
        for (int i = 0, busy = 0; i < kEach;) {
            pxDoorRecord row("Ctr", "A");
            const bool found = table.Find(row);
            row.Count += 1;
            if (found && table.Update(row)) {
                ++i;
                busy = 0;
            } else if (!found || table.LastResult() != kRecordChanged) {
                if (++busy > kMostBusyInARow)
                    return 3;
            }
        }
        return 0;
    });
    EXPECT_TRUE(retried);
    EXPECT_EQ(countOf("Ctr", "A"), 2 * kEach);

    const bool modified = inChildren(2, [&] {
        pxDoor table;
        for (int i = 0, busy = 0; i < kEach;) {
            pxDoorRecord row("Ctr", "A");
            const bool done = table.Modify(row, [](pxRecord &r) {
                static_cast<pxDoorRecord &>(r).Count += 1;
                return true;
            });
            if (done) {
                ++i;
                busy = 0;
            } else if (++busy > kMostBusyInARow) {
                return 4;
            }
        }
        return 0;
    });
    EXPECT_TRUE(modified);
    EXPECT_EQ(countOf("Ctr", "A"), 4 * kEach);
}
