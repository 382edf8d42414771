#pragma once
// A reader of the server's DDE items in a process of its own (event_subscriber), driven from
// the test, whose event loop keeps the server side going while the test waits.
#include "tests/support/helper_process.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvessa::test {

class SubscriberProcess {
public:
    // Hot links on the items named; start() waits until they stand.
    explicit SubscriberProcess(const QStringList &items = {}) {
        EXPECT_TRUE(StartHelper(process_, EVENT_SUBSCRIBER, items));
    }
    ~SubscriberProcess() { StopHelper(process_); }
    bool ready() { return waitFor([&] { return readyLine_; }); }

    // Every advised text of the item so far, in arrival order ("\r" written as "\\r").
    const std::vector<std::string> &data(const std::string &item) {
        pump();
        return data_[item];
    }
    bool waitForData(const std::string &item, std::size_t count) {
        return waitFor([&] { return data_[item].size() >= count; });
    }
    std::string request(const std::string &item) { return ask("request " + item, "answer"); }
    bool poke(const std::string &item, const std::string &text) { return ask("poke " + item + " " + text, "poke") == "1"; }
    bool execute(const std::string &text) { return ask("execute " + text, "execute") == "1"; }

private:
    std::string ask(const std::string &line, const std::string &answerVerb) {
        answers_.clear();
        process_.write((line + "\n").c_str());
        EXPECT_TRUE(waitFor([&] {
            for (const auto &a : answers_)
                if (a.rfind(answerVerb + " ", 0) == 0 || a == answerVerb)
                    return true;
            return false;
        })) << line;
        for (const auto &a : answers_)
            if (a.rfind(answerVerb, 0) == 0)
                return a.size() > answerVerb.size() ? a.substr(answerVerb.size() + 1) : std::string();
        return "<no answer>";
    }
    bool waitFor(const std::function<bool()> &done) {
        return QTest::qWaitFor(
            [&] {
                pump();
                return done();
            },
            20000);
    }
    void pump() {
        while (process_.canReadLine()) {
            std::string line = process_.readLine().toStdString();
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            if (line == "ready") {
                readyLine_ = true;
            } else if (line.rfind("data ", 0) == 0) {
                const auto space = line.find(' ', 5);
                data_[line.substr(5, space - 5)].push_back(space == std::string::npos ? "" : line.substr(space + 1));
            } else {
                answers_.push_back(line);
            }
        }
    }

    QProcess process_;
    bool readyLine_ = false;
    std::map<std::string, std::vector<std::string>> data_;
    std::vector<std::string> answers_;
};

} // namespace orvessa::test
