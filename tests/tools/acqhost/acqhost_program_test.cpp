// The host harness's program: it loads a plug-in, opens it in the host's order, runs the calls
// its arguments name and prints each answer.
#include "tests/support/temp_site.h"

#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// The status starts at -1 and keeps that value when a run times out or crashes, so neither can
// pass for one of the exit codes 0, 1 and 2 the tests expect.
struct HostRun {
    int status = -1;
    std::string output;
};

// Blocks for up to 60 seconds. Standard error stays out of the result, so the tests can compare
// the standard output as one exact text.
HostRun runHost(const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(ACQHOST_PROGRAM, arguments);
    if (!process.waitForFinished(60000))
        return {};
    // An exit code means something only after a normal exit, hence the check before it is read.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString()};
}

class AcqHostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // A 32 bit display lets the plug-in open. The refusal test overwrites this file with a
        // depth of 4 before its first run.
        test::writeFile(site.root() / "ZOVSIM.INI", "[Display]\nWidth=1024\nHeight=768\nDepth=32\n");
    }
    test::TempSite site;
};

} // namespace

TEST_F(AcqHostProgram, RunsCallsAndPrintsTheirAnswers) {
    const QString picture = QString::fromStdString((site.root() / "last.png").string());
    const HostRun run = runHost({"--virtual-clock", GLIMRA32_PLUGIN, "control:6,1", "control:42", "snap", "image",
                             "control:0", "add:2,2", "preview", "passthru", "save:" + picture});
    EXPECT_EQ(run.status, 0) << run.output;
    // The whole text is compared, so the order counts too: a line for the open, one for each
    // argument in the order given, and one for the close. The preview's 380x285 is half of the
    // saved 760x570 each way.
    EXPECT_EQ(run.output, "AcqOpen -> 0\n"
                          "control:6,1 -> 1\n"
                          "control:42 -> 5\n"
                          "snap -> done\n"
                          "image -> 1\n"
                          "control:0 -> 760\n"
                          "add:2,2 -> 3\n"
                          "preview -> 380x285\n"
                          "passthru -> 0 320x240\n"
                          "save:" + picture.toStdString() + " -> saved\n"
                          "AcqClose -> 0\n");
    EXPECT_EQ(QImage(picture).size(), QSize(760, 570)) << "the last image, the average";
}

TEST_F(AcqHostProgram, TellsTheOlderBuildsTextsAndRefusals) {
    test::writeFile(site.root() / "ZOVSIM.INI", "[Display]\nWidth=1024\nHeight=768\nDepth=4\n");
    const HostRun refused = runHost({GLIMRANT_PLUGIN});
    EXPECT_EQ(refused.status, 1);
    // A refused open prints the error text and nothing after it, not even a close line.
    EXPECT_EQ(refused.output, "AcqOpen -> 1\nAcqErrorMsg -> \"Sparvel VGA requires at least 32k color desktop.\"\n");
    EXPECT_EQ(runHost({"/nonexistent/plugin.so"}).status, 1);
    EXPECT_EQ(runHost({}).status, 2) << "no plug-in named";
}
