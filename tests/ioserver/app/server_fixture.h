#pragma once
// The I/O server's main window in this process, on a site of its own with every table made:
// started as the program starts it (application object, window, set-up), shown offscreen,
// with boxes answered by a recorder and the debug strings kept. The clock is driven by the
// test: tick() runs the timer's handler and then whatever it posted.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "custlib/general_options.h"
#include "ioserver/app/server_app.h"
#include "ioserver/windows/server_window.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "tests/support/temp_site.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {

class ServerRig {
public:
    // ioServerIni: lines of [IOServer]; moreIni: further sections.
    explicit ServerRig(const std::string &ioServerIni = {}, const std::string &moreIni = {}) {
        site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n" + moreIni + "\n[IOServer]\n" +
                      ioServerIni + "\n");
        UsingSql = false;
        // Until the server makes its own, the test's rows go through this manager.
        manager = std::make_unique<pxManager>("Commander");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
        options = std::make_unique<TGeneralOptions>(IOServerWindow::kTitle);
        SetProgramOptions(options.get());
    }
    ~ServerRig() {
        stop();
        SetProgramOptions(nullptr);
    }

    IOServerWindow &start() {
        create();
        window->show();
        return *window;
    }
    // The window made but not set up yet (showing it sets it up).
    IOServerWindow &create() {
        manager.reset();
        app = std::make_unique<IOServerApp>(argc, argv);
        if (makeWindow)
            app->setMainWindow(makeWindow());
        window = app->CreateServerWindow();
        window->debugOutput = [this](const std::string &text) { debug.push_back(text); };
        return *window;
    }
    // The window and the application go, as at the program's end.
    void stop() {
        window = nullptr;
        const bool quitAsked = app && ui::Application::quitRequested();
        app.reset();
        if (quitAsked)
            forgetQuit();
    }
    // Runs what is posted, for a while.
    void settle(int ms = 20) { QTest::qWait(ms); }
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            window->EvTimer();
            QCoreApplication::processEvents();
        }
    }

    static void addComPort(const std::string &id, const std::string &type) {
        pxComportRecord row;
        row.SetText("Id", id);
        row.SetText("Type", type);
        row.SetText("UseDefaults", "Y");
        row.SetText("IPAddress", "127.0.0.1");
        row.SetText("Max Baud Rate", "1"); // a remote port's TCP port: nobody listens there
        pxComport table;
        ASSERT_TRUE(table.Insert(row)) << id;
    }
    static void addNetwork(const std::string &name, const std::string &port, const std::string &inUse = "N",
                           const std::string &schedule = {}) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        row.SetText("Type", "Direct");
        row.SetText("Protocol", "4420");
        row.SetText("Time Area", "0");
        row.SetText("Baud Rate", "9600");
        row.SetText("Comm Port", port);
        row.SetText("In Use", inUse);
        row.SetText("Modified", "N");
        row.SetText("Connect Schedule", schedule);
        pxNetwork table;
        ASSERT_TRUE(table.Insert(row)) << name;
    }
    static std::string networkInUse(const std::string &name) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        pxNetwork table;
        return table.Find(row) ? row.Text("In Use") : "<missing>";
    }

    TempSite site;
    // Makes the main window in place of the program's own (a test's subclass).
    std::function<IOServerWindow *()> makeWindow;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<TGeneralOptions> options;
    ui::BoxRecorder boxes;
    std::unique_ptr<IOServerApp> app;
    IOServerWindow *window = nullptr;
    std::vector<std::string> debug;

private:
    // A server that closed asked the test's one QApplication to quit, and no loop of its own ran
    // to take that up: every event loop made later in this process (the DDE calls' waits) would
    // return at once. A loop that runs and ends takes the quit up, as the program's would.
    static void forgetQuit() {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    int argc = 1;
    char arg0[7] = "zemtra";
    char *argv[2] = {arg0, nullptr};
};

} // namespace orvessa::test
