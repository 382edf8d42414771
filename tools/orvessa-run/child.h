#pragma once
// One program the launcher started: its output read line by line as it comes, its end asked
// for by SIGTERM and, when that is not heeded, by SIGKILL. It ends with the launcher even
// when the launcher is killed outright.
#include <QProcess>
#include <QStringList>

#include <string>

namespace orvessa::run {

class Child {
public:
    // name prefixes its error-output lines on the launcher's error output; with quietErrors
    // they are only kept.
    Child(std::string name, bool forwardOutput, bool quietErrors = false);
    ~Child();

    bool start(const QString &program, const QStringList &arguments);
    bool running() const { return process_.state() != QProcess::NotRunning; }
    long pid() const { return static_cast<long>(process_.processId()); }
    const std::string &name() const { return name_; }

    // Reads what came; the output when it is not forwarded, and the error output, are kept.
    void pump();
    // Lines of standard output not yet taken (when it is not forwarded).
    bool takeLine(std::string &line);
    const std::string &errors() const { return errors_; }
    void write(const std::string &text);

    // Waits for its end for up to waitMs, then stops it; the exit code as stop gives it.
    int finish(int waitMs);
    // SIGTERM, then SIGKILL after waitMs; the exit code, or -1 when it had to be killed or crashed.
    int stop(int waitMs);

private:
    std::string name_;
    bool forwardOutput_;
    bool quietErrors_;
    QProcess process_;
    std::string output_;
    std::string errors_;
    std::string partialError_;
};

} // namespace orvessa::run
