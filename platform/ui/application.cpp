#include "platform/ui/application.h"

#include <QApplication>
#include <cstdio>

namespace orvessa::ui {

Application::Application(int &argc, char **argv, const std::string &name) : name_(name) {
    if (!QApplication::instance())
        ownApp_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(name));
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
    mainWindow_->show();
    return QApplication::exec();
}

void Application::quit(int code) { QCoreApplication::exit(code); }

} // namespace orvessa::ui
