#pragma once
// The programs an end-to-end scenario runs: started for the test, stopped as a service manager
// stops them (SIGTERM) or killed outright, and killed in any case when the test ends.
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

namespace orvessa::test {

inline constexpr int kStartMs = 10000;
inline constexpr int kNetworkUpMs = 60000;

class Program {
public:
    Program(const char *path, const QStringList &arguments) {
        process_.setProgram(path);
        process_.setArguments(arguments);
        process_.start();
        EXPECT_TRUE(process_.waitForStarted(kStartMs)) << path;
    }
    ~Program() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(kStartMs);
    }
    // The first line it writes on standard output.
    std::string firstLine() {
        if (!process_.canReadLine() && !process_.waitForReadyRead(kStartMs))
            return {};
        return QString::fromLatin1(process_.readLine()).trimmed().toStdString();
    }
    // Everything it wrote on standard output so far (after the first line, once that was taken).
    const std::string &output() {
        output_ += process_.readAllStandardOutput().toStdString();
        return output_;
    }
    const std::string &log() {
        log_ += process_.readAllStandardError().toStdString();
        return log_;
    }
    // Writes the text to its standard input.
    void write(const std::string &text) {
        process_.write(text.c_str(), static_cast<qint64>(text.size()));
        process_.waitForBytesWritten(kStartMs);
    }
    // SIGTERM (or the signal given: SIGINT is a Ctrl-C); the exit code once it ended by itself, else -1.
    int stop(int signal = SIGTERM) {
        ::kill(static_cast<pid_t>(process_.processId()), signal);
        if (!process_.waitForFinished(kStartMs) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        return process_.exitCode();
    }
    // The exit code once it ended by itself within the time; -1 when it did not, or crashed.
    int exitCode(int ms) {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(ms))
            return -1;
        if (process_.exitStatus() != QProcess::NormalExit)
            return -1;
        output();
        log();
        return process_.exitCode();
    }
    // SIGKILL, and waits until it is gone.
    void kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(kStartMs);
        log();
    }

private:
    QProcess process_;
    std::string log_;
    std::string output_;
};

inline bool waitFor(const std::function<bool()> &done, int ms) { return QTest::qWaitFor(done, ms); }

// How often `text` occurs in a program's log.
inline std::size_t count(const std::string &log, const std::string &text) {
    std::size_t n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

} // namespace orvessa::test
