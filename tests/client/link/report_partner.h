#pragma once
// The recording report manager (report_partner), started by a station's test; the test defines
// REPORT_PARTNER, the program's path.
#include "client/shell/client_ids.h"
#include "platform/ui/test_hooks.h"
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
    // The station could not tell it of the new operator: one box said so, and it was closed.
    // Call it inside ASSERT_NO_FATAL_FAILURE.
    void expectClosedAfterTheBox(const ui::BoxRecorder &boxes) {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Unable to notify Report Manager of operator change.  Closing Report Manager.");
        EXPECT_EQ(boxes.boxes[0].caption, "Velcor Access Logon");
        EXPECT_TRUE(said("got " + std::to_string(client::MsgReportClose) + " 0 0")) << log();
    }

private:
    std::filesystem::path log_;
    QProcess process_;
};

} // namespace orvessa::test
