// The access-group save killed at random moments: afterwards (the next program's opening of
// the tables taking up what the killed one left) no unit is half-done. Every door holds the
// card rows of the group as its rows say it is, old or new, and every table file opens and
// passes the integrity check. On table files and on the SQL server.
#include "card/access/access_group_save.h"
#include "common/pxunit.h"
#include "tests/dbshell/door_cards/door_card_fixture.h"
#include "tests/support/table_file_check.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace shelltest;

namespace {

constexpr int kDoors = 12, kCards = 300;

// Group G with schedules on every door; each save gives it card group CG (every card to every
// door, "F") or takes CG away (every card marked at every door, "D"), in turn.
class AccessGroupKillTest : public DoorCardTest {
protected:
    void SetUp() override {
        DoorCardTest::SetUp();
        if (IsSkipped())
            return;
        orvessa::RegisterDoorCardFinisher(); // as the card program's start does
        for (auto create : {+[] { return pxCardGroupName().Create(); }, +[] { return pxFloorSchedule().Create(); },
                            +[] { return pxAccessSchedule().Create(); }, +[] { return pxAccessInterval().Create(); }})
            ASSERT_TRUE(create());
        addTimeSchedule("I1-1", "<Always>");
        for (int apm = 1; apm <= kDoors / 2; ++apm) {
            addApm("4420", "Y", "A" + std::to_string(apm));
            for (int address : {20, 21}) {
                const int door = 2 * apm - 1 + (address - 20);
                addPointAt("D" + std::to_string(door), "Access", address, std::to_string(door), "",
                           "A" + std::to_string(apm));
            }
        }
        pxCardGroupNameRecord cardGroup;
        cardGroup.SetText("Name", "CG");
        cardGroup.SetText("CGHash", "1");
        ASSERT_TRUE(pxCardGroupName().Insert(cardGroup));
        {
            pxCard cards;
            pxCardGroups members;
            ASSERT_TRUE(members.BeginChanges());
            for (int c = 1; c <= kCards; ++c) {
                const std::string number = std::to_string(1000 + c);
                addCard(number);
                pxCardGroupsRecord member;
                member.SetText("Name", "CG");
                member.SetText("Number", number);
                ASSERT_TRUE(members.Insert(member));
                cardNumbers.push_back(number);
            }
            ASSERT_TRUE(members.EndChanges());
        }
        std::sort(cardNumbers.begin(), cardNumbers.end());
        addAccessGroup("G", -1);
        for (int door = 1; door <= kDoors; ++door) {
            addAccessSchedule("G", "D" + std::to_string(door), std::to_string(door), "<Always>");
            pxDoorCard(door).Create();
        }
    }

    static bool holdsCardGroup() {
        pxAGCGRecord link;
        link.SetText("AGName", "G");
        link.SetText("CGName", "CG");
        return pxAGCG().Find(link);
    }

    // One save, from the rows as they stand: CG joins G, or leaves it.
    static int toggle() {
        AccessGroupEditData data;
        data.Load("G");
        AccessGroupMembers members;
        if (holdsCardGroup()) {
            members.removedCardGroups.Add(nstring("CG"));
        } else {
            members.memberCardGroups.Add(nstring("CG"));
            members.addedCardGroups.Add(nstring("CG"));
        }
        AccessGroupSaveHost host;
        AccessGroupSave saver(data, members, host);
        return saver.SaveChanges(AccessGroupSave::kEditGroup, "G", "G");
    }

    // The saves of a program of its own, until it is killed; each one ended is told on report.
    [[noreturn]] void saveUntilKilled(int report) {
        if (GetParam() == Engine::sql) {
            // The test's connections are not the child's: let go of them without a word to
            // the server, and open its own.
            auto &connections = pxSqlConnections();
            (void)connections.main.release();
            for (auto &slot : connections.query)
                (void)slot.release();
            new pxManager("Hardware Setup");
        }
        for (int saved = 1;; ++saved) {
            if (toggle() != 0)
                ::_exit(3);
            if (::write(report, &saved, sizeof saved) != static_cast<ssize_t>(sizeof saved))
                ::_exit(4);
        }
    }

    // What every door must hold while G holds CG (true) or not.
    std::string expectedRows(bool member, bool everSaved) const {
        if (!member && !everSaved)
            return "";
        std::string rows;
        for (const std::string &card : cardNumbers)
            rows += std::string(rows.empty() ? "" : " ") + (member ? "F:" : "D:") + card + "/0";
        return rows;
    }

    std::vector<std::string> cardNumbers;
};

TEST_P(AccessGroupKillTest, ASaveKilledAtAnyMomentLeavesNoDoorHalfDone) {
    const bool files = GetParam() == Engine::tables;
    const int rounds = files ? 14 : 10;
    std::mt19937 random(20261225);
    int saves = 0, undone = 0, finished = 0;
    for (int round = 0; round < rounds; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        orvessa::dbengine::shutdown(); // no connection to a table file crosses the fork
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            saveUntilKilled(pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // The first round lets one save end before its kill, however busy the machine.
        if (round == 0) {
            int n = 0;
            if (::read(pipeFds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n))
                ++saves;
        }
        // A save on the server takes longer: the kills are spread over a few of its saves too.
        const int longest = files ? 300 : 1500;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, longest)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the saving program stopped by itself, status "
                                         << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        for (int n = 0; ::read(pipeFds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);)
            ++saves;
        ::close(pipeFds[0]);

        // The next program takes up what the killed one left.
        const auto journals = [] {
            std::error_code error;
            return std::distance(std::filesystem::directory_iterator(pxUnit::JournalFolder(), error),
                                 std::filesystem::directory_iterator{});
        };
        const auto left = journals();
        const bool memberBefore = holdsCardGroup();
        ASSERT_EQ(pxUnit::RecoverUnits(), 0) << "round " << round;
        if (left > 0)
            ++(holdsCardGroup() != memberBefore ? undone : finished);
        EXPECT_EQ(journals(), 0) << "round " << round;

        const bool member = holdsCardGroup();
        const std::string expected = expectedRows(member, saves > 0 || round > 0);
        for (int door = 1; door <= kDoors; ++door) {
            const std::string rows = doorRows(door);
            // Before the first save ends, the doors may still be empty.
            if (rows.empty() && !member)
                continue;
            EXPECT_EQ(rows, expected) << "round " << round << ", door " << door << ": half a save ("
                                      << (member ? "G holds CG" : "G without CG") << ")";
        }
        EXPECT_EQ(agHashOf("G"), "-1") << "round " << round;
        pxAccessSchedule schedules;
        EXPECT_EQ(schedules.RecordCount(), kDoors) << "round " << round;
        if (files) {
            orvessa::dbengine::shutdown();
            EXPECT_EQ(orvessa::test::damagedTableFiles(site.root() / "data"), std::vector<std::string>{}) << "round " << round;
        }
    }
    EXPECT_GT(saves, 0) << "no save ever ended: the test proves little";
    if (files) {
        std::printf("saves ended: %d; units taken up after a kill: %d undone, %d finished\n", saves, undone, finished);
        EXPECT_GE(undone + finished, rounds / 2) << "few kills came in the middle of a save: the test proves little";
    }
    // The saves go on from what the kills left.
    EXPECT_EQ(toggle(), 0);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, AccessGroupKillTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
