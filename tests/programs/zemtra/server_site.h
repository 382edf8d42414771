#pragma once
// A site with every table, as the site tool makes it, for the I/O server started as a process.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "tests/support/temp_site.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace orvessa::test {

class ServerSite {
public:
    ServerSite() {
        site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n[IOServer]\n");
        UsingSql = false;
        pxManager manager("Commander");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
    }
    TempSite site;
};

// The server as a process, headless, on the site the environment names.
class Zemtra {
public:
    Zemtra() {
        process_.setProgram(ZEMTRA_PROGRAM);
        process_.setArguments({"--headless"});
        process_.start();
        EXPECT_TRUE(process_.waitForStarted(5000));
    }
    ~Zemtra() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Waits for a line of its log that holds the text; true when it came.
    bool logSays(const std::string &text, int timeoutMs = 10000) {
        return QTest::qWaitFor(
            [&] {
                log_ += process_.readAllStandardError().toStdString();
                return log_.find(text) != std::string::npos;
            },
            timeoutMs);
    }
    // The exit code once it ended by itself within the time, else -1.
    int exitCode(int timeoutMs) {
        if (!process_.waitForFinished(timeoutMs) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        log_ += process_.readAllStandardError().toStdString();
        return process_.exitCode();
    }
    void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }
    const std::string &log() const { return log_; }

private:
    QProcess process_;
    std::string log_;
};

// The close reaches it on its fourth tick at the latest (about 2 s); the bound only tells a
// server that ends by itself from one that hangs, with room for a loaded machine.
constexpr int kCloseWithinMs = 15000;

} // namespace orvessa::test
