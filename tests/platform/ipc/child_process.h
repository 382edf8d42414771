#pragma once
// The IPC tests' second program, run with QProcess under the test's own environment (its
// private runtime folder and INI file). Waiting for its lines keeps this program's event loop
// running, so windows and sockets of the test answer meanwhile.
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <csignal>
#include <string>

namespace orvessa::test {

class IpcChild {
public:
    explicit IpcChild(const QStringList &args) {
        process_.setProgram(IPC_TEST_CHILD);
        process_.setArguments(args);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~IpcChild() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // The first line of output that starts with prefix; empty after timeoutMs without one.
    std::string waitForLine(const std::string &prefix, int timeoutMs = 10000) {
        std::string found;
        (void)QTest::qWaitFor([&] {
            output_ += process_.readAllStandardOutput().toStdString();
            std::size_t start = 0;
            for (std::size_t end; (end = output_.find('\n', start)) != std::string::npos; start = end + 1) {
                const std::string line = output_.substr(start, end - start);
                if (line.starts_with(prefix) && !taken(start)) {
                    taken_.push_back(start);
                    found = line;
                    return true;
                }
            }
            return false;
        }, timeoutMs);
        return found;
    }

    void killHard() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(5000);
    }
    bool waitForExit(int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
    }
    int exitCode() const { return process_.exitCode(); }

private:
    bool taken(std::size_t start) const {
        for (auto t : taken_)
            if (t == start)
                return true;
        return false;
    }

    QProcess process_;
    std::string output_;
    std::vector<std::size_t> taken_;
};

} // namespace orvessa::test
