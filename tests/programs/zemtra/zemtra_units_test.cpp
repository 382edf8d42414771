// The I/O server started on a site where a program was killed in the middle of a unit of work
// (table files): before it loads any door's cards it takes the unit up as the configuration
// programs do, undoing one not committed and finishing a committed one's door-card changes. A
// committed unit whose work it does not know stays for the next program, and it starts anyway.
#include "common/pxunit.h"
#include "dbshell/door_cards/door_card_plan.h"
#include "platform/dbengine/dbengine.h"
#include "tables/door_cards.h"
#include "tests/programs/zemtra/server_site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvessa::test {
namespace {

constexpr int kDoor = 1;

// The door's rows, "flags:card" sorted.
std::string doorRows() {
    std::vector<std::string> rows;
    pxDoorCard table(kDoor);
    pxDoorCardRecord row;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        rows.push_back(std::string(row.Text("Flags")) + ":" + row.Text("Card"));
    table.SelectEnd();
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const std::string &one : rows)
        text += (text.empty() ? "" : " ") + one;
    return text;
}

bool addRow(pxDoorCard &table, const std::string &card) {
    pxDoorCardRecord row;
    row.SetText("Flags", "F");
    row.SetText("Card", card);
    row.SetNumber("Intervals", 0);
    return table.Insert(row);
}

std::size_t journals() {
    std::error_code error;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(pxUnit::JournalFolder(), error),
                                                  std::filesystem::directory_iterator{}));
}

// A program of its own changes the door's rows within a unit (card 1009 in, 1001 out), commits
// it with that work or not, and is killed.
void killedInAUnit(const std::string &kind, const std::string &text) {
    dbengine::shutdown(); // no table handle crosses the fork
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pxUnit unit("access group");
        if (!unit.Begun())
            ::_exit(2);
        pxDoorCard table(kDoor);
        pxDoorCardRecord gone;
        gone.SetText("Flags", "F");
        gone.SetText("Card", "1001");
        if (!addRow(table, "1009") || !table.Delete(gone))
            ::_exit(3);
        if (!kind.empty() && !unit.Commit(kind, text))
            ::_exit(4);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
}

std::string planAdding(const char *card) {
    DoorCardPlan plan;
    CardTextList cards, doors;
    cards.Add(nstring(card));
    doors.Add(nstring(std::to_string(kDoor).c_str()));
    plan.Add(cards, doors, true);
    return plan.Text();
}

TEST(ZemtraUnits, AUnitAKilledProgramLeftIsTakenUpBeforeTheServerRuns) {
    struct Case {
        const char *name;
        std::string kind, text;
        std::string rows;
        std::size_t journalsLeft;
    };
    const Case cases[] = {
        {"not committed: undone", "", "", "F:1001 F:1002", 0},
        {"committed: its door cards finished", kDoorCardFinisher, planAdding("1005"), "F:1002 F:1005 F:1009", 0},
        {"committed, work the server does not know: left", "no such work", "x", "F:1002 F:1009", 1},
    };
    for (const Case &c : cases) {
        ServerSite site;
        {
            pxManager manager("Commander");
            pxDoorCard table(kDoor);
            ASSERT_TRUE(table.Create()) << c.name;
            ASSERT_TRUE(addRow(table, "1001") && addRow(table, "1002")) << c.name;
            killedInAUnit(c.kind, c.text);
            ASSERT_EQ(journals(), 1u) << c.name;
            dbengine::shutdown();
        }
        Zemtra server;
        ASSERT_TRUE(server.logSays("IOServer: running")) << c.name << "\n" << server.log();
        server.signal(SIGTERM);
        EXPECT_EQ(server.exitCode(kCloseWithinMs), 0) << c.name << "\n" << server.log();
        pxManager manager("Commander");
        EXPECT_EQ(journals(), c.journalsLeft) << c.name << "\n" << server.log();
        EXPECT_EQ(doorRows(), c.rows) << c.name << "\n" << server.log();
        dbengine::shutdown();
    }
}

} // namespace
} // namespace orvessa::test
