#pragma once
// The station in this process, on a private site: its windows built as the program builds
// them, logons typed into the real logon box, and a clean slate afterwards.
#include "client/shell/client_ids.h"
#include "client/shell/zandrel_app.h"
#include "client/shell/zandrel_frame.h"
#include "client/shell/zandrel_window.h"
#include "common/timedate.h"
#include "custlib/general_options.h"
#include "platform/autologoff/autologoff.h"
#include "platform/sound/sound.h"
#include "platform/ui/dialog.h"
#include "platform/ui/test_hooks.h"
#include "programs/oskeln/resources/oskeln_resources.h"
#include "tests/client/shell/station_site.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace orvessa::test {

class StationTest : public ::testing::Test {
protected:
    // Every site has ADMIN (password "pw") with every privilege.
    void SetUp() override { site.addOperators({{"ADMIN", "pw", 0x1FFFF}}); }
    void TearDown() override {
        stop();
        ui::clearDialogDrivers();
        timedate::SetClock({});
        autologoff::SetClock({});
        sound::setSoundHook({});
    }

    // The windows as the program makes them, shown: the first logon follows at once.
    ZandrelWindow &start() {
        registerResources();
        options_ = std::make_unique<TGeneralOptions>("Commander");
        SetProgramOptions(options_.get());
        app_ = makeApp(argc_, argv_);
        app_->InitMainWindow();
        frame()->show();
        return window();
    }

    // Started with the operator typed into the logon box.
    ZandrelWindow &startLoggedOn(const std::string &user, const std::string &password) {
        queueLogon(user, password);
        ZandrelWindow &w = start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.IsLoggedOn(); }, 10000)) << "logon of " << user;
        return w;
    }

    // Types the user id and password into the next logon box and presses Logon (then Exit,
    // when the box is still open).
    static void queueLogon(const std::string &user, const std::string &password) {
        ui::queueDialogDriver([user, password](ui::Dialog &d) {
            QTest::keyClicks(d.control<QLineEdit>(LogonUserIdEdit), QString::fromStdString(user));
            QTest::keyClicks(d.control<QLineEdit>(LogonPasswordEdit), QString::fromStdString(password));
            QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
            if (d.isRunning())
                QTest::mouseClick(d.control<QPushButton>(ui::IdCancel), Qt::LeftButton);
        });
    }
    // Presses Exit in the next logon (or other) box.
    static void queueCancel() {
        ui::queueDialogDriver(
            [](ui::Dialog &d) { QTest::mouseClick(d.control<QPushButton>(ui::IdCancel), Qt::LeftButton); });
    }
    // Change Operator, typed in.
    void changeOperator(const std::string &user, const std::string &password) {
        queueLogon(user, password);
        window().command(client::CmChangeOperatorId);
    }

    void stop() {
        app_.reset();
        SetProgramOptions(nullptr);
        options_.reset();
    }

    ZandrelFrame *frame() const { return app_->Frame(); }
    ZandrelWindow &window() const { return *frame()->Client(); }
    std::string caption() const { return frame()->windowTitle().toStdString(); }
    bool enabled(int command) const {
        QAction *a = frame()->menuAction(command);
        return a ? a->isEnabled() : frame()->gadgetAction(command)->isEnabled();
    }
    // The texts of a popup of the menu bar.
    std::vector<std::string> popupItems(int position) const {
        std::vector<std::string> items;
        for (QAction *a : frame()->popupMenu(position)->actions())
            items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return items;
    }
    std::vector<std::string> menuBarItems() const {
        std::vector<std::string> items;
        for (QAction *a : frame()->menuBar()->actions())
            items.push_back(a->text().toStdString());
        return items;
    }
    int firstBitmap(QToolBar *bar) const { return bar->actions().first()->property("orvessaBitmap").toInt(); }

    StationSite site;

protected:
    // The station's build: the commander's tests make theirs.
    virtual void registerResources() { RegisterOskelnResources(); }
    virtual std::unique_ptr<ZandrelApp> makeApp(int &argc, char **argv) {
        return std::make_unique<ZandrelApp>(argc, argv);
    }

private:
    int argc_ = 1;
    char name_[7] = "oskeln";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<TGeneralOptions> options_;
    std::unique_ptr<ZandrelApp> app_;
};

} // namespace orvessa::test
