/*
 * Runs a child program and talks to it through its standard streams. Output collects in partial_,
 * readLines cuts it into lines_, and waitForLine uses those up while Qt's event loop keeps
 * turning.
 */
#include "tests/common/dde/peer_process.h"

#include <QTest>

PeerProcess::PeerProcess(const QStringList &arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(DDE_PEER, arguments);
    process_.waitForStarted();
}

PeerProcess::~PeerProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void PeerProcess::readLines() {
    partial_ += process_.readAllStandardOutput().toStdString();
    // An unfinished last line stays in partial_ until its newline arrives.
    for (auto nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n')) {
        lines_.push_back(partial_.substr(0, nl));
        partial_.erase(0, nl + 1);
    }
}

std::string PeerProcess::waitForLine(const std::string &prefix, int timeoutMs) {
    std::string found;
    (void)QTest::qWaitFor(
        [&] {
            readLines();
            while (!lines_.empty()) {
                std::string line = std::move(lines_.front());
                lines_.pop_front();
                // A search from position 0 backwards can match only at the start; an empty prefix
                // matches every line.
                if (line.rfind(prefix, 0) == 0) {
                    found = std::move(line);
                    return true;
                }
            }
            // Ends the wait early once the child has exited and its output is used up; found then
            // stays empty.
            return process_.state() == QProcess::NotRunning && process_.bytesAvailable() == 0;
        },
        timeoutMs);
    return found;
}

void PeerProcess::send(const std::string &line) {
    const std::string withNewline = line + "\n";
    process_.write(withNewline.data(), static_cast<qint64>(withNewline.size()));
}

void PeerProcess::killHard() {
    process_.kill(); // SIGKILL
    process_.waitForFinished(5000);
}

bool PeerProcess::waitForExit(int timeoutMs) {
    return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
}
