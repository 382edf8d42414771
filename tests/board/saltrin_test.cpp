// The version reader saltrin: the report's lines for records of note, and the real program on
// simulated boards that start at once, at the second try or not at all. Without an operator its
// boxes are logged on stderr, where the whole report is read back.
#include "board/saltrin_report.h"
#include "tests/support/temp_site.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace orvessa;

namespace {

// The status stays -1 when the pipe or the start fails, and is also -1 when a signal ends the
// program, so a test that expects 0 fails in these cases too.
struct ProgramRun {
    int status = -1;
    std::string errors;
};

// Runs saltrin headless in the test's site; its standard error.
ProgramRun RunSaltrin() {
    ProgramRun run;
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the child. The copy made on descriptor 2 below
    // does not inherit that flag, so the child still has its standard error.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    char program[] = SALTRIN_PROGRAM, platform[] = "-platform", offscreen[] = "offscreen";
    char *argv[] = {program, platform, offscreen, nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, hence the test against 0
    // below.
    const int spawned = posix_spawn(&pid, SALTRIN_PROGRAM, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the read loop: while it is open, read would wait for
    // more and not report the end of the data.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return run;
    }
    char buffer[512];
    // The pipe is emptied before waitpid. Waiting first could hang both sides if the child filled
    // the pipe and blocked on writing. A read interrupted by a signal is tried again; another
    // error ends the loop with what has been collected.
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            run.errors.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    close(pipeEnds[0]);
    int wait = 0;
    // Repeats the wait only if a signal interrupted it, so the child is reaped and its status is
    // valid below.
    while (waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return run;
}

const char *kRecord = "[Record]\nLibVer=31\nBetaVer=2\nDebugStat=0\nBusType=1\nVGAMem=2048\nSClk=50\nBWidthLim=1\n"
                      "BIOSVer=0x12\nBoardConfig=0x58\nBoardRev=0x4103\nSerialNum=123456\nScalerRev=1\n";

// This is kRecord as the report shows it. Only the board revision changes form, from 0x4103 to
// A03; the hexadecimal and decimal fields keep theirs.
const char *kReport = "LibVer=31 BetaVer=2 DebugStat=0\n"
                      "BusType=1, VGAMem=2048, SClk=50, BWidthLim=1\n"
                      "BIOSVer=0x12, BoardConfig=0x58\n"
                      "BoardRev=A03, SerialNum=123456\n"
                      "ScalerRev=1\n";

std::string Box(const std::string &text) { return "orvessa: [saltrin] " + text + " -> OK (no operator)\n"; }

} // namespace

TEST(SaltrinReport, BoardRevisionAndSerialNumber) {
    struct Case {
        const char *name;
        std::uint16_t boardRev;
        std::uint32_t serial;
        const char *line;
    };
    // The high byte of the revision is a letter's character code and the low byte a number in two
    // decimal digits: 0x420C is 0x42, B, and 0x0C, 12. A high byte of zero prints as 0. The serial
    // number prints as signed, so 0xFFFFFFFF reads -1.
    const Case cases[] = {{"A03", 0x4103, 7, "BoardRev=A03, SerialNum=7\n"},
                          {"none", 0, 0, "BoardRev=000, SerialNum=0\n"},
                          {"a number without a letter", 0x0005, 1, "BoardRev=005, SerialNum=1\n"},
                          {"B12", 0x420C, 0xFFFFFFFF, "BoardRev=B12, SerialNum=-1\n"}};
    for (const Case &c : cases) {
        board::BoardInfoRecord record;
        record.boardRev = c.boardRev;
        record.serialNum = c.serial;
        const std::string report = saltrin::FormatRecord(record);
        EXPECT_NE(report.find(c.line), std::string::npos) << c.name << ":\n" << report;
        // A revision without a letter has a zero high byte; copied as a character, it would put a
        // NUL into the middle of the text.
        EXPECT_EQ(report.find('\0'), std::string::npos) << c.name;
    }
    board::BoardInfoRecord big;
    big.libVer = 0xFFFF;
    // rfind from position 0 can match only at the start, so this checks how the report begins. As
    // a signed 16-bit value 0xFFFF would read -1.
    EXPECT_EQ(saltrin::FormatRecord(big).rfind("LibVer=65535 ", 0), 0u) << "16-bit fields unsigned";
}

class SaltrinProgram : public ::testing::Test {
protected:
    // The run, its standard error from saltrin's first box on (Qt may say something of its
    // environment first).
    ProgramRun runOn(const std::string &simulation) {
        // The simulated board's settings have to be on disk before the program starts.
        test::writeFile(site.root() / "ZOVSIM.INI", simulation);
        ProgramRun run = RunSaltrin();
        // If no box was logged, the text is left whole, so the failed comparison shows what the
        // program did write.
        if (const auto first = run.errors.find("orvessa: [saltrin]"); first != std::string::npos)
            run.errors.erase(0, first);
        return run;
    }
    test::TempSite site;
};

TEST_F(SaltrinProgram, ABoardThatStartsShowsTheWholeReport) {
    const ProgramRun run = runOn(kRecord);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, Box(kReport));
}

TEST_F(SaltrinProgram, ABoardThatStartsAtTheSecondTryFirstSaysSo) {
    // One failure uses up the first try. The second succeeds, so the notice comes before an
    // ordinary report without the error line.
    const ProgramRun run = runOn(std::string(kRecord) + "[Board]\nInitFailures=1\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, Box("Reading Sparvel Version Info.\n\nClick OK to continue.") + Box(kReport));
}

TEST_F(SaltrinProgram, ABoardThatNeverStartsStillGetsItsReport) {
    // Two failures use up both tries, and an absent board fails them as well. Either way the error
    // line heads the same box as the report, and the exit status is still 0.
    for (const char *board : {"[Board]\nInitFailures=2\n", "[Board]\nPresent=0\n"}) {
        const ProgramRun run = runOn(std::string(kRecord) + board);
        EXPECT_EQ(run.status, 0) << board;
        EXPECT_EQ(run.errors, Box("Reading Sparvel Version Info.\n\nClick OK to continue.") +
                                  Box(std::string("Error initializing Sparvel.\n\n") + kReport))
            << board;
    }
}
