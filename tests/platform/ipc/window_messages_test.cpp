/*
 * Checks how windows registered by separate programs are found by class or title and reached by
 * posted, sent and broadcast messages. Each test makes its temporary site first, since the window
 * counts it expects hold only if nothing else is registered there. An IpcChild plays the other
 * program: it prints a "ready" line, then a "got" line for each message, and the tests wait for
 * those lines before they judge. Windows of the test process answer through a handler, often a
 * Recorder's, so both ends of an exchange can be compared.
 */
#include "platform/ipc/window_messages.h"
#include "tests/platform/ipc/child_process.h"
#include "tests/support/temp_site.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace orvessa;
using namespace orvessa::ipc;

namespace {

// 0x0400 is 1024, so kUser + 105 appears as 1129 in the recorded texts.
constexpr std::uint32_t kUser = 0x0400;
// Posted to the child's window, this makes the child exit by itself, unlike killHard.
constexpr std::uint32_t kClose = 0x0010;

// The handler keeps a pointer to this recorder, so the recorder must stay in place for as long as
// messages can reach the window.
struct Recorder {
    std::vector<std::string> got;
    // The answer is copied into the handler and returned for each message, so a sender can
    // recognise which window replied.
    void attach(WindowEndpoint &window, std::int64_t answer) {
        window.setHandler([this, answer](const WindowMessage &m) {
            got.push_back(std::to_string(m.number) + " " + std::to_string(m.wParam) + " " + std::to_string(m.lParam));
            return answer;
        });
    }
};

// Must match the child's output exactly: number 1129 with '3' and 0 gives "got 1129 51 0", as the
// character travels as its code.
std::string line(std::uint32_t n, std::uint64_t w, std::int64_t l) {
    return "got " + std::to_string(n) + " " + std::to_string(w) + " " + std::to_string(l);
}

} // namespace

TEST(WindowMessages, FindByClassOrTitle) {
    test::TempSite site;
    WindowEndpoint report, hardware;
    ASSERT_TRUE(report.registerWindow("Report Manager", "Reports")) << report.lastError().text;
    ASSERT_TRUE(hardware.registerWindow("Hardware Class", "Hardware Setup"));

    // A null want means that the search must find nothing.
    struct Case { const char *className, *title; const WindowEndpoint *want; };
    // An empty string leaves that criterion out, and letter case does not count. When both are
    // given they must fit the same window: "Hardware Class" and "Reports" both exist, but on
    // different windows. "Hardware" alone fails because a title has to match whole.
    const Case cases[] = {
        {"Report Manager", "", &report},  {"report manager", "", &report},   {"", "Hardware Setup", &hardware},
        {"", "hardware setup", &hardware}, {"Hardware Class", "Reports", nullptr}, {"Mervane Class", "", nullptr},
        {"", "Hardware", nullptr},
    };
    for (const auto &c : cases) {
        const auto found = findWindow(c.className, c.title);
        if (!c.want)
            EXPECT_FALSE(found) << c.className << "/" << c.title;
        else
            EXPECT_EQ(found, c.want->handle()) << c.className << "/" << c.title;
    }
    // The new title replaces the old one, which is now only its beginning and so must stop
    // matching.
    ASSERT_TRUE(hardware.setTitle("Hardware Setup - ADMIN"));
    EXPECT_EQ(findWindow("", "Hardware Setup - ADMIN"), hardware.handle());
    EXPECT_FALSE(findWindow("", "Hardware Setup"));
    report.unregisterWindow();
    EXPECT_FALSE(findWindow("Report Manager", ""));
    EXPECT_EQ(registeredWindows().size(), 1u);
}

TEST(WindowMessages, AWindowSaysWhetherItIsMinimised) {
    test::TempSite site;
    WindowEndpoint server;
    ASSERT_TRUE(server.setMinimized(true)) << "before registering: kept for it";
    ASSERT_TRUE(server.registerWindow("IOServerWindow", "IOServer"));
    EXPECT_EQ(isWindowMinimized(server.handle()), true) << "registered minimised";
    ASSERT_TRUE(server.setMinimized(false));
    EXPECT_EQ(isWindowMinimized(server.handle()), false) << "restored";
    ASSERT_TRUE(server.setMinimized(true));
    ASSERT_TRUE(server.setTitle("IOServer - busy"));
    EXPECT_EQ(isWindowMinimized(server.handle()), true) << "a new title keeps the state";
    EXPECT_EQ(findWindow("", "IOServer - busy"), server.handle()) << "the state keeps the title";
    // Copied before unregistering, so that the query below uses a handle that was valid until
    // then.
    const WindowHandle gone = server.handle();
    server.unregisterWindow();
    // The result can be empty as well as true or false; a test for false alone would confuse a
    // vanished window with a restored one.
    EXPECT_FALSE(isWindowMinimized(gone).has_value()) << "gone";
}

TEST(WindowMessages, PostSendAndBroadcastAcrossPrograms) {
    test::TempSite site;
    test::IpcChild child({"window", "Report Manager", "Reports"});
    // The child's window can be found only once it has registered, so the search has to wait for
    // this line.
    ASSERT_TRUE(child.waitForLine("ready").starts_with("ready "));
    const auto reports = findWindow("Report Manager", "");
    ASSERT_TRUE(reports);

    EXPECT_TRUE(postWindowMessage(*reports, {kUser + 105, '3', 0}));
    EXPECT_TRUE(postWindowMessage(*reports, {kUser + 106, 0, -1}));
    EXPECT_EQ(child.waitForLine("got"), line(kUser + 105, '3', 0));
    EXPECT_EQ(child.waitForLine("got"), line(kUser + 106, 0, -1)) << "posts arrive in order";
    // The child answers with the sum of both parameters, 40 + 2, which shows that each arrived.
    EXPECT_EQ(sendWindowMessage(*reports, {kUser + 1, 40, 2}), 42);
    EXPECT_EQ(child.waitForLine("got"), line(kUser + 1, 40, 2));

    WindowEndpoint own;
    Recorder ownGot;
    ownGot.attach(own, 7);
    ASSERT_TRUE(own.registerWindow("Commander Class", "Commander"));
    // Two windows are reached: the child's and this process's own.
    EXPECT_EQ(broadcastWindowMessage({kUser + 104, 1, 0}, true), 2);
    EXPECT_EQ(child.waitForLine("got"), line(kUser + 104, 1, 0));
    // Nothing is waited for here: the own handler must have run by the time the broadcast returns.
    EXPECT_EQ(ownGot.got, std::vector<std::string>{std::to_string(kUser + 104) + " 1 0"});

    EXPECT_TRUE(postWindowMessage(*reports, {kClose, 0, 0}));
    ASSERT_TRUE(child.waitForExit());
    EXPECT_FALSE(postWindowMessage(*reports, {kUser, 0, 0})) << "the window is gone";
    EXPECT_FALSE(sendWindowMessage(*reports, {kUser, 0, 0}));
    // With the child gone, only the own window is left to count.
    EXPECT_EQ(broadcastWindowMessage({kUser + 107, 0, 0}, false), 1);
}

TEST(WindowMessages, SendsBothWaysDoNotLockUp) {
    test::TempSite site;
    WindowEndpoint parent;
    Recorder parentGot;
    parentGot.attach(parent, 100);
    ASSERT_TRUE(parent.registerWindow("Parent", "Parent"));
    test::IpcChild child({"window", "Child", "Child"});
    ASSERT_TRUE(child.waitForLine("ready").starts_with("ready "));

    // The child answers 0x0500 by sending 0x0501 back to us while our send still waits.
    const auto answer = sendWindowMessage(*findWindow("Child", ""), {0x0500, 5, 6});
    // The parent's handler answers 100 to the nested send and the child adds 1 before answering
    // ours.
    EXPECT_EQ(answer, 101);
    EXPECT_EQ(parentGot.got, std::vector<std::string>{std::to_string(0x0501) + " 5 6"});

    // A window may go away while it handles a message; its answer still gets back.
    parent.setHandler([&parent](const WindowMessage &) {
        // Unregisters before returning, so the 7 has to travel back for a window that no longer
        // exists; the child then makes it 8.
        parent.unregisterWindow();
        return std::int64_t{7};
    });
    EXPECT_EQ(sendWindowMessage(*findWindow("Child", ""), {0x0500, 0, 0}), 8);
    EXPECT_FALSE(parent.isRegistered());
    EXPECT_FALSE(findWindow("Parent", ""));
}

TEST(WindowMessages, KilledProgramsWindowDisappears) {
    test::TempSite site;
    test::IpcChild child({"window", "Mervane Class", "Access Control"});
    ASSERT_TRUE(child.waitForLine("ready").starts_with("ready "));
    ASSERT_TRUE(findWindow("Mervane Class", ""));
    // The child gets no chance to unregister, so the lookups themselves must notice that its
    // program is dead.
    child.killHard();
    EXPECT_FALSE(findWindow("Mervane Class", ""));
    EXPECT_TRUE(registeredWindows().empty());
    // Both lookups have run by now, and the dead window's files must be gone from the runtime
    // folder too.
    for (const auto &entry : std::filesystem::directory_iterator(site.runtime()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("window.")) << "left behind: " << entry.path();
}

TEST(WindowMessages, RegisteredNamesHaveOneNumberEverywhere) {
    test::TempSite site;
    const std::uint32_t archive = registerWindowMessage("OrvessaArchive");
    EXPECT_GE(archive, kFirstRegisteredMessage);
    EXPECT_LE(archive, kLastRegisteredMessage);
    EXPECT_EQ(registerWindowMessage("orvessaarchive"), archive);
    const std::uint32_t other = registerWindowMessage("OrvessaLogon");
    EXPECT_NE(other, archive);
    // An empty name gets no number, and 0 says so.
    EXPECT_EQ(registerWindowMessage(""), 0u);

    test::IpcChild child({"number", "ORVESSAARCHIVE"});
    EXPECT_EQ(child.waitForLine("ready"), "ready " + std::to_string(archive));
    // The other direction: here the child registers the name first and this process must be given
    // the same number.
    test::IpcChild newcomer({"number", "OrvessaThird"});
    const std::string third = newcomer.waitForLine("ready");
    // Skips the six characters of "ready " to reach the number.
    EXPECT_EQ(registerWindowMessage("OrvessaThird"), std::stoul(third.substr(6)));
}
