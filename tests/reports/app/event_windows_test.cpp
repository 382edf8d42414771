// The Card Events and Point Events reports in the report manager: the menu opens each on the
// history folder of the settings, and each lists its own kind of that folder's events of today.
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "reports/cardevents/card_events_report.h"
#include "reports/pointevents/point_events_report.h"
#include "tests/reports/app/app_fixture.h"
#include "tests/reports/report_test_support.h"

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

// Writes one card event and one point event into today's history, then opens both event reports on
// it and prints each to a recorder. Both reports read the same two rows, so each must show its own
// event and leave out the other. The tables are filled in a block of their own, which destroys
// them before the application starts. The reports stay open until the end, where the types of
// their views are checked.
TEST_F(ReportAppTest, CardAndPointEventsReportsReadTheHistoryFolderOfTheSettings) {
    site.addOperators({{"op1", "one", 0x1FFFF}});
    const timedate::Seconds now = timedate().GetSeconds();
    // Both rows must fall on today. Normally they lie at two seconds and one second ago; at
    // 00:00:01, two seconds back would be yesterday, so the start of the day is taken instead.
    const timedate::Seconds at = std::max(now - 2, timedate(now).StartOfDay());
    {
        pxManager manager("Commander");
        pxPoint points;
        pxPointRecord point;
        point.SetText("Name", "Hall Motion");
        point.SetText("Network", "East");
        point.SetText("APM", "P1");
        point.SetText("Type", "Input");
        // The points table is created only when the first insert fails, and the insert is then
        // tried again.
        if (!points.Insert(point)) {
            points.Create();
            ASSERT_TRUE(points.Insert(point));
        }
        // The history is built from the time of the first row, so table and rows belong to the
        // same day.
        pxEvHistory history(at);
        history.Create();
        for (int i = 0; i < 2; ++i) {
            pxEvHistoryRecord row;
            row.SetText("hisTimeStampTrig", std::to_string(at + i));
            row.SetText("hisEHandle", std::to_string(i));
            row.SetText("hisNet", "East");
            row.SetText("hisApm", "P1");
            // Row 0 is the card event, with a card number; row 1 is the point event, with an empty
            // card and the name of the point stored above.
            row.SetText("hisPoint", i == 0 ? "Front Door" : "Hall Motion");
            row.SetText("hisState", i == 0 ? "valid access" : "alarm");
            row.SetText("hisCard", i == 0 ? "1234" : "");
            row.SetText("hisAncData", i == 0 ? "a card event" : "a point event");
            row.SetText("hisTimeStampAck", "0");
            row.SetText("hisComment", "N");
            ASSERT_TRUE(history.Insert(row));
        }
    }
    ui::queueDialogDriver([](ui::Dialog &dialog) { TypeLogon(dialog, "op1", "one"); });
    ASSERT_TRUE(Start({}));
    struct Case {
        ReportIndex report;
        char code;
        const char *title, *listed, *left;
    };
    // The codes '6' and '7' are the places of the two reports in the Reports menu, counted from
    // one.
    for (const Case &c : {Case{RptCardEvents, '6', "Card Events Report", "Ancillary: a card event", "Ancillary: a point event"},
                          Case{RptPointEvents, '7', "Point Events Report", "Ancillary: a point event", "Ancillary: a card event"}}) {
        ASSERT_TRUE(Enabled(kReports[c.report].commandId)) << c.title;
        Frame().command(kReports[c.report].commandId);
        CMainDoc *doc = app->OpenDocument(c.report);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->GetFrame(), nullptr);
        EXPECT_EQ(doc->GetFrame()->windowTitle().toStdString(), c.title);
        CPrintView *view = doc->GetFrame()->GetView();
        ASSERT_NE(view, nullptr);
        ui::TextRecorder recorder = CellRecorder(100, 60);
        ui::PrintDialogAnswer answer;
        answer.recorder = &recorder;
        // The answer has to be queued before PrintReport asks for it. The recorder belongs to this
        // pass of the loop, so the text of one report cannot satisfy the search for the other.
        ui::queuePrintDialogAnswer(answer);
        view->PrintReport();
        // Printing may still be going on when PrintReport returns, so the texts are searched only
        // once the recorder has finished.
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.finished(); }, 10000));
        EXPECT_NE(FindText(recorder, 1, c.listed), nullptr) << c.title;
        EXPECT_EQ(FindText(recorder, 1, c.left), nullptr) << c.title;
        // The stations' code brings the open report forward.
        app->OnShowReport(c.code);
        // The same pointer shows that the open document was reused and not replaced by a second
        // one.
        EXPECT_EQ(app->OpenDocument(c.report), doc);
    }
    EXPECT_NE(dynamic_cast<CCardeventsView *>(app->OpenDocument(RptCardEvents)->GetFrame()->GetView()), nullptr);
    EXPECT_NE(dynamic_cast<CPointevents *>(app->OpenDocument(RptPointEvents)->GetFrame()->GetView()), nullptr);
    Stop();
}
