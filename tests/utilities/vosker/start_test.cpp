// The table utility as a process beside the programs it must not run with: it refuses to start
// while the convert program or the commander holds its lock, says nothing beside another copy of
// itself, and while it runs holds both locks, so a commander started then finds its own taken.
#include "platform/ipc/instance_lock.h"
#include "tests/support/temp_site.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// Another program holding single-instance locks until it is let go.
class LockHolder {
public:
    explicit LockHolder(const QStringList &names) {
        process_.start(LOCK_HOLDER, names);
        EXPECT_TRUE(process_.waitForReadyRead(10000));
        line = QString::fromLatin1(process_.readAllStandardOutput()).trimmed();
    }
    ~LockHolder() {
        process_.closeWriteChannel();
        process_.waitForFinished(5000);
    }
    int waitForExit() {
        process_.closeWriteChannel();
        process_.waitForFinished(5000);
        return process_.exitCode();
    }
    QString line;

private:
    QProcess process_;
};

struct VoskerRun {
    int exitCode = -1;
    std::string output;
};

VoskerRun runToEnd() {
    QProcess vosker;
    vosker.start(VOSKER, {});
    VoskerRun run;
    if (!vosker.waitForFinished(20000)) {
        vosker.kill();
        vosker.waitForFinished();
        ADD_FAILURE() << "vosker did not end by itself";
        return run;
    }
    run.exitCode = vosker.exitStatus() == QProcess::NormalExit ? vosker.exitCode() : -1;
    run.output = vosker.readAllStandardError().toStdString();
    return run;
}

bool waitUntilHeld(const std::string &name) {
    for (int i = 0; i < 200; ++i) {
        if (ipc::isInstanceLockHeld(name))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

TEST(VoskerStart, RefusesBesideTheConvertProgramOrTheCommanderAndQuietlyBesideItself) {
    struct Case {
        const char *held;
        bool box;
    };
    const Case cases[] = {{"commandsem", true}, {"convertsem", true}, {"voskerysem", false}};
    for (const Case &c : cases) {
        test::TempSite site;
        LockHolder other({c.held});
        ASSERT_EQ(other.line, "held") << c.held;
        const VoskerRun run = runToEnd();
        EXPECT_EQ(run.exitCode, 0) << c.held;
        const bool boxShown = run.output.find("[Cannot Start] Convert or Access running") != std::string::npos;
        EXPECT_EQ(boxShown, c.box) << c.held << ": " << run.output;
    }
}

TEST(VoskerStart, WhileRunningHoldsTheCommandersLock) {
    test::TempSite site;
    QProcess vosker;
    vosker.start(VOSKER, {});
    ASSERT_TRUE(waitUntilHeld("voskerysem")) << vosker.readAllStandardError().toStdString();
    {
        LockHolder commander({"commandsem"}); // what the commander's start-up does
        EXPECT_EQ(commander.line, "busy commandsem");
        LockHolder convert({"convertsem"});
        EXPECT_EQ(convert.line, "busy convertsem");
    }
    vosker.kill(); // a killed holder gives its locks back
    vosker.waitForFinished();
    LockHolder commander({"commandsem"});
    EXPECT_EQ(commander.line, "held");
}
