// Start-up failures of the real program, each in its own site with its own simulation file: the
// box's text and the end of the program. In the test's process, the same failures show a stop
// icon and leave the board alone after the failing call.
#include "tests/board/zog_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program.
extern char **environ;

using namespace orvessa;
using orvessa::test::ZogTest;

namespace {

struct ProgramRun {
    // Stays -1 when the program could not be started, and is also -1 when a signal ended it, so
    // neither can pass for a real exit code.
    int status = -1;
    std::string output;
};

// Runs ZOG in the test's environment (its TempSite), headless, for at most a few seconds.
ProgramRun RunZogProgram() {
    ProgramRun run;
    int output[2];
    // Close-on-exec keeps the two pipe descriptors themselves out of the child. The copies made
    // below as 1 and 2 don't inherit the flag and stay open in it.
    if (pipe2(output, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Standard output and error share one pipe, so the box's text is found whichever of them it is
    // printed to.
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    // Arrays instead of literals, because argv takes pointers to non-const char.
    char program[] = ZOG_PROGRAM, platform[] = "-platform", offscreen[] = "offscreen";
    char *argv[] = {program, platform, offscreen, nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, ZOG_PROGRAM, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to be closed before reading: while it is open, read never reports
    // the end of the output and the loop below would hang.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return run;
    }
    char buffer[512];
    // The output is read to its end before waiting for the child, which could otherwise block on a
    // full pipe while the parent waits for it. A read interrupted by a signal is tried again;
    // other errors end the loop.
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            run.output.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    close(output[0]);
    int wait = 0;
    // Collects the child so that it doesn't stay a zombie, and repeats the wait if a signal
    // interrupts it.
    while (waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return run;
}

struct Failure {
    // An empty zogIni means that the case runs without a ZOG.INI; text is how the box's message
    // begins.
    const char *name;
    std::string simulation, zogIni, text;
};

const char *kString4 = "You must select a Sparvel VGA compatible 32K, 64K, or 16 million color driver.";
const char *kString5 = "You must select a Sparvel VGA compatible 256, 32K, 64K, or 16 million color driver.";
const char *kString6 = "You must select a Sparvel VGA compatible 256 color display driver for Sparvel Wendrel.";

// One table serves both tests below, so the real program and the start inside the test are held to
// the same failures.
std::vector<Failure> failures() {
    const std::string display8 = "[Display]\nWidth=1024\nHeight=768\nDepth=8\n";
    // The driver message depends on the board. With bit 0x10 of BoardConfig clear, 256 colors are
    // refused and kString4 doesn't offer them; the default board on 4 bits gets kString5, which
    // does; a Wendrel (0x50) gets kString6, which asks for 256 colors alone.
    return {
        {"no board", std::string(test::kDisplay32) + "[Board]\nPresent=0\n", "", "Sparvel VGA not found"},
        {"init refused", std::string(test::kDisplay32) + "[Board]\nInitFailures=1\n", "", "Sparvel failed init"},
        {"4-bit display", "[Display]\nWidth=1024\nHeight=768\nDepth=4\n", "", kString5},
        {"8 bits without bit 0x10", display8 + "[Record]\nBoardConfig=0\n", "", kString4},
        {"Wendrel on 16 bits", "[Display]\nWidth=1024\nHeight=768\nDepth=16\n[Record]\nBoardConfig=0x50\n", "",
         kString6},
        {"auto-window refused", std::string(test::kDisplay32) + "[Faults]\nAutoWindowFails=1\n", "[Config]\nAutoWin=1\n",
         "AutoWindow DCI failure"},
    };
}

} // namespace

TEST_F(ZogTest, StartUpFailuresEndTheRealProgram) {
    for (const Failure &f : failures()) {
        // A case without settings writes no file, so one left by an earlier case has to go first.
        std::filesystem::remove(zogIniPath());
        // Written by hand here because the child process reads it; startZog, which takes the
        // simulation as an argument, starts the program inside the test.
        test::writeFile(site.root() / "ZOVSIM.INI", f.simulation);
        if (!f.zogIni.empty())
            test::writeFile(zogIniPath(), f.zogIni);
        const ProgramRun run = RunZogProgram();
        EXPECT_EQ(run.status, 1) << f.name << ": " << run.output;
        EXPECT_NE(run.output.find(f.text), std::string::npos) << f.name << ": " << run.output;
    }
}

TEST_F(ZogTest, StartUpFailureShowsAStopBoxAndAsksNoMoreOfTheBoard) {
    for (const Failure &f : failures()) {
        // Emptied so that the count of one box belongs to this case.
        boxes.boxes.clear();
        std::filesystem::remove(zogIniPath());
        EXPECT_FALSE(startZog(f.zogIni, f.simulation)) << f.name;
        ASSERT_EQ(boxes.boxes.size(), 1u) << f.name;
        // rfind from position 0 tests whether the box's text starts with f.text; more may follow
        // it.
        EXPECT_EQ(boxes.boxes[0].text.rfind(f.text, 0), 0u) << f.name << ": " << boxes.boxes[0].text;
        EXPECT_EQ(boxes.boxes[0].style & ui::BoxIconMask, ui::BoxIconStop) << f.name;
        // Counted after the failed start. Destroying the program must add no board call, not even
        // one to shut the board down.
        const std::size_t made = board::callTrace().size();
        program.reset();
        EXPECT_EQ(board::callTrace().size(), made) << f.name << ": nothing after the failure";
        EXPECT_TRUE(calls("ZOV_VideoLive").empty()) << f.name;
    }
}

TEST_F(ZogTest, RefusedAlwaysLiveIsShownAndStartUpGoesOn) {
    ASSERT_TRUE(startZog("[Config]\nAlwaysLive=1\nEnableLTE=1\nLTE=500\n",
                         std::string(test::kDisplay32) + "[Faults]\nRefuseMisc=12,13\n"));
    // Unlike the failures above, a refused parameter is reported and start-up carries on: two
    // refusals give two boxes, and the picture still goes live.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Board doesn't support AlwaysLive");
    EXPECT_EQ(boxes.boxes[1].text, "No pulses from LTE camera");
    EXPECT_TRUE(session().live);
    EXPECT_EQ(ZOV_GetLiveStatus(), 1);
}

TEST_F(ZogTest, StartUpCallsTheBoardInOrder) {
    ASSERT_TRUE(startZog("[Options]\nOneField=1\n[Config]\nCamera=2\n[Flash]\nCustomFlashType=7\nType=2\n",
                         "[Display]\nWidth=1024\nHeight=768\nDepth=8\n"));
    const auto trace = traceText();
    // The entries are beginnings of calls, so one that ends in a comma or an open bracket accepts
    // whatever values follow.
    const char *order[] = {"ZOV_Detect(0)", "ZOV_Init()", "ZOV_GetVersionInfo()", "ZOV_GetDisplayMode(0)",
                           "ZOV_GetDefaultAdjustment(0, 0, 2)", "ZOV_SetVideoConfig(0, 0, 1, 0)",
                           "ZOV_SetMiscParm(15, 0)", "ZOV_SetVideoAdjustments(2,", "ZOV_SetMiscParm(5, 1)",
                           "ZOV_SetVideoWindow(", "ZOV_SetPalette(0)", "ZOV_SetPalette(3)", "ZOV_SetPalette(3)",
                           "ZOV_SetMiscParm(14, 2)", "ZOV_SetMiscParm(9, 1)", "ZOV_VideoLive(1, 2)"};
    std::size_t at = 0;
    // Looks for the entries as a subsequence of the trace: other calls may lie between them.
    // Stepping past each match makes the repeated ZOV_SetPalette(3) need two separate calls.
    for (const char *line : order) {
        while (at < trace.size() && trace[at].rfind(line, 0) != 0)
            ++at;
        ASSERT_LT(at, trace.size()) << line << " missing or out of order";
        ++at;
    }
}
