// The operator link with the commander station itself (bravoc, a process): the server's window
// in this process learns the operator the station logs on by itself, with his privilege mask
// (0x400 enables the diagnostics), and the empty operator and mask 0 at the station's logoff.
#include "client/shell/client_ids.h"
#include "common/names.h"
#include "common/pxtables/operator_password.h"
#include "platform/ipc/window_messages.h"
#include "platform/ipc/window_registry.h"
#include "tests/ioserver/app/server_fixture.h"

#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace orvessa::test {
namespace {

std::string accountName() {
    const passwd *entry = getpwuid(getuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

// The station's frame, by its class and the caption's start.
std::optional<ipc::WindowHandle> station(const std::string &captionStart) {
    for (const auto &w : ipc::registeredWindows())
        if (w.className == ProgramTable[PT_ClassClient] && w.title.starts_with(captionStart))
            return w.handle;
    return std::nullopt;
}

TEST(ServerCommanderLink, TheServerHoldsTheStationsOperatorAndMaskAndLosesThemAtLogoff) {
    ServerRig rig({}, "NoLoadIOServer=0\n");
    {
        pxOperatorRecord row;
        row.SetText("UserId", accountName());
        row.SetText("Name", "the account");
        row.SetNumber("Privilege Mask", 0x400);
        pxSetOperatorPassword(row, "secret");
        ASSERT_TRUE(pxOperator().Insert(row));
    }
    IOServerWindow &w = rig.start();
    QProcess bravoc;
    bravoc.setProgram(BRAVOC_PROGRAM);
    bravoc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bravoc.start();
    ASSERT_TRUE(bravoc.waitForStarted(5000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return w.OperatorLinkUp(); }, 20000)) << "found when its service appears";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PrivilegeMask() == 0x400 && w.OperatorName() == accountName(); },
                                20000))
        << "mask " << w.PrivilegeMask() << ", operator \"" << w.OperatorName() << "\"";
    EXPECT_TRUE(w.CommandEnabled(IOServerWindow::CM_DIAGNOSTICS)) << "bit 0x0400";
    // The server's hot links go out after what it asked at connecting.
    rig.settle(500);

    const auto frame = station("Commander - USER: ");
    ASSERT_TRUE(frame);
    ASSERT_TRUE(ipc::postWindowMessage(*frame, {ui::MsgCommand, static_cast<std::uint64_t>(client::CmLogoffId), 0}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PrivilegeMask() == 0 && w.OperatorName().empty(); }, 10000))
        << "mask " << w.PrivilegeMask() << ", operator \"" << w.OperatorName() << "\", station "
        << (station("Commander - Please Logon...") ? "logged off" : "still logged on");
    EXPECT_FALSE(w.CommandEnabled(IOServerWindow::CM_DIAGNOSTICS));

    bravoc.kill();
    bravoc.waitForFinished(5000);
}

} // namespace
} // namespace orvessa::test
