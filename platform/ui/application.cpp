#include "platform/ui/application.h"

#include "platform/ui/message_box.h"
#include "platform/ui/termination_signals.h"

#include <QApplication>
#include <cstdio>

namespace orvessa::ui {

namespace {

bool quitAsked = false;

// The headless platform cannot pass a window's size limits on and says so for every window that
// has them: a line about the platform, not about the program, so it is not shown.
QtMessageHandler shownBefore = nullptr;
void dropPlatformNoise(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtWarningMsg && text == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (shownBefore)
        shownBefore(type, context, text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

Application::Application(int &argc, char **argv, const std::string &name) : name_(name) {
    quitAsked = false;
    if (!shownBefore)
        shownBefore = qInstallMessageHandler(dropPlatformNoise);
    if (!QApplication::instance())
        ownApp_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(name));
    routeLowerLayerBoxes();
}

Application::~Application() {
    signalClose_.reset();
    mainWindow_.reset();
    ownApp_.reset();
}

void Application::setMainWindow(QWidget *window) { mainWindow_.reset(window); }

int Application::run() {
    initMainWindow();
    if (!mainWindow_) {
        std::fprintf(stderr, "orvessa: %s has no main window\n", name_.c_str());
        return 1;
    }
    // A program started by a launcher shows its main window as the launcher asked.
    switch (qEnvironmentVariableIntValue("ORVESSA_SHOW_COMMAND")) {
    case 2:
    case 6:
    case 7: mainWindow_->showMinimized(); break;
    case 3: mainWindow_->showMaximized(); break;
    default: mainWindow_->show(); break;
    }
    return QApplication::exec();
}

void Application::quit(int code) {
    quitAsked = true;
    QCoreApplication::exit(code);
}

bool Application::quitRequested() { return quitAsked; }

void Application::closeOnTerminationSignals(std::function<void()> close) {
    signalClose_.reset(); // one listener per program
    signalClose_ = std::make_unique<CloseOnSignals>(name_.c_str(), [this] { return mainWindow(); }, std::move(close));
}

} // namespace orvessa::ui
