// mcisend as a person runs it, in a site of its own: commands from its arguments or from standard
// input, answers and notifications on standard output, the configuration dialog.
#include "tests/support/temp_site.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace orvessa::test {
namespace {

// Starts the tool as a child process for each test and compares its exit status and its whole
// standard output with fixed text. SetUp writes the two INI files into the fixture's site first,
// and run then feeds the tool arguments or input and collects a ToolRun. The expected statuses are
// 0 when the commands succeed, 1 when one of them fails and 2 when the command line itself is
// refused.
struct ToolRun {
    int status = -1;
    std::string output;
};

class McisendTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(site.root() / "SYSTEM.INI", "[mci]\noverlay=MCIZOV32\n");
        writeFile(site.root() / "ZOVSIM.INI", "[Display]\nWidth=1024\nHeight=768\nDepth=32\n");
    }
    static ToolRun run(const QStringList &arguments, const QByteArray &input = {}) {
        QProcess process;
        process.setProgram(MCISEND);
        process.setArguments(arguments);
        process.start();
        if (!process.waitForStarted(10000))
            return {};
        process.write(input);
        // Closing the channel gives the tool its end of input; without it, a tool reading commands
        // would wait for more until the timeout below.
        process.closeWriteChannel();
        process.waitForFinished(30000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput().toStdString()};
    }

    TempSite site;
};

TEST_F(McisendTest, RunsItsArgumentsAndPrintsAnswersNotificationsAndErrors) {
    // "jump v" fails in the middle on purpose: "close v" must still run, while the failure still
    // decides the exit status.
    const ToolRun r = run({"open overlay alias v", "status v hue notify", "jump v", "close v"});
    EXPECT_EQ(r.status, 1) << "a command failed";
    EXPECT_EQ(r.output, "open overlay alias v: 1\n"
                        "notify 1 successful\n"
                        "status v hue notify: 128\n"
                        "jump v: error 261: unknown command\n"
                        "close v\n");
}

TEST_F(McisendTest, ReadsCommandsFromStandardInputUntilItsEnd) {
    // The empty line between the commands must print nothing, so four commands give exactly four
    // output lines.
    const ToolRun r = run({}, "open overlay alias v\nwindow v state show\n\nstatus v video\nset v hue 81\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "open overlay alias v: 1\nwindow v state show\nstatus v video: true\nset v hue 81\n");
}

TEST_F(McisendTest, OpensTheConfigurationWhichNobodyHereConfirms) {
    const ToolRun r = run({"--configure", "overlay"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "configure overlay: 0\n");
    // SetUp lists only "overlay" under [mci], which is why "camera" finds no driver.
    EXPECT_EQ(run({"--configure", "camera"}).output, "configure camera: error 1002: SYSTEM.INI names no driver for the device\n");
    EXPECT_EQ(run({"--bogus"}).status, 2);
    EXPECT_EQ(run({"--answer-size", "0", "status v hue"}).status, 2);
}

TEST_F(McisendTest, AShortAnswerSizeRefusesTheProductText) {
    // The limit of 30 leaves room for the answer "1" to the open command, but not for the product
    // text.
    const ToolRun r = run({"--answer-size", "30", "open overlay alias v", "info v product"});
    EXPECT_EQ(r.output, "open overlay alias v: 1\ninfo v product: error 268: the answer's buffer is too small\n");
}

} // namespace
} // namespace orvessa::test
