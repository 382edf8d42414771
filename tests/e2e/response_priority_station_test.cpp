// An event response edited in the hardware-setup program, seen at the station, on the main
// job's site: the launcher (orvessa-run, a process) puts the sample installation in and runs
// the real I/O server against the panel simulator (a process); the response list and editor
// (as the hardware-setup program makes them) save "Closed Alarm" as Urgent with Alert for an
// input's Closed Exception; the simulated input closes and the station (its windows in this
// process, fed by the event-manager stand-in) lists the event at priority 1. Changed to Low
// within a minute, the station keeps priority 1 until its once-a-minute response refresh, then
// lists the next one at 4. The minute is the station's own one-second timer, stepped here.
#include "client/events/ev_event.h"
#include "client/events/ev_list_box.h"
#include "client/events/ev_response.h"
#include "common/pxtables/pxtables.h"
#include "hardware/responses/response_dialog.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/tools/eventmgr/eventmgr_run.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

constexpr int kRoadMs = 90000;
constexpr int kEventMs = 30000;
// The sample 4420 "Lobby" at address 1; "Lobby Motion" is its input 2 (point 102).
constexpr const char *kInputClosed = "input 1 2 normal\n";
constexpr const char *kInputOpen = "input 1 2 alarm\n";

class ResponsePriorityAtTheStation : public StationTest {
protected:
    void TearDown() override {
        list_.reset();
        StationTest::TearDown();
        client::ClearResponseCache();
    }

    // The simulator on loopback TCP, then the launcher with the sample site on it.
    void startTheSite() {
        site.writeIni("[Network]\nServerName=.\n");
        panels_ = std::make_unique<Program>(PANELSIM_PROGRAM, QStringList{"--tcp", "0", "--network", "--apm",
                                                                          "1:4420", "--control", "--trace"});
        const std::string line = panels_->firstLine(); // "tcp <port>"
        ASSERT_EQ(line.rfind("tcp ", 0), 0u) << line << panels_->log();
        run_ = std::make_unique<Program>(ORVESSA_RUN_PROGRAM,
                                         QStringList{"--panels", QString::fromStdString("tcp:127.0.0.1:" + line.substr(4))});
        ASSERT_TRUE(waitFor([&] { return run_->output().find("Running until Ctrl-C") != std::string::npos; }, kRoadMs))
            << run_->output() << run_->log() << panels_->log();
        ASSERT_NE(run_->output().find("Panels: network \"Demo\" is in use"), std::string::npos) << run_->output();
    }

    // The Responses list of the hardware-setup program over its four tables.
    ExceptionsDialog &responses() {
        if (!list_) {
            tables_ = std::make_unique<ResponseTables>();
            list_ = std::make_unique<ExceptionsDialog>(nullptr, *tables_);
            list_->create();
        }
        return *list_;
    }
    static void choose(ui::Dialog &d, int id, const QString &text) {
        auto *box = d.control<ui::ComboBox>(id);
        const int at = box->FindExactString(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
    }
    // The editor of a new response (or of the named one), its initial priority chosen, Alert on, saved.
    void saveResponse(const std::string &name, const QString &priority, bool isNew) {
        ExceptionsDialog &list = responses();
        ui::queueDialogDriver([=](ui::Dialog &d) {
            if (isNew)
                d.control<QLineEdit>(ResponseForm::NameId)->setText(QString::fromStdString(name));
            if (!d.control<QCheckBox>(ResponseForm::AlertId)->isChecked())
                d.control<QCheckBox>(ResponseForm::AlertId)->click();
            choose(d, ResponseForm::InitialId, priority);
            d.closeWindow(ui::IdOk);
            EXPECT_FALSE(d.isRunning()) << "saved";
        });
        if (!isNew) {
            int at = list.List()->GetCount() - 1;
            while (at >= 0 && list.List()->GetString(at) != QString::fromStdString(name))
                --at;
            ASSERT_GE(at, 0) << name;
            list.List()->SetSelIndex(at);
        }
        list.EditRecord(isNew ? EditDialog::ModeNew : EditDialog::ModeEdit);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the editor ran";
    }
    // The stored response's priority and alert switch, "<no row>" when there is none.
    static std::string stored(const std::string &name) {
        pxExceptionRecord row;
        row.SetText("Name", name);
        if (!pxException().Find(row))
            return "<no row>";
        return std::string(row.Text("Priority")) + " " + row.Text("Alert");
    }

    // The input opens and closes again; the station lists the closing as one more event.
    void closeTheInput(client::EvClientListBox &list) {
        const int before = list.Count();
        panels_->write(kInputOpen);
        panels_->write(kInputClosed);
        ASSERT_TRUE(waitFor([&] { return list.Count() > before; }, kEventMs))
            << run_->log() << panels_->log() << manager_->log();
    }
    // The priorities of the listed events, lowest first.
    static std::vector<int> priorities(client::EvClientListBox &list) {
        std::vector<int> out;
        for (int i = 0; i < list.Count(); ++i) {
            const client::EvTrigger *trigger = list.EventAt(i).Trigger();
            EXPECT_TRUE(trigger && trigger->point == "Lobby Motion" && trigger->responseName == "Closed Alarm")
                << "event " << i << (trigger ? " of " + trigger->point + " / " + trigger->responseName : "");
            out.push_back(list.EventAt(i).Priority());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The station's timer ticks until its once-a-minute refresh has emptied the response cache.
    static bool passTheMinute(ZandrelWindow &w) {
        for (int tick = 0; tick <= 60; ++tick) {
            w.OnTimer();
            if (client::ResponseCacheCount() == 0)
                return true;
        }
        return false;
    }

    std::unique_ptr<Program> panels_, run_;
    std::unique_ptr<EventManagerRun> manager_;
    std::unique_ptr<ResponseTables> tables_;
    std::unique_ptr<ExceptionsDialog> list_;
};

TEST_F(ResponsePriorityAtTheStation, AnInputsClosedAlarmIsListedAtTheSavedPriorityAndAtTheNewOneAfterTheMinute) {
    startTheSite();
    if (HasFatalFailure())
        return;
    // The station's minute is counted from the clock's second at its start and at each refresh.
    timedate::SetClock([] { return std::time_t{1800000001}; });
    manager_ = std::make_unique<EventManagerRun>(EVENTMGR_PROGRAM);
    ASSERT_TRUE(manager_->serving());
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    ASSERT_EQ(manager_->waitFor("station start pipe0 "), "CLIENT");
    auto *list = dynamic_cast<client::EvClientListBox *>(w.EventList());
    ASSERT_NE(list, nullptr);

    pxManager manager("Hardware Setup");
    saveResponse("Closed Alarm", "Urgent", true);
    ASSERT_EQ(stored("Closed Alarm"), "1 Y");
    pxInputPointRecord input;
    input.SetText("Name", "Lobby Motion");
    input.SetText("Network", "Demo");
    input.SetText("APM", "Lobby");
    ASSERT_TRUE(pxInputPoint().Modify(input, [](pxRecord &row) {
        pxSetText(row, pxInputPointRecord::Index("Closed Exception"), "Closed Alarm");
        return true;
    }));

    closeTheInput(*list);
    ASSERT_EQ(priorities(*list), std::vector<int>({1})) << "Urgent";

    // A new minute begins and the station reads the response again at its next event; then
    // it changes to Low within that minute.
    ASSERT_TRUE(passTheMinute(w));
    closeTheInput(*list);
    ASSERT_EQ(priorities(*list), std::vector<int>({1, 1}));
    saveResponse("Closed Alarm", "Low", false);
    ASSERT_EQ(stored("Closed Alarm"), "4 Y");
    closeTheInput(*list);
    EXPECT_EQ(priorities(*list), std::vector<int>({1, 1, 1})) << "the station still holds the response it read";

    ASSERT_TRUE(passTheMinute(w));
    closeTheInput(*list);
    EXPECT_EQ(priorities(*list), std::vector<int>({1, 1, 1, 4})) << "read afresh after the minute: Low";

    EXPECT_EQ(run_->stop(), 0) << run_->output() << run_->log();
}

} // namespace
} // namespace orvessa::test
