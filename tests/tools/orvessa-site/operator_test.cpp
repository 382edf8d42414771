// The first operator of a site, made by the real site tool and checked by the real logon box.
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "custlib/operator_accounts.h"
#include "platform/ui/test_hooks.h"
#include "tests/custlib/logon_driver.h"
#include "tests/support/pg_shared.h"
#include "tests/support/temp_site.h"
#include "tests/tools/orvessa-site/site_tool_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <vector>

using namespace orvessa;
using test::RunSiteTool;
using test::ToolRun;

namespace {

// Adds operators to temporary sites with the site tool, then logs on in this process to check that
// what the tool stored is what the logon box accepts. Passwords reach the tool on descriptor 3 or
// are typed at a pseudo-terminal, and the tests search its output both for the expected messages
// and for passwords that must not appear. The tool runs in a process of its own, so the two sides
// meet only in the site's stored data: its table file, or the SQL server in the last test.
const std::vector<std::string> addAdmin{"--operator", "ADMIN", "--password-fd", "3"};

bool Says(const ToolRun &run, const std::string &text) { return run.output.find(text) != std::string::npos; }

// The logon box over the site's operator table, in the mode the site uses, with the texts
// typed as an operator would.
struct Logon {
    int result = 0;
    OperatorAccount row;
};
// Runs one logon attempt and hands back the box's result with the operator row it was given to
// fill. The tool's process cannot set this process's UsingSql, so the caller chooses the mode,
// which has to match where the tool stored the operator.
Logon LogOn(const std::string &userId, const std::string &password, bool sqlMode = false) {
    UsingSql = sqlMode;
    Logon logon;
    {
        // The inner block ends the table and the manager before the SQL connections are replaced
        // below, so nothing that might use a connection outlives it. Resetting the connections and
        // the flag keeps one attempt from affecting the next.
        pxManager manager("Commander");
        pxOperator table;
        OperatorTableAccounts accounts(table);
        ui::BoxRecorder boxes;
        logon.result = test::RunLogon({accounts, logon.row}, QString::fromStdString(userId),
                                      QString::fromStdString(password));
    }
    pxSqlConnections() = pxConnections{};
    UsingSql = false;
    return logon;
}

} // namespace

TEST(SiteOperators, NewSiteSaysItHasNoneAndTheFirstOperatorLogsOnWithEveryRight) {
    test::TempSite site;
    const ToolRun fresh = RunSiteTool();
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_TRUE(Says(fresh, "Operators:   none")) << fresh.output;
    EXPECT_TRUE(Says(fresh, "--operator USERID")) << fresh.output;

    // 15 characters: the longest password the logon box takes.
    const ToolRun added = RunSiteTool(addAdmin, "Fifteen-chars-7\n");
    ASSERT_EQ(added.status, 0) << added.output;
    EXPECT_TRUE(Says(added, "\"ADMIN\" added, with every privilege (Privilege Mask 131071)")) << added.output;
    EXPECT_TRUE(Says(added, "Operators:   1 in ")) << added.output;

    const Logon admin = LogOn("ADMIN", "Fifteen-chars-7");
    EXPECT_EQ(admin.result, ui::IdOk);
    // 131071 is 2^17 - 1, so the seventeen lowest bits of the mask are all set.
    EXPECT_EQ(admin.row.privilegeMask, 131071);
    EXPECT_EQ(admin.row.passwordHash.find("Fifteen-chars-7"), std::string::npos) << "only the hash is stored";
    // Only the fifteenth character differs, so this logon would succeed if the last character were
    // dropped when storing or checking.
    EXPECT_EQ(LogOn("ADMIN", "Fifteen-chars-8").result, ui::IdCancel);

    // Taken: refused before any password is read, and the account stays as it was.
    const ToolRun again = RunSiteTool(addAdmin, "Another-one-1\n");
    EXPECT_EQ(again.status, 1) << again.output;
    EXPECT_TRUE(Says(again, "operator \"ADMIN\" exists already and is kept as it was")) << again.output;
    EXPECT_EQ(LogOn("ADMIN", "Fifteen-chars-7").result, ui::IdOk);
    // Together with the line above, this shows that the refused second run did not replace the
    // stored password.
    EXPECT_EQ(LogOn("ADMIN", "Another-one-1").result, ui::IdCancel);
    EXPECT_TRUE(Says(RunSiteTool(), "Operators:   1 in ")) << "a plain run counts the operators";
}

TEST(SiteOperators, RefusesWhatTheLogonBoxCouldNeverAccept) {
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        // nullopt leaves descriptor 3 without a pipe, while an empty string gives a pipe that is
        // at its end at once. That separates "nothing on the descriptor" from the cases with no
        // descriptor at all.
        std::optional<std::string> descriptor3;
        // 1 is expected for a request that is understood but refused, 2 for a command line that
        // gets the usage text.
        int status;
        const char *says;
    } cases[] = {
        {"user id longer than its field", {"--operator", "SIXTEEN-LETTERS1", "--password-fd", "3"}, "Secret7\n", 1,
         "longer than the 15 characters of its field"},
        {"empty user id", {"--operator", "", "--password-fd", "3"}, "Secret7\n", 1, "An Operator Must Have a User ID."},
        {"empty password line", addAdmin, "\n", 1, "an empty password is refused"},
        {"nothing on the descriptor", addAdmin, "", 1, "an empty password is refused"},
        {"password of 16 characters", addAdmin, "Sixteen-chars-78\n", 1, "longer than the 15 characters the logon box"},
        {"password ending in a blank", addAdmin, "Secret7 \n", 1, "The last letter of a Password cannot be a space."},
        {"descriptor that is not open", {"--operator", "ADMIN", "--password-fd", "9"}, std::nullopt, 1,
         "cannot read the password from descriptor 9"},
        {"no terminal and no descriptor", {"--operator", "ADMIN"}, std::nullopt, 1, "not a terminal"},
        {"descriptor without an operator", {"--password-fd", "3"}, "Secret7\n", 2, "usage:"},
        {"descriptor that is no number", {"--operator", "ADMIN", "--password-fd", "x3"}, "Secret7\n", 2, "usage:"},
        {"operator without a user id", {"--operator"}, std::nullopt, 2, "usage:"},
    };
    // All cases share this site, so each must leave it without operators; an account added by one
    // would also fail the count after the later ones.
    test::TempSite site;
    ASSERT_EQ(RunSiteTool().status, 0);
    for (const Case &c : cases) {
        const ToolRun run = RunSiteTool(c.arguments, c.descriptor3);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
        EXPECT_TRUE(Says(run, c.says)) << c.name << "\n" << run.output;
        EXPECT_FALSE(Says(run, "Secret7")) << c.name << ": the password is never printed\n" << run.output;
        EXPECT_TRUE(Says(RunSiteTool(), "Operators:   none")) << c.name << ": no operator was added";
    }
}

namespace {

// The tool with a pseudo-terminal as its standard input, output and error, answering each
// prompt as it appears with the next typed line.
struct TerminalRun {
    ToolRun run;
    bool echoBackOn = false; // the terminal echoes again once the tool is done
};
// Plays the person at the keyboard: it reads what the tool prints, types the next line when its
// prompt shows, and goes on until the tool exits or a minute has passed.
TerminalRun TypeAtTerminal(const std::vector<std::string> &arguments, std::vector<std::string> typed) {
    TerminalRun result;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return result;
    }
    // The argument pointers refer to the words inside this object, so it has to stay alive until
    // posix_spawn has returned.
    test::ToolCommand command(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_adddup2(&actions, slave, fd);
    // The actions run in the order they were added, so the slave is closed only after its three
    // copies exist. Closing the master leaves this process as the only holder of that end.
    posix_spawn_file_actions_addclose(&actions, master);
    posix_spawn_file_actions_addclose(&actions, slave);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, SITE_TOOL, &actions, nullptr, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << SITE_TOOL;
        return result;
    }
    // Each line is typed once the prompt for it has appeared; a prompt comes only after the
    // tool has turned the echo off.
    std::size_t answered = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int exited = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        // The wait of 50 ms is short so that a tool that prints nothing still has its exit noticed
        // below.
        if (poll(&p, 1, 50) > 0) {
            char buffer[512];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0)
                result.run.output.append(buffer, static_cast<std::size_t>(got));
        }
        // Counted afresh over all output so far, because a prompt may arrive split over two reads.
        // After the first prompt, prompts is 1 and answered is 0, so one line is typed; then both
        // are 1 and nothing more is typed until the second prompt appears.
        std::size_t prompts = 0;
        for (const char *prompt : {"Password for operator", "The same password again"})
            prompts += Says(result.run, prompt);
        if (answered < typed.size() && answered < prompts) {
            const std::string line = typed[answered++] + "\n";
            EXPECT_EQ(write(master, line.data(), line.size()), ssize_t(line.size()));
        }
        int wait = 0;
        // WNOHANG makes this a glance and not a wait, so the loop can keep reading and typing.
        if (waitpid(pid, &wait, WNOHANG) == pid) {
            exited = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
            break;
        }
    }
    // A tool still running at the deadline is killed and waited for; exited keeps its -1, which no
    // expected status matches.
    if (exited < 0 && kill(pid, SIGKILL) == 0)
        test::WaitForTool(pid);
    // Picks up what the tool printed between the last read and its exit. This process still holds
    // the slave open, so no end of file would come; the loop stops when poll finds nothing
    // waiting.
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 0) > 0;) {
        char buffer[512];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.run.output.append(buffer, static_cast<std::size_t>(got));
    }
    result.run.status = exited;
    termios settings{};
    // The echo setting belongs to the terminal and not to the tool, so it can still be read here
    // after the exit, as long as the slave is open.
    result.echoBackOn = tcgetattr(slave, &settings) == 0 && (settings.c_lflag & ECHO);
    close(master);
    close(slave);
    return result;
}

} // namespace

TEST(SiteOperators, PasswordTypedAtATerminalIsNeverShown) {
    test::TempSite site;
    const TerminalRun slip = TypeAtTerminal({"--operator", "ADMIN"}, {"Secret7", "Secret8"});
    EXPECT_EQ(slip.run.status, 1) << slip.run.output;
    EXPECT_TRUE(Says(slip.run, "the two passwords differ; no operator was added")) << slip.run.output;
    // The shared beginning "Secret" covers both typed passwords in one search.
    EXPECT_FALSE(Says(slip.run, "Secret")) << slip.run.output;
    EXPECT_TRUE(slip.echoBackOn);
    EXPECT_TRUE(Says(RunSiteTool(), "Operators:   none")) << "a slip adds no operator";

    // The same user id in the same site must now work, so the slip before it left nothing that
    // blocks a second try.
    const TerminalRun typed = TypeAtTerminal({"--operator", "ADMIN"}, {"Secret7", "Secret7"});
    ASSERT_EQ(typed.run.status, 0) << typed.run.output;
    EXPECT_TRUE(Says(typed.run, "Password for operator ADMIN: ")) << typed.run.output;
    EXPECT_FALSE(Says(typed.run, "Secret7")) << typed.run.output;
    EXPECT_TRUE(typed.echoBackOn);
    EXPECT_EQ(LogOn("ADMIN", "Secret7").result, ui::IdOk);
}

TEST(SiteOperators, SqlSiteKeepsItsOperatorsOnTheServer) {
    if (!test::sharedCluster().running())
        GTEST_SKIP() << "no PostgreSQL server here: " << test::sharedCluster().failure();
    // The server is shared between tests, and operators left from an earlier one would spoil the
    // "none" expected below.
    test::emptySqlDatabase();
    test::TempSite site;
    // Written before the tool's first run, because this text is what tells the tool to use the
    // server.
    site.writeIni("[Commander]\nDataBaseDir=C:\\Orvessa\\Data\\\nHistoryDir=C:\\Orvessa\\History\\\n" +
                  test::sqlIniSection() + "UsingSql=1\n");

    const ToolRun fresh = RunSiteTool();
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_TRUE(Says(fresh, "Operators:   none in table \"operator\" on the SQL server")) << fresh.output;

    const ToolRun added = RunSiteTool(addAdmin, "Secret7\n");
    ASSERT_EQ(added.status, 0) << added.output;
    EXPECT_TRUE(Says(added, "Operators:   1 in table \"operator\" on the SQL server")) << added.output;
    const Logon admin = LogOn("ADMIN", "Secret7", true);
    EXPECT_EQ(admin.result, ui::IdOk);
    EXPECT_EQ(admin.row.privilegeMask, 131071);
    EXPECT_EQ(LogOn("ADMIN", "Secret8", true).result, ui::IdCancel);
    // User id and password are right and only the mode differs, so the refusal shows that the
    // operator went to the server alone.
    EXPECT_EQ(LogOn("ADMIN", "Secret7", false).result, ui::IdCancel) << "the table file holds no operator";
}
