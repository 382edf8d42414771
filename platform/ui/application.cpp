#include "platform/ui/application.h"

#include "platform/ui/message_box.h"

#include <QApplication>
#include <cstdio>

namespace orvessa::ui {

namespace {

bool quitAsked = false;

} // namespace

Application::Application(int &argc, char **argv, const std::string &name) : name_(name) {
    quitAsked = false;
    if (!QApplication::instance())
        ownApp_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(name));
    routeLowerLayerBoxes();
}

Application::~Application() {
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

} // namespace orvessa::ui
