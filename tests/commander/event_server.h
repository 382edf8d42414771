#pragma once
// The event items of the I/O server or the test-event program in a process of their own
// (event_server); the test defines EVENT_SERVER, the program's path.
#include "tests/support/helper_process.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace orvessa::test {

// The event items of one service in a process of its own.
class EventServer {
public:
    // refuse: hot links on its item are refused.
    explicit EventServer(const std::string &service, bool refuse = false) : service_(service), refuse_(refuse) {
        start();
    }
    ~EventServer() { stop(); }
    void start() {
        lines_.clear();
        EXPECT_TRUE(StartHelper(process_, EVENT_SERVER,
                                refuse_ ? QStringList{QString::fromStdString(service_), "refuse"}
                                        : QStringList{QString::fromStdString(service_)}));
        EXPECT_TRUE(waitForLine("ready")) << service_ << " offered";
    }
    void stop() { StopHelper(process_); }
    void kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(3000);
    }
    // Carriage returns are sent as "\r".
    void publish(const std::string &text) {
        std::string line;
        for (char c : text)
            line += c == '\r' ? std::string("\\r") : std::string(1, c);
        SendLine(process_, "set " + line);
        EXPECT_TRUE(waitForLine("set")) << text;
    }
    std::string announce() { return ask(""); }
    // An item of the station's "Operator" topic; empty: "<service> Started".
    std::string ask(const std::string &item) {
        SendLine(process_, item.empty() ? "announce" : "ask " + item);
        std::string answer;
        EXPECT_TRUE(waitForLine("answer", &answer));
        return answer;
    }

private:
    // The test's event loop runs meanwhile: the station answers from it.
    bool waitForLine(const std::string &start, std::string *rest = nullptr) {
        return QTest::qWaitFor(
            [&] {
                while (process_.canReadLine()) {
                    const std::string line = process_.readLine().chopped(1).toStdString();
                    if (line == start || line.rfind(start + " ", 0) == 0) {
                        if (rest)
                            *rest = line.size() > start.size() ? line.substr(start.size() + 1) : "";
                        return true;
                    }
                }
                return false;
            },
            10000);
    }

    std::string service_;
    bool refuse_ = false;
    QProcess process_;
    std::vector<std::string> lines_;
};

} // namespace orvessa::test
