/*
 * Gives a program's main window its standard commands and lets it bring forward or start the
 * suite's other programs. StartProgram first looks for a running window by class and title, and
 * otherwise passes the command line through ExecProgram to StartProgramFile, which finds the file
 * and launches it detached. Failures come back as small numeric codes, kept in lastStartError_ for
 * the message to the user. Destroying the main window ends the message loop.
 */
#include "custlib/access_window.h"

#include "custlib/about_dialog.h"
#include "custlib/program_window.h"
#include "platform/paths/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace orvessa {

namespace {

constexpr const char *HelpFileName = "ZND_HELP.HLP";
// Start failures use codes below 32, the bound StartProgram tests before it reports one; 0 means
// started.
constexpr int ErrorFileNotFound = 2;
constexpr int ErrorAccessDenied = 5;
constexpr int ErrorNotEnoughMemory = 8;
constexpr int ErrorGeneralFailure = 31;

bool isDrivePath(const QString &s) {
    return s.size() >= 3 && s[0].isLetter() && s[1] == ':' && (s[2] == '\\' || s[2] == '/');
}

// The name as given, then without a Windows ".exe" ending in lower case.
QStringList nameForms(const QString &fileName) {
    // "Setup.EXE" gives "Setup.EXE" and then "setup"; a name without the ending gives itself
    // alone.
    QStringList forms{fileName};
    if (fileName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        forms << fileName.left(fileName.size() - 4).toLower();
    return forms;
}

bool isFile(const QString &path) { return QFileInfo(path).isFile(); }

// Replaces the first occurrence only; a text without the marker comes back unchanged.
std::string replaceAll(std::string text, const std::string &marker, const std::string &value) {
    const auto at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, marker.size(), value);
    return text;
}

// This program's environment with the show command the started program reads.
std::vector<std::string> startEnvironment(int showCommand) {
    const std::string name = "ORVESSA_SHOW_COMMAND=";
    std::vector<std::string> texts;
    // An entry inherited from this program's own start is left out, so the new program finds the
    // variable exactly once.
    for (char **entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, name.c_str(), name.size()) != 0)
            texts.emplace_back(*entry);
    texts.push_back(name + std::to_string(showCommand));
    return texts;
}

// The pointers lead into the strings of texts, which must outlive the list and stay unmodified
// while it is in use. The closing null is the end mark execve requires.
std::vector<char *> pointers(std::vector<std::string> &texts) {
    std::vector<char *> list;
    for (std::string &text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// Starts the program with its argument bytes as they are (no shell, no text conversion), as a
// grandchild in a session of its own: nothing here has to reap it, and the terminal's signals do
// not reach it. Waits only until it has been executed. 0, or the errno of what failed.
int startDetached(const std::string &executable, const std::vector<std::string> &arguments, int showCommand) {
    std::vector<std::string> argumentTexts{executable};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = startEnvironment(showCommand);
    // Made before the fork: between fork and exec only async-signal-safe calls.
    const std::vector<char *> argv = pointers(argumentTexts), envp = pointers(environmentTexts);
    int report[2];
    // Close-on-exec is set as the pipe is made, so a successful exec closes the writing end by
    // itself, and a program started from another thread at the same moment cannot inherit it and
    // keep the reader waiting.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(report[0]);
        ::setsid();
        // The middle process leads the new session and exits at once, which leaves the program
        // orphaned for the system to reap. Not being the session leader, the program does not gain
        // a controlling terminal by opening one.
        const pid_t program = ::fork();
        if (program == 0) {
            // A program starts as from a shell: no signal blocked, none ignored that this
            // program ignores for itself (SIGPIPE for its sockets).
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::execve(argv[0], argv.data(), envp.data());
        }
        // Reached with 0 only when execve has returned, that is failed, and with -1 when the
        // second fork failed; either way errno goes to the waiting parent. _exit leaves without
        // running the exit handlers or flushing the stdio buffers copied from the parent.
        if (program <= 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        }
        ::_exit(program == 0 ? 127 : 0);
    }
    // Saved before close can change errno. The parent must also give up its own writing end, or
    // the read below would never see the end of the pipe.
    const int forkError = errno;
    ::close(report[1]);
    if (middle < 0) {
        ::close(report[0]);
        return forkError;
    }
    // Collects the middle process so that no zombie remains; a signal arriving meanwhile just
    // repeats the wait.
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Closed by the exec, or holding the errno of the exec or of the second fork.
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // No bytes means the exec closed the pipe and the program is running; a whole int is the errno
    // of the failure.
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

} // namespace

// Returns the path of an existing file, or an empty text. A name with a folder is looked for in
// that folder alone. A bare name is tried beside this program, then in a sibling folder of the
// same name, then on the PATH; "Door.exe" goes through all three places before "door" is tried.
// Whether the file may be executed is left to StartProgramFile.
std::string FindProgramExecutable(const std::string &nameText) {
    const QString name = QString::fromStdString(nameText);
    if (name.isEmpty())
        return {};
    if (isDrivePath(name) || name.contains('/') || name.contains('\\')) {
        const QFileInfo host(QString::fromStdString(paths::hostPath(nameText)));
        for (const QString &form : nameForms(host.fileName())) {
            const QString candidate = host.dir().filePath(form);
            if (isFile(candidate))
                return candidate.toStdString();
        }
        return {};
    }
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString &form : nameForms(name)) {
        for (const QString &candidate : {here + '/' + form, here + "/../" + form + '/' + form})
            if (isFile(candidate))
                return QFileInfo(candidate).canonicalFilePath().toStdString();
        const QString onPath = QStandardPaths::findExecutable(form);
        if (!onPath.isEmpty())
            return onPath.toStdString();
    }
    return {};
}

TAccessWindow::TAccessWindow(const std::string &title) : ui::Window(nullptr, title) {
    respondCommand(CmExitId, [this] { CmExit(); });
    respondCommand(CmAboutId, [this] { CmAbout(); });
    respondCommand(CmHelpContentsId, [this] { CmHelpContents(); });
    respondCommand(CmHelpSearchId, [this] { CmHelpSearch(); });
    respondCommand(CmHelpUsingId, [this] { CmHelpUsing(); });
}

TAccessWindow::~TAccessWindow() { ui::showHelp({HelpFileName, ui::HelpCommand::Quit, 0, {}}); }

void TAccessWindow::setupWindow() {
    ui::Window::setupWindow();
    QPalette pal = palette();
    // The window takes the button colour as its background, which Qt paints for a child widget
    // only with auto-fill switched on.
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
}

void TAccessWindow::cleanupWindow() { EvDestroy(); }

std::optional<ipc::WindowHandle> TAccessWindow::FindWindow(const std::string &windowClass, const std::string &title) {
    return ipc::findWindow(windowClass, title);
}

// The main window going ends the program's message loop.
void TAccessWindow::EvDestroy() { ui::Application::quit(0); }

void TAccessWindow::EvKeyDown(int key) {
    if (key == Qt::Key_F1)
        CmHelpContents();
}

void TAccessWindow::keyPressEvent(QKeyEvent *event) {
    // F1 opens the help contents and the key still goes on to the base class, like every other
    // key.
    EvKeyDown(event->key());
    ui::Window::keyPressEvent(event);
}

void TAccessWindow::CmAbout() {
    AboutDialog about(this);
    about.execute();
}

void TAccessWindow::CmExit() { window()->close(); }

void TAccessWindow::CmHelpContents() { ui::showHelp({HelpFileName, ui::HelpCommand::Contents, 0, {}}); }
void TAccessWindow::CmHelpSearch() { ui::showHelp({HelpFileName, ui::HelpCommand::PartialKey, 0, ""}); }
void TAccessWindow::CmHelpUsing() { ui::showHelp({HelpFileName, ui::HelpCommand::HelpOnHelp, 0, {}}); }

void TAccessWindow::StartProgram(const std::string &windowClass, const std::string &commandLine,
                                 const std::string &title, int, int showCommand, bool closeFlag,
                                 QWidget *windowToClose) {
    // Decides whether a window that is found, running before or newly started, is also brought
    // forward.
    const bool activate = ShowCommandActivates(showCommand);
    // A running program is shown again instead of started twice; the command line is then not used
    // at all.
    if (auto running = FindWindow(windowClass, title)) {
        ShowProgramWindow(*running, showCommand, activate);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool started = ExecProgram(commandLine, showCommand);
    QApplication::restoreOverrideCursor();
    if (!started && lastStartError_ < 32) {
        if (closeFlag && windowToClose)
            windowToClose->close();
        // The text names the whole command line, arguments included. Codes other than these two
        // open no message box; StartProgramFile has written them to stderr.
        if (lastStartError_ == ErrorFileNotFound)
            ui::messageBox(this, replaceAll("File:  %s  was not found", "%s", commandLine), title);
        else if (lastStartError_ == ErrorNotEnoughMemory)
            ui::messageBox(this, "Insufficient memory to start the application.", title);
        return;
    }
    // The start waits for the exec, not for the window, so the new window may not be registered
    // yet. Nothing more is done then, and the program goes by the show command in its environment.
    if (auto found = FindWindow(windowClass, title); found && activate)
        ShowProgramWindow(*found, showCommand, true);
}

bool TAccessWindow::ExecProgram(const std::string &commandLine, int showCommand) {
    // Double quotes keep blanks together: "my tool.exe" -a 5 gives the program my tool.exe and the
    // arguments -a and 5. An empty command line gives an empty name, which ends as file not found.
    const QStringList words = QProcess::splitCommand(QString::fromStdString(commandLine));
    std::vector<std::string> arguments;
    for (qsizetype i = 1; i < words.size(); ++i)
        arguments.push_back(words[i].toStdString());
    return ExecProgram(words.isEmpty() ? std::string() : words.first().toStdString(), arguments, showCommand);
}

bool TAccessWindow::ExecProgram(const std::string &executableName, const std::vector<std::string> &arguments,
                                int showCommand) {
    // Each attempt overwrites the last code, so StartProgram must read it before anything else is
    // started.
    lastStartError_ = StartProgramFile(executableName, arguments, showCommand);
    return lastStartError_ == 0;
}

int StartProgramFile(const std::string &executableName, const std::vector<std::string> &arguments,
                     int showCommand) {
    const std::string executable = FindProgramExecutable(executableName);
    if (executable.empty())
        return ErrorFileNotFound;
    // Tested before the fork so that a file without execute permission gets its own code instead
    // of the general failure.
    if (!QFileInfo(QString::fromStdString(executable)).isExecutable()) {
        std::fprintf(stderr, "orvessa: %s is not executable\n", executable.c_str());
        return ErrorAccessDenied;
    }
    const int failure = startDetached(executable, arguments, showCommand);
    if (failure == 0)
        return 0;
    // EAGAIN is what fork reports at a process limit, so it counts as a lack of resources like
    // ENOMEM; any other errno becomes the general failure, with its text kept on stderr.
    const int error = (failure == ENOMEM || failure == EAGAIN) ? ErrorNotEnoughMemory : ErrorGeneralFailure;
    std::fprintf(stderr, "orvessa: cannot start %s: %s\n", executable.c_str(), std::strerror(failure));
    return error;
}

} // namespace orvessa
