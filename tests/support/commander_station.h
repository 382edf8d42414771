#pragma once
// The commander station's "Operator" topic served by a program of its own (operator_station,
// tests/ioserver), as a real station serves it. The test defines OPERATOR_STATION, the
// program's path.
#include "tests/support/helper_process.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace orvessa::test {

// The station's side: "op <user> <mask>" logs an operator on there, "off" logs off.
class CommanderStation {
public:
    explicit CommanderStation(const std::string &userId = "", long mask = 0) {
        EXPECT_TRUE(StartHelper(process_, OPERATOR_STATION,
                                userId.empty() ? QStringList{}
                                               : QStringList{QString::fromStdString(userId), QString::number(mask)}));
        EXPECT_TRUE(waitForLine("ready")) << "the station offers its service";
    }
    ~CommanderStation() { StopHelper(process_); }
    void logOn(const std::string &userId, long mask) { change("op " + userId + " " + std::to_string(mask)); }
    void logOff() { change("off"); }

private:
    void change(const std::string &line) {
        SendLine(process_, line);
        EXPECT_TRUE(waitForLine("changed")) << line;
    }
    // The test's event loop runs meanwhile: the window answers the station from it.
    bool waitForLine(const std::string &wanted) {
        return QTest::qWaitFor(
            [&] {
                while (process_.canReadLine())
                    if (process_.readLine().trimmed().toStdString() == wanted)
                        return true;
                return false;
            },
            10000);
    }
    QProcess process_;
};

} // namespace orvessa::test
