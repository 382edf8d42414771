#pragma once
// The hardware-setup program's windows in this process, built as the program builds them (see
// shell_program_fixture.h).
#include "platform/ini/ini.h"
#include "programs/tarvik/resources/tarvik_resources.h"
#include "tests/dbshell/shell/shell_program_fixture.h"

#include <QProcess>

namespace orvessa::test {

using OperatorRow = ShellOperator;

class ShellWindowTest : public ShellProgramTest {
protected:
    ShellWindowTest() : ShellProgramTest("Hardware Setup", "tarvik") {}

    std::unique_ptr<DatabaseApp> makeApp(int &argc, char **argv) override {
        RegisterTarvikResources();
        return std::make_unique<DatabaseApp>(argc, argv, "Hardware Setup");
    }
    DataWindow &start() { return startProgram(); }
    DataWindow &startLoggedOn(const std::string &user) {
        queueLogon(user);
        DataWindow &w = start();
        EXPECT_EQ(w.UserId(), user) << "logon of " << user;
        return w;
    }
    DataWindow &window() const { return *frame()->Client(); }
    // The Defaults pop-up, first item of the General pop-up.
    QAction *defaultsPopup() const { return frame()->popupMenu(0)->actions().first(); }
};

} // namespace orvessa::test
