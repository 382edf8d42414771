#pragma once
// The commander station's side of test events in a process of its own (test_event_station):
// what it printed is kept, line by line. The test defines TEST_EVENT_STATION, the program's path.
#include "tests/support/helper_process.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvessa::test {

class TestEventPartner {
public:
    explicit TestEventPartner(const std::string &userId = "", long mask = 0) {
        EXPECT_TRUE(StartHelper(process_, TEST_EVENT_STATION,
                                userId.empty() ? QStringList{}
                                               : QStringList{QString::fromStdString(userId), QString::number(mask)}));
        EXPECT_TRUE(waitFor([this] { return count("ready") == 1; })) << "the station offers its service";
    }
    ~TestEventPartner() { stop(); }
    void stop() { StopHelper(process_); }
    void logOn(const std::string &userId, long mask) {
        const int before = count("changed");
        SendLine(process_, "op " + userId + " " + std::to_string(mask));
        EXPECT_TRUE(waitFor([&] { return count("changed") > before; }));
    }
    // Lines so far, the test's event loop running meanwhile (the program under test answers
    // the station from it).
    const std::vector<std::string> &lines() {
        while (process_.canReadLine())
            lines_.push_back(process_.readLine().chopped(1).toStdString());
        return lines_;
    }
    int count(const std::string &line) {
        int n = 0;
        for (const std::string &l : lines())
            n += l == line;
        return n;
    }
    // The event texts received, carriage returns written "\r".
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const std::string &l : lines())
            if (l.rfind("event ", 0) == 0)
                out.push_back(l.substr(6));
        return out;
    }
    bool waitFor(const std::function<bool()> &done, int ms = 10000) {
        return QTest::qWaitFor(
            [&] {
                lines();
                return done();
            },
            ms);
    }

private:
    QProcess process_;
    std::vector<std::string> lines_;
};

} // namespace orvessa::test
