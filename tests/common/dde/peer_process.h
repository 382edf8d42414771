#pragma once
// A dde_peer child process, driven line by line while this test keeps its event loop going
// (so it can serve the child's transactions meanwhile).
#include <QProcess>
#include <QStringList>
#include <deque>
#include <string>

class PeerProcess {
public:
    explicit PeerProcess(const QStringList &arguments);
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Waits for the next line that starts with prefix (earlier lines are dropped); the
    // whole line, or "" when none came in time.
    std::string waitForLine(const std::string &prefix, int timeoutMs = 10000);
    void send(const std::string &line);
    void killHard();
    qint64 pid() const { return process_.processId(); }
    bool waitForExit(int timeoutMs = 10000);

private:
    void readLines();

    QProcess process_;
    std::string partial_;
    std::deque<std::string> lines_;
};
