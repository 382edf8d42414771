// The I/O server as the program it is: started headless in a site and runtime folder of its
// own, closed as the commander station closes it (WM_CLOSE posted to its window class through
// the window registry) and as a service manager stops it (SIGTERM), refused a second time,
// offering its DDE service "IOServer" to the stations, and taking commands from its mailslot and
// by DDE execute.
#include "platform/dde/instance.h"
#include "platform/ipc/mailslot.h"
#include "platform/ipc/window_messages.h"
#include "tests/programs/zemtra/server_site.h"

#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

namespace orvessa::test {
namespace {

// A server started as a real process is closed through its registered window, so the test needs
// the running line first: the Zemtra constructor returns once the process exists, before its
// window can be counted on.
TEST(ZemtraProcess, APostedCloseThroughTheWindowRegistryEndsItWithCodeZero) {
    ServerSite site;
    Zemtra server;
    ASSERT_TRUE(server.logSays("IOServer: running")) << server.log();
    const auto window = ipc::findWindow("IOServerWindow", "");
    ASSERT_TRUE(window.has_value()) << "registered under its window class";
    // 0x0010 is WM_CLOSE, sent with both parameters zero.
    ASSERT_TRUE(ipc::postWindowMessage(*window, {0x0010, 0, 0}));
    EXPECT_EQ(server.exitCode(kCloseWithinMs), 0) << server.log();
    // The last lines are in log() because exitCode() reads the rest of standard error once the
    // process has ended; log() itself reads nothing new.
    EXPECT_NE(server.log().find("ports, tables and database closed"), std::string::npos) << server.log();
    EXPECT_FALSE(ipc::findWindow("IOServerWindow", "").has_value()) << "its window is gone from the registry";
}

TEST(ZemtraProcess, SigtermAndSigintTakeTheSameRoad) {
    // Each signal needs a fresh server, as the first one ends its process. Declared after the
    // site, the server object is destroyed before it.
    for (int number : {SIGTERM, SIGINT}) {
        ServerSite site;
        Zemtra server;
        ASSERT_TRUE(server.logSays("IOServer: running")) << server.log();
        server.signal(number);
        EXPECT_EQ(server.exitCode(kCloseWithinMs), 0) << "signal " << number << "\n" << server.log();
        EXPECT_NE(server.log().find("ports, tables and database closed"), std::string::npos) << server.log();
    }
}

TEST(ZemtraProcess, ASecondServerIsRefusedUntilTheFirstIsGoneEvenByKill) {
    ServerSite site;
    auto first = std::make_unique<Zemtra>();
    ASSERT_TRUE(first->logSays("IOServer: running")) << first->log();
    {
        Zemtra second;
        // Exit code 1 is the refusal itself: exitCode() gives -1 for a crash or for a process
        // still there after the time.
        EXPECT_EQ(second.exitCode(10000), 1) << second.log();
        EXPECT_NE(second.log().find("Another I/O server runs"), std::string::npos) << second.log();
        EXPECT_EQ(second.log().find("IOServer: running"), std::string::npos);
    }
    // SIGKILL cannot be caught, so none of the server's closing code runs. The third start shows
    // that the claim to be the only server does not outlive the process.
    first->signal(SIGKILL);
    // QProcess reports a process ended by a signal as CrashExit, which exitCode() turns into -1.
    EXPECT_EQ(first->exitCode(5000), -1) << "killed";
    first.reset();

    Zemtra third;
    ASSERT_TRUE(third.logSays("IOServer: running")) << third.log();
    third.signal(SIGTERM);
    EXPECT_EQ(third.exitCode(kCloseWithinMs), 0) << third.log();
}

TEST(ZemtraProcess, OffersItsDdeServiceToStationsOnceRunning) {
    ServerSite site;
    Zemtra server;
    ASSERT_TRUE(server.logSays("IOServer: running")) << server.log();
    unsigned error = 0;
    // The station is only a client here, so its callback has nothing to do.
    auto station = dde::Instance::create([](dde::Transaction &) {}, 0, error);
    ASSERT_TRUE(station);
    const auto system = station->connect(dde::Name("IOServer"), dde::Name("System"));
    ASSERT_NE(system, 0u);
    const auto topics = station->transact(system, dde::xtyp::kRequest, dde::Name("Topics"), dde::kFormatText, {}, 5000);
    ASSERT_TRUE(topics.data.has_value());
    // Each topic is followed by a tab, the last one too. The comparison stops at the first NUL, so
    // a terminator within the bytes does not matter.
    EXPECT_STREQ(topics.data->bytes.c_str(), "System\tEvent\t");
    const auto event = station->connect(dde::Name("IOServer"), dde::Name("Event"));
    ASSERT_NE(event, 0u);
    for (const char *item : {"Exception", "ChangeOfState"})
        EXPECT_TRUE(station->transact(event, dde::xtyp::kAdviseStart, dde::Name(item), dde::kFormatText, {}, 5000).ok)
            << item;
    // The signal comes while both conversations and the two advise links are still open; the
    // server must end with code 0 all the same.
    server.signal(SIGTERM);
    EXPECT_EQ(server.exitCode(kCloseWithinMs), 0) << server.log();
}

TEST(ZemtraProcess, QuitThroughTheMailslotEndsItAndATextNotUnderstoodIsOnlyLogged) {
    ServerSite site;
    Zemtra server;
    ASSERT_TRUE(server.logSays("IOServer: running")) << server.log();
    const auto send = [](const std::string &text) {
        // The size is one more than the text's, so the terminating NUL travels with it: a text of
        // 7 characters is sent as 8 bytes.
        return ipc::writeMailslot(R"(\\.\mailslot\messages)",
                                  QByteArray(text.c_str(), static_cast<qsizetype>(text.size() + 1)));
    };
    // The text holds a real line break followed by what looks like a log line of the server. The
    // log must show the break as a backslash and an n, so that one message cannot begin a second
    // line.
    ASSERT_TRUE(send("garbage\nIOServer: forged"));
    ASSERT_TRUE(server.logSays("Cannot understand DDE Command")) << server.log();
    EXPECT_NE(server.log().find("garbage\\nIOServer: forged"), std::string::npos) << "on one line\n" << server.log();
    // This also shows that the server outlived the text it did not understand.
    ASSERT_TRUE(send("[quit(`0`0`0`0`')]"));
    EXPECT_EQ(server.exitCode(kCloseWithinMs), 0) << server.log();
    EXPECT_NE(server.log().find("the command \"quit\" closes the server"), std::string::npos) << server.log();
}

TEST(ZemtraProcess, ACommandExecutedOnTheEventTopicRunsAsOneFromTheMailslot) {
    ServerSite site;
    Zemtra server;
    ASSERT_TRUE(server.logSays("IOServer: running")) << server.log();
    unsigned error = 0;
    auto station = dde::Instance::create([](dde::Transaction &) {}, 0, error);
    ASSERT_TRUE(station);
    const auto event = station->connect(dde::Name("IOServer"), dde::Name("Event"));
    ASSERT_NE(event, 0u);
    const std::string quit = "[quit(`0`0`0`0`')]";
    // An execute carries its command as data and needs no item, hence the blank name.
    EXPECT_TRUE(station->transact(event, dde::xtyp::kExecute, dde::Name(), dde::kFormatText, quit, 5000).ok);
    EXPECT_EQ(server.exitCode(kCloseWithinMs), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
