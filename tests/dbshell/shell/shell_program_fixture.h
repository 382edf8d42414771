#pragma once
// A configuration program's windows in this process, built as the program builds them, on a
// private site with a database of table files; the commander station's "Operator" topic served
// by a program of its own (operator_station), as a real station serves it. Each program's
// fixture names its tables' owner, its resources and how its application is made.
#include "common/dde/dde_conversation.h"
#include "common/ioserver_link.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/operator_password.h"
#include "custlib/general_options.h"
#include "custlib/logon_dialog.h"
#include "dbshell/shell/data_frame.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/shell/database_app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/test_hooks.h"
#include "tests/support/commander_station.h"
#include "tests/support/pg_shared.h"
#include "tests/support/temp_site.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {

struct ShellOperator {
    std::string userId;
    std::uint32_t mask;
};

class ShellProgramTest : public ::testing::Test {
protected:
    // `program` owns the tables and settings ("Hardware Setup"); `command` is argv[0].
    ShellProgramTest(std::string program, const char *command) : program_(std::move(program)), command_(command) {}

    // The engine of the site's tables: table files, or the shared SQL server when true.
    virtual bool onSqlServer() const { return false; }

    void SetUp() override {
        if (onSqlServer()) {
            if (!sharedCluster().running())
                GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
            emptySqlDatabase();
            engineIni_ = sqlIniSection() + "UsingSql=1\n";
        }
        std::filesystem::create_directories(site.root() / "data");
        writeIni("");
        UsingSql = onSqlServer();
        pxManager manager(program_.c_str());
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
        addOperators({{"ADMIN", 0x1FFFF}});
    }
    void TearDown() override {
        stop();
        ui::clearDialogDrivers();
        SetTcpIpMode(false);
        endQuit();
        if (onSqlServer()) {
            pxSqlConnections() = pxConnections{};
            UsingSql = false;
        }
    }
    // A quit asked while no message loop ran would end every later local loop at once (the
    // DDE layer's waits among them); a run of the loop takes it.
    static void endQuit() {
        if (!ui::Application::quitRequested())
            return;
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // The site's settings: where the tables are, then the test's own lines.
    void writeIni(const std::string &more) {
        site.writeIni("[Commander]\nDataBaseDir=" + (site.root() / "data").string() + "\n" + engineIni_ + more);
    }
    // Each with the password "pw".
    void addOperators(const std::vector<ShellOperator> &rows) const {
        pxManager manager(program_.c_str());
        pxOperator table;
        for (const ShellOperator &r : rows) {
            pxOperatorRecord row;
            row.SetText("UserId", r.userId);
            row.SetText("Name", r.userId + " the operator");
            row.SetNumber("Privilege Mask", r.mask);
            pxSetOperatorPassword(row, "pw");
            table.Insert(row);
        }
    }

    // The program's resources registered and its application made.
    virtual std::unique_ptr<DatabaseApp> makeApp(int &argc, char **argv) = 0;

    // The windows as the program makes them, shown: the set-up runs, the logon box with it
    // when one is asked for.
    DataWindow &startProgram() {
        options_ = std::make_unique<TGeneralOptions>(program_);
        SetProgramOptions(options_.get());
        app_ = makeApp(argc_, argv_);
        app_->InitMainWindow();
        frame()->show();
        return *frame()->Client();
    }
    void stop() {
        app_.reset();
        SetProgramOptions(nullptr);
        options_.reset();
    }

    // Types the user id and the password "pw" into the next logon box and presses Logon.
    static void queueLogon(const std::string &user) {
        ui::queueDialogDriver([user](ui::Dialog &d) {
            QTest::keyClicks(d.control<QLineEdit>(LogonUserIdEdit), QString::fromStdString(user));
            QTest::keyClicks(d.control<QLineEdit>(LogonPasswordEdit), QStringLiteral("pw"));
            QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
    }

    DataFrame *frame() const { return app_->Frame(); }
    std::string caption() const { return frame()->windowTitle().toStdString(); }
    // A command by its menu item, or its tool-bar button when it has no item.
    bool enabled(int command) const {
        QAction *a = frame()->menuAction(command);
        return a ? a->isEnabled() : frame()->gadgetAction(command)->isEnabled();
    }
    bool popupEnabled(int position) const { return frame()->popupMenu(position)->menuAction()->isEnabled(); }
    static bool waitFor(const std::function<bool()> &done, int ms = 10000) { return QTest::qWaitFor(done, ms); }

    TempSite site;

private:
    std::string program_;
    std::string engineIni_;
    int argc_ = 1;
    std::string command_;
    char *argv_[2] = {command_.data(), nullptr};
    std::unique_ptr<TGeneralOptions> options_;
    std::unique_ptr<DatabaseApp> app_;
};

} // namespace orvessa::test
