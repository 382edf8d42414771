// The System Events report in the report manager: the menu opens it on the history folder of the
// settings, and it lists that folder's events of today.
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "platform/ui/list_controls.h"
#include "reports/sysevents/system_events_report.h"
#include "tests/reports/app/app_fixture.h"
#include "tests/reports/report_test_support.h"

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

// Writes one event of today into the history folder, opens the report through its menu command and
// prints it to a recorder; finding the event's ancillary text there shows that the report read
// that folder.
TEST_F(ReportAppTest, SystemEventsReportReadsTheHistoryFolderOfTheSettings) {
    site.addOperators({{"op1", "one", 0x1FFFF}, {"cards", "c", 0x1010}});
    const timedate::Seconds now = timedate().GetSeconds();
    // One second ago, but never before midnight: at 00:00:00 now - 1 is yesterday, so the start of
    // today is taken and the row stays in today's table.
    const timedate::Seconds at = std::max(now - 1, timedate(now).StartOfDay());
    {
        // The manager and the table live only in this block, so the test's own table access has
        // ended before the program starts.
        pxManager manager("Commander");
        pxEvHistory history(at);
        history.Create();
        pxEvHistoryRecord row;
        row.SetText("hisTimeStampTrig", std::to_string(at));
        row.SetText("hisEHandle", "1");
        row.SetText("hisState", "apm failed");
        row.SetText("hisAncData", "from the settings' folder");
        row.SetText("hisComment", "N");
        ASSERT_TRUE(history.Insert(row));
    }
    ui::queueDialogDriver([](ui::Dialog &dialog) { TypeLogon(dialog, "op1", "one"); });
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(Enabled(kReports[RptSystemEvents].commandId));
    Frame().command(kReports[RptSystemEvents].commandId);
    CMainDoc *doc = app->OpenDocument(RptSystemEvents);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetFrame(), nullptr);
    EXPECT_EQ(doc->GetFrame()->windowTitle().toStdString(), "System Events Report");
    auto *view = dynamic_cast<CSystemEventsView *>(doc->GetFrame()->GetView());
    ASSERT_NE(view, nullptr);
    auto *states = view->control<ui::ListBox>(CSystemEventsView::kStateList);
    ASSERT_NE(states, nullptr);
    // Each state is selected, so the form's choice cannot leave the row out.
    for (int i = 0; i < states->GetCount(); ++i)
        states->SetSel(i, true);
    ui::TextRecorder recorder = CellRecorder(100, 60);
    ui::PrintDialogAnswer answer;
    answer.recorder = &recorder;
    // Queued before PrintReport, which takes it in place of a user's answer; the recorder must
    // outlive the print job it is handed to.
    ui::queuePrintDialogAnswer(answer);
    view->PrintReport();
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.finished(); }, 10000));
    EXPECT_NE(FindText(recorder, 1, "Ancillary: from the settings' folder"), nullptr);
    // The stations' code "8" brings the open report forward.
    app->OnShowReport('8');
    EXPECT_EQ(app->OpenDocument(RptSystemEvents), doc);
    Stop();
}
