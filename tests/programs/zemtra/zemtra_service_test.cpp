// The I/O server under a service manager: the notify protocol on a socket of the test's own
// (ready only once it runs, alive while the unit keeps a watchdog, stopping on SIGTERM with
// exit code 0), and the unit file as systemd reads it.
#include "platform/ipc/mailslot.h"
#include "tests/programs/zemtra/server_site.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

// A datagram socket standing in for the service manager's notify socket.
class NotifySocket {
public:
    // The socket is bound before the server starts, so the first message already has a receiver.
    // Being non-blocking lets messages() return when nothing waits, and close-on-exec keeps the
    // descriptor out of the server process.
    explicit NotifySocket(const std::filesystem::path &path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // snprintf stays within sun_path and terminates it. The path has to fit there whole, as
        // the server is given path() and must reach the same socket.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        // A constructor cannot use ASSERT, so the outcome is kept for start() to check.
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~NotifySocket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool bound() const { return bound_; }
    const std::filesystem::path &path() const { return path_; }
    // Every message that came so far, one per datagram.
    const std::vector<std::string> &messages() {
        char buffer[512];
        // One recv takes one datagram; with the queue empty it returns -1 and the loop ends. The
        // bytes carry no terminator, so the length builds the string.
        for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;)
            messages_.emplace_back(buffer, static_cast<std::size_t>(n));
        return messages_;
    }
    int count(const std::string &message) {
        int n = 0;
        // The whole datagram must equal the text: one holding READY=1 and a further line would not
        // count.
        for (const std::string &m : messages())
            n += m == message;
        return n;
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool bound_ = false;
    // Messages are kept for the life of the socket, so a count covers everything since the start
    // and can only grow.
    std::vector<std::string> messages_;
};

class ZemtraService : public ::testing::Test {
protected:
    ZemtraService() : notify(serverSite.site.root() / "notify.sock") {}
    ~ZemtraService() override {
        // A failed ASSERT leaves a test early with the server still running; it is ended here.
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
    // An ASSERT that fails in here leaves only this function, not the test that called it.
    void start(bool watchdog) {
        ASSERT_TRUE(notify.bound());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NOTIFY_SOCKET", QString::fromStdString(notify.path().string()));
        if (watchdog)
            environment.insert("WATCHDOG_USEC", "2000000");
        server.setProcessEnvironment(environment);
        server.setProgram(ZEMTRA_PROGRAM);
        server.setArguments({"--headless"});
        server.start();
        ASSERT_TRUE(server.waitForStarted(5000));
    }
    // Waits for READY=1 and gives the log as it stood then.
    bool ready(std::string &logThen) {
        const bool came = QTest::qWaitFor([&] { return notify.count("READY=1") > 0; }, 20000);
        // Reading takes the text out of the process's buffer, so a later read gives only what was
        // logged after this.
        logThen = server.readAllStandardError().toStdString();
        return came;
    }

    // The order of these members matters: the socket's path is made from the site's root, and
    // destruction runs backwards, process first and site last.
    ServerSite serverSite;
    NotifySocket notify;
    QProcess server;
};

TEST_F(ZemtraService, ReadyOnceRunningAliveOnTheWatchdogStoppingOnSigterm) {
    start(true);
    std::string log;
    ASSERT_TRUE(ready(log)) << log;
    EXPECT_NE(log.find("IOServer: running, 0 port windows"), std::string::npos)
        << "ready only once the tables are open and the ports made\n" << log;
    EXPECT_EQ(notify.count("READY=1"), 1);
    // Three messages show a repeated sign of life rather than a single one at the start.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notify.count("WATCHDOG=1") >= 3; }, 20000)) << "alive on its ticks";
    EXPECT_EQ(notify.count("STOPPING=1"), 0);

    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(20000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0) << server.readAllStandardError().toStdString();
    // The socket belongs to the test, so a datagram sent just before the server ended still waits
    // in its queue.
    EXPECT_EQ(notify.count("STOPPING=1"), 1);
}

TEST_F(ZemtraService, NoWatchdogMessagesWhenTheUnitKeepsNone) {
    start(false);
    std::string log;
    ASSERT_TRUE(ready(log)) << log;
    QTest::qWait(1500); // three ticks
    EXPECT_EQ(notify.count("WATCHDOG=1"), 0);
}

// Under the journal (its stream named by $JOURNAL_STREAM) a warning carries the journal's priority
// prefix, a plain line none.
TEST(ZemtraJournal, AWarningIsFiledAsOneAndAPlainLineAtTheDefault) {
    ServerSite serverSite;
    const std::filesystem::path log = serverSite.site.root() / "journal.log";
    // The file must exist before the start, because its device and inode numbers go into the
    // environment.
    std::ofstream(log).flush();
    struct stat status {};
    ASSERT_EQ(::stat(log.c_str(), &status), 0);
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The form is device:inode in decimal, such as 2049:131. It names the very file that standard
    // error is sent to below, which is how a program can tell that its stream is the journal's.
    environment.insert("JOURNAL_STREAM", QString::fromStdString(std::to_string(status.st_dev) + ":" +
                                                                std::to_string(status.st_ino)));
    server.setProcessEnvironment(environment);
    server.setStandardErrorFile(QString::fromStdString(log.string()), QIODevice::Append);
    server.setProgram(ZEMTRA_PROGRAM);
    server.setArguments({"--headless"});
    server.start();
    ASSERT_TRUE(server.waitForStarted(5000));
    // Standard error goes straight to the file, not through QProcess, so each call reads the file
    // again from its beginning.
    const auto logText = [&] {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().find("IOServer: running") != std::string::npos; }, 20000))
        << logText();
    const std::string garbage = "garbage";
    ASSERT_TRUE(ipc::writeMailslot(R"(\\.\mailslot\messages)",
                                   QByteArray(garbage.c_str(), static_cast<qsizetype>(garbage.size() + 1))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().find("Cannot understand") != std::string::npos; }, 20000))
        << logText();
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    EXPECT_TRUE(server.waitForFinished(20000));
    const std::string text = logText();
    // The leading line break ties the match to the start of a line, which shows that no prefix
    // stands before the text.
    EXPECT_NE(text.find("\nIOServer: running"), std::string::npos) << text;
    // In the journal's prefixes 4 is the level of a warning.
    EXPECT_NE(text.find("\n<4>orvessa: [garbage] Cannot understand DDE Command"), std::string::npos) << text;
}

// The unit as systemd reads it, pointed at the program just built.
TEST(ZemtraUnit, SystemdFindsNothingToSayAboutIt) {
    if (::system("command -v systemd-analyze >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed here";
    std::ifstream in(ZEMTRA_UNIT);
    ASSERT_TRUE(in) << ZEMTRA_UNIT;
    std::stringstream text;
    text << in.rdbuf();
    std::string unit = text.str();
    const std::string installed = "/usr/local/bin/zemtra";
    const auto at = unit.find(installed);
    ASSERT_NE(at, std::string::npos) << "the unit starts the installed program";
    // The installed path need not exist on the machine that runs the test, and systemd-analyze
    // complains of a command it cannot find. Only the first occurrence is replaced.
    unit.replace(at, installed.size(), ZEMTRA_PROGRAM);

    TempSite site;
    const std::filesystem::path copy = site.root() / "zemtra.service";
    // The temporary stream closes at the end of this statement, so the copy is complete before
    // systemd-analyze reads it.
    std::ofstream(copy) << unit;
    // popen passes on standard output only; the redirection brings the tool's complaints along.
    const std::string command = "systemd-analyze verify " + copy.string() + " 2>&1";
    std::string said;
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256];
    // A line longer than 255 characters arrives in pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof buffer, pipe))
        said += buffer;
    EXPECT_EQ(::pclose(pipe), 0) << said;
    EXPECT_EQ(said, "") << "no warning either";
}

} // namespace
} // namespace orvessa::test
