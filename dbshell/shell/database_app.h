#pragma once
// DatabaseApp: the configuration program's application object (the window layer's application
// and the program's DDE application), and the program's entry.
#include "common/dde/dde_application.h"
#include "platform/ui/application.h"

#include <functional>
#include <memory>
#include <string>

class pxManager;

namespace orvessa {

class DataFrame;
class DataWindow;
struct ShellProgram;

// Wires the program's dialog commands into the main window's response table.
using ShellCommands = std::function<void(DataWindow &)>;

// The DDE application is the first base, so it goes last: the windows, which hold its
// conversations, are gone by then.
class DatabaseApp : public DDEApplication, public ui::Application {
public:
    // The hardware-setup program: makes the database connection set for the program's title.
    DatabaseApp(int &argc, char **argv, const std::string &name, ShellCommands commands = {});
    // The program given, which this process then runs (RunningShellProgram) while the
    // application lives.
    DatabaseApp(int &argc, char **argv, const ShellProgram &program, ShellCommands commands = {});
    ~DatabaseApp() override;

    // The window, the frame around it with menu, accelerators, icon and tool bar; the frame is
    // the main window.
    void InitMainWindow();
    // A commander station that registers its service is linked at once.
    void OnRegister(DDETransaction &t) override;
    DataFrame *Frame() const;

protected:
    void initMainWindow() override { InitMainWindow(); }

private:
    std::unique_ptr<pxManager> manager_;
    ShellCommands commands_;
};

// Whether another instance holds the named single-instance lock. When not, this process takes
// it and keeps it until it ends (a failure to take it counts as "not running").
bool IsAnotherInstanceRunning(const std::string &name);

// A configuration program's entry: SQL and TCP/IP modes from the INI file, one instance (a
// second start ends at once, silently: 0), the per-operator options, then the run, which a
// termination signal ends by the window's close; the message loop's result.
int DatabaseMain(int argc, char **argv, const ShellProgram &program, const ShellCommands &commands);
// The hardware-setup program's.
int DatabaseMain(int argc, char **argv, const ShellCommands &commands);

} // namespace orvessa
