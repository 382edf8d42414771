// The archiver beside the event-manager stand-in, which writes the daily tables: while an
// archiving run holds the lock "Archiving" the events wait in its spool; an archiver killed in
// the middle of a day's update releases the lock, the spooled events reach the day's tables,
// and the next run leaves every event both in the live day and in its archive.
#include "common/ex_command.h"
#include "tests/client/archive/archiver_fixture.h"
#include "tests/tools/eventmgr/eventmgr_run.h"
#include "tests/tools/eventmgr/eventmgr_site.h"

#include <QTest>
#include <csignal>
#include <set>
#include <sys/wait.h>

using namespace orvessa;
using namespace orvessa::test;

namespace {

std::string handleOf(const std::string &command) {
    ExCommand c;
    ParseExCommand(command, c, ExLimits{1024, 19, 95, 259, 95});
    return c.handle;
}

// A program started without waiting for it; its end, or its stop, is waited for on request.
class Started {
public:
    explicit Started(const std::vector<std::string> &argv) {
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char *> args;
            for (const std::string &a : argv)
                args.push_back(const_cast<char *>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~Started() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // True when the program stopped itself (SIGSTOP) rather than ended.
    bool waitForStop() {
        int status = 0;
        if (waitpid(pid_, &status, WUNTRACED) != pid_)
            return false;
        ended_ = !WIFSTOPPED(status);
        return WIFSTOPPED(status);
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        ended_ = true;
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

} // namespace

TEST(ArchiverWithEventManager, EventsOfAnArchiveCutShortAreAllInTheDayAndInItsArchiveAfterTheNextRun) {
    EventSite site;
    EventSite::addResponse("Door Forced", "1", "2", "Y", "Y");
    const fs::path archives = site.site.root() / "archives";
    fs::create_directories(archives);
    auto manager = std::make_unique<EventManagerRun>(EVENTMGR_PROGRAM, 30);
    ASSERT_TRUE(manager->serving()) << manager->log();
    PipeStation station(0);
    ASSERT_TRUE(station.connected());
    const timedate::Seconds now = timedate().GetSeconds();
    station.send(ExCommandText("clientstart", "CLIENT", 1, now, 0, 30, "", ""));
    ASSERT_EQ(manager->waitFor("station start pipe0 "), "CLIENT");
    std::vector<std::string> handles;
    auto raise = [&](int n) {
        for (int i = 0; i < n; ++i) {
            manager->inject("Door Forced\rPlant@Gate@Front\r2\r" + std::to_string(now) + "\r0\r\r");
            handles.push_back(handleOf(station.waitFor("[[ab_add(")));
            ASSERT_FALSE(handles.back().empty()) << manager->log();
        }
    };
    const fs::path day = pxEvHistory(now).FullPath();
    const fs::path zip = archives / (day.stem().string() + ".zip");
    auto dayRows = [&](const fs::path &file) {
        std::set<std::string> found;
        for (const auto &[key, state] : ArchiverSite::historyRows(file))
            found.insert(key.substr(key.find('/') + 1));
        return found;
    };

    raise(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dayRows(day).size() == 3; }, 10000));
    ASSERT_EQ(runTool({ARCHIVER_PARTNER, site.data(), archives.string()})->status, 0);
    raise(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dayRows(day).size() == 5; }, 10000));

    {
        // An update stopped once the day's rows are merged: the live day is set aside, the lock held.
        Started archiver({ARCHIVER_PARTNER, site.data(), archives.string(), "merged", "1", "stop"});
        ASSERT_TRUE(archiver.waitForStop());
        raise(2);
        QTest::qWait(2500); // a spool check passes
        EXPECT_TRUE(fs::exists(fs::path(site.data()) / ("x" + day.filename().string().substr(1))));
        archiver.kill();
    }
    // The lock is free: the spooled events reach the day's table.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dayRows(day).count(handles.back()) == 1; }, 10000)) << manager->log();

    ASSERT_EQ(runTool({ARCHIVER_PARTNER, site.data(), archives.string()})->status, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dayRows(day).size() == handles.size(); }, 10000)) << manager->log();
    const std::set<std::string> all(handles.begin(), handles.end());
    EXPECT_EQ(dayRows(day), all) << "every event in the live day";
    ArchiverSite::expectZipToolsRead(zip);
    const fs::path unpacked = site.site.root() / "unpacked";
    fs::create_directories(unpacked);
    ASSERT_TRUE(archive::extractMembers(zip.string(), {{day.filename().string(), (unpacked / day.filename()).string()}}).ok());
    EXPECT_EQ(dayRows(unpacked / day.filename()), all) << "and in its archive";
    for (const auto &name : folderNames(site.data()))
        EXPECT_NE(name[0], 'x') << name << " left set aside";
}
