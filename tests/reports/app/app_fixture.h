#pragma once
// What the report manager's tests share: a private site with a database and operators, the
// application made with a command line, stations in processes of their own that vouch for a
// user id, and helpers that drive the Logon dialog and look at the main frame.
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "platform/ui/print_dialogs.h"
#include "platform/ui/test_hooks.h"
#include "programs/kindrel/resources/kindrel_resources.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_app.h"
#include "reports/app/report_ids.h"
#include "tests/client/shell/station_site.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::reports::test {

// A station with an operator logged on: the DDE service "Commander", topic "Operator", in a
// process of its own.
class VouchingStation {
public:
    explicit VouchingStation(const std::string &userId, long mask = 0x1FFFF) {
        process_.setProgram(QStringLiteral(OPERATOR_STATION));
        process_.setArguments({QString::fromStdString(userId), QString::number(mask)});
        process_.start();
        ready_ = QTest::qWaitFor(
            [&] {
                output_ += process_.readAllStandardOutput().toStdString();
                return output_.find("ready") != std::string::npos;
            },
            10000);
    }
    ~VouchingStation() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool ready() const { return ready_; }

private:
    QProcess process_;
    std::string output_;
    bool ready_ = false;
};

class ReportAppTest : public ::testing::Test {
protected:
    // The printer is a PDF file, so no start-up asks for one.
    ReportAppTest() {
        RegisterKindrelResources();
        WriteIni();
    }
    // reportManager: more keys of [Report Manager]; moreIni: further sections.
    void WriteIni(const std::string &reportManager = "", const std::string &moreIni = "") const {
        const bool ownPrinter = reportManager.find("PrintDevice=") != std::string::npos;
        const std::string printer = ownPrinter ? "" : "PrintDevice=,," + (Root() / "printed.pdf").string() + "\n";
        site.writeIni("[Report Manager]\n" + printer + "Slice=1\n" + reportManager + moreIni);
    }
    ~ReportAppTest() override {
        app.reset();
        ui::clearDialogDrivers();
        ui::clearPrintDialogAnswers();
        ui::clearPreviewDrivers();
    }

    std::filesystem::path Root() const { return site.site.root(); }

    // The application with the command line's arguments.
    CReportApp &Make(const std::vector<std::string> &args) {
        arguments = {"kindrel32"};
        arguments.insert(arguments.end(), args.begin(), args.end());
        argv.clear();
        for (std::string &a : arguments)
            argv.push_back(a.data());
        argc = static_cast<int>(argv.size());
        app = std::make_unique<CReportApp>(argc, argv.data());
        return *app;
    }
    bool Start(const std::vector<std::string> &args) { return Make(args).InitInstance(); }
    // Ends the application as the program does: the main frame closes, then ExitInstance.
    void Stop() {
        if (CMainFrame *frame = app->MainFrame())
            frame->close();
        app->ExitInstance();
        app.reset();
    }

    CMainFrame &Frame() const { return *app->MainFrame(); }
    std::string Title() const { return Frame().windowTitle().toStdString(); }
    bool Enabled(int command) const {
        QAction *item = Frame().menuAction(command);
        return item && item->isEnabled();
    }
    // The menu is brought up to date once a closed frame is gone, a few turns of the loop later.
    bool EnabledOnceSettled(int command) const {
        return QTest::qWaitFor([&] { return Enabled(command); }, 5000);
    }
    // Lets posted messages and deferred work run.
    static void Settle(int ms = 50) { QTest::qWait(ms); }
    std::string Ini(const std::string &section, const std::string &key) const {
        return ini::profileString(section, key, "<missing>");
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto &b : boxes.boxes)
            texts.push_back(b.text);
        return texts;
    }

    orvessa::test::StationSite site;
    ui::BoxRecorder boxes;
    std::unique_ptr<CReportApp> app;

private:
    std::vector<std::string> arguments;
    std::vector<char *> argv;
    int argc = 0;
};

// Types into the Logon dialog and presses OK.
inline void TypeLogon(ui::Dialog &dialog, const std::string &userId, const std::string &password) {
    auto *id = dialog.control<QLineEdit>(IDC_LOGON_USERID);
    auto *pw = dialog.control<QLineEdit>(IDC_LOGON_PASSWORD);
    id->setText(QString::fromStdString(userId));
    pw->setText(QString::fromStdString(password));
    dialog.notify(ui::IdOk, ui::Notify::Clicked);
}

inline std::string EditText(ui::Dialog &dialog, int id) {
    return dialog.control<QLineEdit>(id)->text().toStdString();
}

} // namespace orvessa::reports::test
