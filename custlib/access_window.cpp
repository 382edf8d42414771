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
#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

constexpr const char *HelpFileName = "ZND_HELP.HLP";
constexpr int ErrorFileNotFound = 2;
constexpr int ErrorAccessDenied = 5;
constexpr int ErrorNotEnoughMemory = 8;
constexpr int ErrorGeneralFailure = 31;

bool isDrivePath(const QString &s) {
    return s.size() >= 3 && s[0].isLetter() && s[1] == ':' && (s[2] == '\\' || s[2] == '/');
}

// The name as given, then without a Windows ".exe" ending in lower case.
QStringList nameForms(const QString &fileName) {
    QStringList forms{fileName};
    if (fileName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        forms << fileName.left(fileName.size() - 4).toLower();
    return forms;
}

bool isFile(const QString &path) { return QFileInfo(path).isFile(); }

std::string replaceAll(std::string text, const std::string &marker, const std::string &value) {
    const auto at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, marker.size(), value);
    return text;
}

} // namespace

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
    const bool activate = ShowCommandActivates(showCommand);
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
        if (lastStartError_ == ErrorFileNotFound)
            ui::messageBox(this, replaceAll("File:  %s  was not found", "%s", commandLine), title);
        else if (lastStartError_ == ErrorNotEnoughMemory)
            ui::messageBox(this, "Insufficient memory to start the application.", title);
        return;
    }
    if (auto found = FindWindow(windowClass, title); found && activate)
        ShowProgramWindow(*found, showCommand, true);
}

bool TAccessWindow::ExecProgram(const std::string &commandLine, int showCommand) {
    const QStringList words = QProcess::splitCommand(QString::fromStdString(commandLine));
    std::vector<std::string> arguments;
    for (qsizetype i = 1; i < words.size(); ++i)
        arguments.push_back(words[i].toStdString());
    return ExecProgram(words.isEmpty() ? std::string() : words.first().toStdString(), arguments, showCommand);
}

bool TAccessWindow::ExecProgram(const std::string &executableName, const std::vector<std::string> &arguments,
                                int showCommand) {
    lastStartError_ = StartProgramFile(executableName, arguments, showCommand);
    return lastStartError_ == 0;
}

int StartProgramFile(const std::string &executableName, const std::vector<std::string> &arguments,
                     int showCommand) {
    const std::string executable = FindProgramExecutable(executableName);
    if (executable.empty())
        return ErrorFileNotFound;
    if (!QFileInfo(QString::fromStdString(executable)).isExecutable()) {
        std::fprintf(stderr, "orvessa: %s is not executable\n", executable.c_str());
        return ErrorAccessDenied;
    }
    QStringList args;
    for (const std::string &a : arguments)
        args << QString::fromStdString(a);
    QProcess process;
    process.setProgram(QString::fromStdString(executable));
    process.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVESSA_SHOW_COMMAND"), QString::number(showCommand));
    process.setProcessEnvironment(env);
    errno = 0;
    if (process.startDetached())
        return 0;
    const int error = (errno == ENOMEM || errno == EAGAIN) ? ErrorNotEnoughMemory : ErrorGeneralFailure;
    std::fprintf(stderr, "orvessa: cannot start %s: %s\n", executable.c_str(), std::strerror(errno));
    return error;
}

} // namespace orvessa
