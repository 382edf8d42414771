#pragma once
// A program of the suite run by a scenario, as a process: its first line on standard output,
// its log on standard error, and its stop by SIGTERM; killed if it is still there at the end.
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

namespace orvessa::test {

inline constexpr int kProgramStartMs = 10000;

class Program {
public:
    Program(const char *path, const QStringList &arguments) {
        process_.setProgram(path);
        process_.setArguments(arguments);
        process_.start();
        EXPECT_TRUE(process_.waitForStarted(kProgramStartMs)) << path;
    }
    ~Program() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(kProgramStartMs);
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // The first line it writes on standard output.
    std::string firstLine() {
        if (!process_.canReadLine() && !process_.waitForReadyRead(kProgramStartMs))
            return {};
        return QString::fromLatin1(process_.readLine()).trimmed().toStdString();
    }
    // All it wrote on standard error so far.
    const std::string &log() {
        log_ += process_.readAllStandardError().toStdString();
        return log_;
    }
    int stop() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(kProgramStartMs) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        return process_.exitCode();
    }

private:
    QProcess process_;
    std::string log_;
};

inline bool waitFor(const std::function<bool()> &done, int ms) { return QTest::qWaitFor(done, ms); }

} // namespace orvessa::test
