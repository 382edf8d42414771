#pragma once
// The recording report manager (report_partner), started by a station's test; the test defines
// REPORT_PARTNER, the program's path.
#include "tests/support/temp_site.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orvessa::test {

// The recording report manager, started by the test.
class ReportPartner {
public:
    explicit ReportPartner(const std::filesystem::path &log) : log_(log) {
        process_.setProgram(REPORT_PARTNER);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVESSA_TEST_PARTNER_LOG", QString::fromStdString(log.string()));
        process_.setProcessEnvironment(env);
        process_.start();
        EXPECT_TRUE(said("ready"));
    }
    ~ReportPartner() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool said(const std::string &line, int ms = 10000) {
        return QTest::qWaitFor([&] { return test::readFile(log_).find(line + "\n") != std::string::npos; }, ms);
    }
    std::string log() const { return test::readFile(log_); }

private:
    std::filesystem::path log_;
    QProcess process_;
};

} // namespace orvessa::test
