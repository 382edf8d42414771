#pragma once
// The card program's windows in this process, built as the program builds them, on a private
// site with a database of table files; the commander station's "Operator" topic served by a
// program of its own, as a real station serves it.
#include "card/shell/card_commands.h"
#include "card/shell/card_menus.h"
#include "card/shell/card_window.h"
#include "common/dde/dde_conversation.h"
#include "common/ioserver_link.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/operator_password.h"
#include "custlib/badging_settings.h"
#include "custlib/general_options.h"
#include "custlib/logon_dialog.h"
#include "dbshell/data_frame.h"
#include "dbshell/database_app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/test_hooks.h"
#include "programs/lunmar/resources/lunmar_resources.h"
#include "tests/support/commander_station.h"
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

struct CardOperator {
    std::string userId;
    std::uint32_t mask;
};

class CardWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(site.root() / "data");
        writeIni("");
        UsingSql = false;
        pxManager manager("Access Control");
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
        site.writeIni("[Commander]\nDataBaseDir=" + (site.root() / "data").string() + "\n" + more);
    }
    // Each with the password "pw".
    static void addOperators(const std::vector<CardOperator> &rows) {
        pxManager manager("Access Control");
        pxOperator table;
        for (const CardOperator &r : rows) {
            pxOperatorRecord row;
            row.SetText("UserId", r.userId);
            row.SetText("Name", r.userId + " the operator");
            row.SetNumber("Privilege Mask", r.mask);
            pxSetOperatorPassword(row, "pw");
            table.Insert(row);
        }
    }

    // The windows as the program makes them, shown: the set-up runs, the logon box with it
    // when one is asked for.
    CardDataWindow &start() {
        RegisterLunmarResources();
        options_ = std::make_unique<TGeneralOptions>("Access Control");
        SetProgramOptions(options_.get());
        app_ = std::make_unique<DatabaseApp>(argc_, argv_, CardProgram(), RespondToCardCommands);
        app_->InitMainWindow();
        frame()->show();
        return window();
    }
    CardDataWindow &startLoggedOn(const std::string &user) {
        queueLogon(user);
        CardDataWindow &w = start();
        EXPECT_EQ(w.UserId(), user) << "logon of " << user;
        return w;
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
    CardDataWindow &window() const { return *static_cast<CardDataWindow *>(frame()->Client()); }
    std::string caption() const { return frame()->windowTitle().toStdString(); }
    // A command by its menu item, or its tool-bar button when it has no item.
    bool enabled(int command) const {
        QAction *a = frame()->menuAction(command);
        return a ? a->isEnabled() : frame()->gadgetAction(command)->isEnabled();
    }
    bool popupEnabled(int position) const { return frame()->popupMenu(position)->menuAction()->isEnabled(); }
    // The commands of the ten that are enabled, in id order.
    std::vector<int> enabledCommands() const {
        std::vector<int> on;
        for (int id = card::CmPreferences; id <= card::CmHolidays; ++id)
            if (enabled(id))
                on.push_back(id);
        return on;
    }
    // The first four pop-ups, "1" for enabled: "1011".
    std::string popups() const {
        std::string states;
        for (int position = card::GeneralPopup; position <= card::SchedulesPopup; ++position)
            states += popupEnabled(position) ? '1' : '0';
        return states;
    }
    static bool waitFor(const std::function<bool()> &done, int ms = 10000) { return QTest::qWaitFor(done, ms); }

    TempSite site;

private:
    int argc_ = 1;
    char name_[7] = "lunmar";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<TGeneralOptions> options_;
    std::unique_ptr<DatabaseApp> app_;
};

} // namespace orvessa::test
