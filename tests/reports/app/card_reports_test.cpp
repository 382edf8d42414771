// The card reports in the report manager: the menu and the stations open them, each frame keeps
// its place in its own section, and a preview shows their pages.
#include "common/pxtables/pxtables.h"
#include "reports/access/access_report.h"
#include "reports/cardholder/cardholder_report.h"
#include "reports/print_view.h"
#include "tests/reports/app/app_fixture.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace {

// Runs the two card reports inside the whole application, from logon to preview. The constructor
// stores one card, one access group and the link between them before the application starts, so
// both reports have data to show. Each test logs on, opens reports by menu command or station
// code, and then asks the application which documents are open. PreviewPages works on the active
// report, so it has to follow directly after the opening of the report it is meant for.
class CardReportWindows : public ReportAppTest {
protected:
    CardReportWindows() {
        // The mask 0x1010 serves the rights test: its bit 0x10 opens the Cardholder report, since
        // 0x1000 alone opens none, and it lacks the bit for the Access report.
        site.addOperators({{"op1", "one", 0x1FFFF}, {"cards", "c", 0x1010}});
        pxManager manager("Commander");
        pxCard cards;
        pxCardRecord card;
        card.SetText("Number", "4711");
        card.SetText("Name", "Ida Ahlgren");
        card.SetText("Status", "A");
        cards.Insert(card);
        pxAccessGroup groups;
        pxAccessGroupRecord group;
        group.SetText("Name", "Staff");
        groups.Insert(group);
        pxCardAG links;
        pxCardAGRecord link;
        link.SetText("Card", "4711");
        link.SetText("Access Group", "Staff");
        links.Insert(link);
    }
    void LogOn(const std::string &userId, const std::string &password) {
        // Queued before Start, because the logon dialog comes up while Start is still running.
        ui::queueDialogDriver([=](ui::Dialog &dialog) { TypeLogon(dialog, userId, password); });
        ASSERT_TRUE(Start({}));
    }
    CRptChildFrame *Open(int report) {
        Frame().command(kReports[static_cast<std::size_t>(report)].commandId);
        // Whether the command worked is read from the open document; null tells the caller that
        // the report did not open.
        CMainDoc *doc = app->OpenDocument(report);
        return doc ? doc->GetFrame() : nullptr;
    }
    // The pages a preview of the active report shows.
    int PreviewPages() {
        // -1 means that no preview has been seen yet, so even a count of 0 would end the wait
        // below.
        int pages = -1;
        ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
            if (auto *widget = preview.findChild<QPrintPreviewWidget *>())
                pages = widget->pageCount();
        });
        Frame().command(ID_FILE_PRINT_PREVIEW);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pages >= 0; }, 10000)) << "the preview opened";
        return pages;
    }
};

} // namespace

TEST_F(CardReportWindows, MenuOpensBothReportsInTheirOwnWindows) {
    LogOn("op1", "one");
    EXPECT_TRUE(Enabled(kReports[RptCardholder].commandId));
    EXPECT_TRUE(Enabled(kReports[RptAccess].commandId));
    CRptChildFrame *cardholder = Open(RptCardholder);
    ASSERT_NE(cardholder, nullptr);
    EXPECT_EQ(cardholder->windowTitle().toStdString(), "Cardholder Report");
    EXPECT_NE(dynamic_cast<CCardView *>(cardholder->GetView()), nullptr);
    EXPECT_EQ(PreviewPages(), 1);
    CRptChildFrame *access = Open(RptAccess);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->windowTitle().toStdString(), "Authorized Access Report");
    EXPECT_NE(dynamic_cast<CAccessView *>(access->GetView()), nullptr);
    EXPECT_EQ(PreviewPages(), 1);
    access->move(120, 60);
    EXPECT_TRUE(access->close());
    Settle();
    EXPECT_EQ(app->OpenDocument(RptAccess), nullptr);
    // The section name differs from the window title, so the 120 must turn up under the first name
    // and nothing under the second.
    EXPECT_EQ(Ini("Access Report", "X"), "120") << "the frame's section";
    EXPECT_EQ(Ini("Authorized Access Report", "X"), "<missing>");
    EXPECT_TRUE(EnabledOnceSettled(kReports[RptAccess].commandId)) << "closed, it can be opened again";
}

// A station asks for report 2 by its code; an operator with the card right but not the access
// right may open the Cardholder report only.
TEST_F(CardReportWindows, StationOpensByCodeAndRightsDecide) {
    LogOn("op1", "one");
    app->OnShowReport('2');
    ASSERT_NE(app->OpenDocument(RptAccess), nullptr);
    app->OnShowReport('1');
    ASSERT_NE(app->OpenDocument(RptCardholder), nullptr);
    Stop();
    LogOn("cards", "c");
    EXPECT_TRUE(Enabled(kReports[RptCardholder].commandId));
    EXPECT_FALSE(Enabled(kReports[RptAccess].commandId));
    // The first logon proved that this code opens the report, so a null document here can only
    // come from the operator's rights.
    app->OnShowReport('2');
    EXPECT_EQ(app->OpenDocument(RptAccess), nullptr);
}
