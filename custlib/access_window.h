#pragma once
// The base of every program's main client window: Exit, About and Help commands, F1 for the
// help contents, and the launcher that brings another program of the suite forward or
// starts it.
#include "platform/ipc/window_registry.h"
#include "platform/ui/window.h"

#include <optional>
#include <string>
#include <vector>

namespace orvessa {

class TAccessWindow : public ui::Window {
    Q_OBJECT
public:
    static constexpr int CmExitId = 100, CmAboutId = 101;
    static constexpr int CmHelpContentsId = 200, CmHelpSearchId = 201, CmHelpUsingId = 202;

    explicit TAccessWindow(const std::string &title);
    ~TAccessWindow() override;

    virtual std::optional<ipc::WindowHandle> FindWindow(const std::string &windowClass, const std::string &title);
    virtual void EvDestroy();
    virtual void EvKeyDown(int key);
    virtual void CmAbout();
    virtual void CmExit();
    virtual void CmHelpContents();
    virtual void CmHelpSearch();
    virtual void CmHelpUsing();
    // Brings the program whose main window has that class and title forward, or starts the
    // command line. A start that fails for a missing file says so in a box captioned with the
    // title (after closing windowToClose when closeFlag is set).
    virtual void StartProgram(const std::string &windowClass, const std::string &commandLine, const std::string &title,
                              int unused, int showCommand, bool closeFlag, QWidget *windowToClose);
    // Starts the command line; false with LastStartError() set when it could not.
    bool ExecProgram(const std::string &commandLine, int showCommand);
    // Starts the program with these arguments, each passed as it is (no shell, no splitting).
    bool ExecProgram(const std::string &executableName, const std::vector<std::string> &arguments, int showCommand);
    // The system error code of the last failed start: 2 file not found, 5 not executable,
    // 8 not enough memory.
    int LastStartError() const { return lastStartError_; }

protected:
    void setupWindow() override;
    void cleanupWindow() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int lastStartError_ = 0;
};

// Where the launcher finds an executable named in a command line ("lunmar.EXE"): a drive path
// maps into the site folder; a bare name is looked for beside this program, in the sibling
// program folder of the same name, then on PATH; the Windows ".EXE" ending is optional.
// Empty when there is no such file.
std::string FindProgramExecutable(const std::string &name);

// Starts the program FindProgramExecutable finds by that name with these arguments, each passed
// as it is (no shell, no splitting), and does not wait for it. 0 when it started, else the
// system error code: 2 file not found, 5 not executable, 8 not enough memory, 31 any other.
int StartProgramFile(const std::string &executableName, const std::vector<std::string> &arguments,
                     int showCommand);

} // namespace orvessa
