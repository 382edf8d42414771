#pragma once
// A configuration program's surroundings for the download queue and the command sender: a
// site of its own with real "network", "comport" and "point" tables (table files, or the
// shared PostgreSQL cluster), the I/O server's command mailslot "messages" read where the
// server reads it, a fixed clock, and the message boxes and log lines recorded.
#include "common/ioserver_link.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "platform/ipc/mailslot.h"
#include "platform/msgbox/msgbox.h"
#include "tests/support/pg_shared.h"
#include "tests/support/slot_commands.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

enum class Engine { tables, sql };
inline std::string engineName(const ::testing::TestParamInfo<Engine> &info) {
    return info.param == Engine::tables ? "TableFiles" : "SqlServer";
}

// The clock every command's "now" comes from.
inline constexpr std::time_t kNow = 1700000000;

class ShellTest : public ::testing::Test {
protected:
    virtual Engine engine() const { return Engine::tables; }

    void SetUp() override {
        if (engine() == Engine::sql && !orvessa::test::sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << orvessa::test::sharedCluster().failure();
        baseIni_ = "[Commander]\nDataBaseDir=" + (site.root() / "data").string() + "\n";
        if (engine() == Engine::sql) {
            orvessa::test::emptySqlDatabase();
            baseIni_ += orvessa::test::sqlIniSection();
        }
        writeIni("");
        std::filesystem::create_directories(site.root() / "data");
        UsingSql = engine() == Engine::sql;
        manager = std::make_unique<pxManager>("Hardware Setup");
        pxNetwork().Create();
        pxComport().Create();
        pxPoint().Create();
        previousClock_ = timedate::SetClock([] { return kNow; });
        previousBoxes_ = orvessa::msgbox::setHandler(
            [this](const std::string &text, const std::string &caption, orvessa::msgbox::Style style) {
                boxes.push_back(caption + ": " + text);
                return orvessa::msgbox::defaultAnswer(style);
            });
        listener.setSignalDelivery(false);
        ASSERT_TRUE(listener.open("messages")) << listener.lastError().text;
    }
    void TearDown() override {
        if (!manager)
            return;
        orvessa::msgbox::setHandler(previousBoxes_);
        timedate::SetClock(previousClock_);
        SetTcpIpMode(false);
        manager.reset();
        pxSqlConnections() = pxConnections{};
        UsingSql = false;
    }

    // The site's settings: where the tables are, and more.
    void writeIni(const std::string &more) { site.writeIni(baseIni_ + more); }

    // Every command waiting in the slot, each checked for its zero byte and given without it.
    std::vector<std::string> received() {
        std::vector<std::string> out;
        while (auto message = listener.readMessage()) {
            EXPECT_TRUE(message->endsWith('\0')) << message->constData();
            out.emplace_back(message->constData(), message->size() - 1);
        }
        return out;
    }
    // "verb path" of each command waiting.
    std::vector<std::string> receivedVerbs() {
        std::vector<std::string> out;
        for (const std::string &text : received())
            out.push_back(orvessa::test::verbAndPath(text));
        return out;
    }

    static void addNetwork(const std::string &name, const std::string &inUse, const std::string &port = "COM1") {
        pxNetworkRecord row;
        row.SetText("Name", name);
        row.SetText("Type", "Direct");
        row.SetText("Comm Port", port);
        row.SetText("In Use", inUse);
        row.SetText("Modified", "N");
        ASSERT_TRUE(pxNetwork().Insert(row)) << name;
    }
    // As another program would: its own table object, changing the row under the lock.
    static void setInUse(const std::string &name, const std::string &inUse) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        ASSERT_TRUE(pxNetwork().Modify(row, [&](pxRecord &r) {
            static_cast<pxNetworkRecord &>(r).SetText("In Use", inUse);
            return true;
        })) << name;
    }
    static void addPoint(const std::string &name, const std::string &network, const std::string &apm,
                         const std::string &type, const std::string &hash) {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("APM", apm);
        row.SetText("Type", type);
        row.SetText("Hash Number", hash);
        ASSERT_TRUE(pxPoint().Insert(row)) << name;
    }
    static void addComPort(const std::string &id, const std::string &type) {
        pxComportRecord row;
        row.SetText("Id", id);
        row.SetText("Type", type);
        ASSERT_TRUE(pxComport().Insert(row)) << id;
    }

    static std::string now() { return std::to_string(timedate().GetSeconds()); }

    orvessa::test::TempSite site;
    std::unique_ptr<pxManager> manager;
    orvessa::ipc::MailslotReader listener;
    std::vector<std::string> boxes;

private:
    std::string baseIni_;
    timedate::Clock previousClock_;
    orvessa::msgbox::Handler previousBoxes_;
};

// The same cases on table files and on the SQL server.
class ShellTablesTest : public ShellTest, public ::testing::WithParamInterface<Engine> {
protected:
    Engine engine() const override { return GetParam(); }
};

// Collects what goes to the log (stderr) while it lives.
class LogCapture {
public:
    LogCapture() { ::testing::internal::CaptureStderr(); }
    ~LogCapture() {
        if (!taken_)
            ::testing::internal::GetCapturedStderr();
    }
    // The log's lines that hold the text.
    std::vector<std::string> linesWith(const std::string &text) {
        take();
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < log_.size()) {
            const std::size_t end = log_.find('\n', start);
            const std::string line = log_.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line.find(text) != std::string::npos)
                lines.push_back(line);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return lines;
    }
    const std::string &text() {
        take();
        return log_;
    }

private:
    void take() {
        if (!taken_)
            log_ = ::testing::internal::GetCapturedStderr();
        taken_ = true;
    }
    bool taken_ = false;
    std::string log_;
};

} // namespace shelltest
