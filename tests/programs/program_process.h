#pragma once
// A program of the suite started as a process for a test: its log (standard error) and standard
// output as read so far, whether it says a text within a time, its exit code; killed if it is
// still there at the end.
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace orvessa::test {

class Program {
public:
    Program(const char *path, const QStringList &arguments = {}) {
        process_.setProgram(path);
        process_.setArguments(arguments);
        process_.start();
        EXPECT_TRUE(process_.waitForStarted(5000));
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool says(const std::string &text, int ms = 10000) {
        return QTest::qWaitFor([&] { return read().find(text) != std::string::npos; }, ms);
    }
    // The exit code once it ended by itself within the time, else -1.
    int exitCode(int ms = 10000) {
        if (!process_.waitForFinished(ms) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        read();
        return process_.exitCode();
    }
    bool running() const { return process_.state() == QProcess::Running; }
    qint64 pid() const { return process_.processId(); }
    const std::string &read() {
        log_ += process_.readAllStandardError().toStdString();
        out_ += process_.readAllStandardOutput().toStdString();
        return log_;
    }
    const std::string &out() {
        read();
        return out_;
    }

private:
    QProcess process_;
    std::string log_, out_;
};

} // namespace orvessa::test
