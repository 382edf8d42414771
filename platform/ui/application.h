#pragma once
// The application object: makes the Qt application when the program has none, builds the
// main window through initMainWindow() and runs the message loop until the main window goes.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QApplication;

namespace orvessa::ui {

class CloseOnSignals;

class Application {
public:
    Application(int &argc, char **argv, const std::string &name);
    virtual ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    const std::string &name() const { return name_; }
    // Takes ownership of the main window.
    void setMainWindow(QWidget *window);
    QWidget *mainWindow() const { return mainWindow_.get(); }

    // initMainWindow(), shows the main window and runs the loop; the exit code.
    int run();
    // Ends the loop (the quit message); run() then returns code.
    static void quit(int code = 0);
    // Whether quit() was asked since the application object was made: the quit message
    // waiting. Code that pumps messages in a long operation reads it and leaves it for the
    // loop, which ends as asked.
    static bool quitRequested();

    // From now on SIGTERM and SIGINT end the program by its own close, with nobody asked
    // anything (CloseOnSignals); close, when given, replaces the main window's close.
    void closeOnTerminationSignals(std::function<void()> close = {});

protected:
    virtual void initMainWindow() {}

private:
    std::string name_;
    std::unique_ptr<QApplication> ownApp_;
    std::unique_ptr<QWidget> mainWindow_;
    std::unique_ptr<CloseOnSignals> signalClose_;
};

} // namespace orvessa::ui
