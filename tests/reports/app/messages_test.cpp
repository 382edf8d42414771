// The operator stations' messages through the window registry: open a report (WM_USER+105), a
// new operator from the mapping "wm_kindrel" (WM_USER+106) and close (WM_USER+107).
#include "common/names.h"
#include "platform/ipc/shared_mapping.h"
#include "platform/ipc/window_messages.h"
#include "tests/reports/app/app_fixture.h"
#include "tools/report-sample/sample_view.h"

#include <QPrintPreviewDialog>
#include <cstring>

using namespace orvessa;
using namespace orvessa::reports;
using namespace orvessa::reports::test;

namespace {

// Posts the messages a station sends to the running report manager and waits for what they change.
// A test starts the program through the base fixture, puts an id in the mapping when the operator
// is to change, posts, and then polls, since a posted message is handled later, while the event
// loop runs.
class StationMessages : public ReportAppTest {
protected:
    // The masks differ where the tests look: nocards (0x1004) lacks the 0x10 bit, and wide
    // (0x3FFFF) has each bit of op1's 0x1FFFF and one more, so it tells an exact compare from a
    // bit test.
    StationMessages() {
        site.addOperators({{"op1", "one", 0x1FFFF}, {"nocards", "nc", 0x1004}, {"wide", "w", 0x3FFFF}});
    }

    // The Cardholder report's windows: a sample view in a report frame of its section.
    void SampleCardholder() {
        app->SetReportWindows(RptCardholder, {[] { return new CRptChildFrame("Cardholder Report"); },
                                              [](CRptChildFrame *frame) -> CPrintView * {
                                                  return new CSampleView(frame, {{"row", "1", {}}});
                                              }});
    }

    static void Post(std::uint32_t number, std::uint64_t wParam = 0) {
        const auto window = ipc::findWindow(ProgramTable[PT_ClassReports], "");
        ASSERT_TRUE(window) << "the report manager is registered under its class";
        ASSERT_TRUE(ipc::postWindowMessage(*window, {number, wParam, 0}));
    }
    // The station's side of an operator change: the id in the mapping, then the message.
    void TellOperator(const std::string &userId) {
        // The old mapping goes first, so that the new one is made at this id's size. One byte is
        // added for the closing zero: "nocards" takes 8, an empty id 1.
        mapping.close();
        ASSERT_TRUE(mapping.create(IniVocabulary[IV_FileMappingReports], userId.size() + 1));
        std::memcpy(mapping.data(), userId.c_str(), userId.size() + 1);
        Post(kMsgOperatorChange);
    }
    bool Closed(int ms = 10000) {
        return QTest::qWaitFor([&] { return !Frame().isVisible(); }, ms);
    }

    // Kept in the fixture rather than in TellOperator because the message is handled after that
    // call returns, and the id must still be there then.
    ipc::SharedMapping mapping;
};

} // namespace

TEST_F(StationMessages, OperatorChangeClosesWhatTheNewOperatorMayNotSee) {
    VouchingStation first("op1"), second("nocards", 0x1004);
    ASSERT_TRUE(first.ready() && second.ready());
    // Make and InitInstance are called apart here, where other tests use Start, so that the sample
    // windows are in place before the program runs.
    Make({"9", "op1"});
    SampleCardholder();
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(app->OpenDocument(RptOperator), nullptr);
    EXPECT_TRUE(Enabled(kReports[RptCardholder].commandId));
    Frame().command(kReports[RptCardholder].commandId);
    ASSERT_NE(app->OpenDocument(RptCardholder), nullptr);
    EXPECT_FALSE(Enabled(kReports[RptCardholder].commandId)) << "an open report is reached through the Window menu";

    TellOperator("nocards");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Report Manager [Current] - USER: nocards"; }, 10000));
    Settle();
    EXPECT_EQ(app->OpenDocument(RptCardholder), nullptr);
    EXPECT_EQ(app->OpenDocument(RptOperator), nullptr);
    EXPECT_TRUE(Frame().ReportFrames().empty());
    // 0x1004 & 0x10 is 0, so the command stays off although the report is no longer open, which
    // was the reason before the change.
    EXPECT_FALSE(Enabled(kReports[RptCardholder].commandId)) << "without bit 0x10";
    EXPECT_FALSE(Enabled(kReports[RptOperator].commandId));
    EXPECT_EQ(app->m_nPrivilegeMask, 0x1004);
    EXPECT_TRUE(Frame().isVisible());
}

// An id nobody vouches for, or one the operator table does not know, ends the program.
TEST_F(StationMessages, OperatorChangeThatCannotLogOnCloses) {
    VouchingStation first("op1"), ghost("ghost");
    ASSERT_TRUE(first.ready() && ghost.ready());
    // ghost has a station but no row in the table, wide has a row but no station, and the empty id
    // has neither; each of these is enough to end the program.
    for (const char *userId : {"ghost", "wide", ""}) {
        ASSERT_TRUE(Start({"9", "op1"})) << userId;
        TellOperator(userId);
        EXPECT_TRUE(Closed()) << "\"" << userId << "\": unknown, not vouched for, or empty";
        // The title still names op1: the refused id did not take over before the window closed.
        EXPECT_EQ(Title(), "Report Manager [Current] - USER: op1") << userId;
        Stop();
    }
    // No mapping at all counts as an empty id.
    ASSERT_TRUE(Start({"9", "op1"}));
    mapping.close();
    Post(kMsgOperatorChange);
    EXPECT_TRUE(Closed());
}

TEST_F(StationMessages, ShowReportOpensWhatTheRightsAllowThenRestores) {
    ui::queueDialogDriver([](ui::Dialog &dialog) { TypeLogon(dialog, "wide", "w"); });
    ASSERT_TRUE(Start({}));
    Frame().showMinimized();
    // The window is minimized first, so that its restore marks the message as handled and the
    // missing report below is a refusal, not a delay.
    Post(kMsgShowReport, '9');
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Frame().isMinimized(); }, 10000)) << "restored";
    EXPECT_EQ(app->OpenDocument(RptOperator), nullptr) << "0x3FFFF is not the Operator report's mask";
    EXPECT_FALSE(Enabled(kReports[RptOperator].commandId));
    Stop();

    ui::queueDialogDriver([](ui::Dialog &dialog) { TypeLogon(dialog, "op1", "one"); });
    ASSERT_TRUE(Start({}));
    // Set by hand, with no job running. The same message sent after the flag is cleared opens the
    // report, so the flag alone held it back.
    app->m_bPrinting = true;
    Frame().showMinimized();
    Post(kMsgShowReport, '9');
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Frame().isMinimized(); }, 10000));
    EXPECT_EQ(app->OpenDocument(RptOperator), nullptr) << "while printing the window is only restored";
    app->m_bPrinting = false;
    Post(kMsgShowReport, '9');
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->OpenDocument(RptOperator) != nullptr; }, 10000));
    Post(kMsgShowReport, 'x');
    Post(kMsgShowReport, '9');
    Settle(200);
    EXPECT_EQ(Frame().ReportFrames().size(), 1u) << "asked again, the open report comes forward";
}

// A change or a close that comes while a report is previewed waits until the preview ends:
// the report's window is not destroyed under the running job.
TEST_F(StationMessages, OperatorChangeAndCloseWaitForTheRunningPreview) {
    VouchingStation first("op1"), second("nocards", 0x1004);
    ASSERT_TRUE(first.ready() && second.ready());
    ASSERT_TRUE(Start({"9", "op1"}));
    CRptChildFrame *report = Frame().ActiveReportFrame();
    ASSERT_NE(report, nullptr);
    bool stillOpenDuringPreview = false;
    // Queued before the command, because the driver runs while the preview is open. Both messages
    // are posted and half a second is given in which an early close would show.
    ui::queuePreviewDriver([&](QPrintPreviewDialog &) {
        TellOperator("nocards");
        Post(kMsgCloseReportManager);
        Settle(500);
        stillOpenDuringPreview = app->OpenDocument(RptOperator) != nullptr && Frame().isVisible();
    });
    Frame().command(ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(Closed()) << "closed once the preview had ended";
    EXPECT_TRUE(stillOpenDuringPreview);
    // Had the close been handled first, the title would still name op1.
    EXPECT_EQ(Title(), "Report Manager [Current] - USER: nocards") << "the change came first";
}

// The close message ends the program: the class is emptied and the placement kept.
TEST_F(StationMessages, CloseEmptiesTheClassNameAndKeepsThePlacement) {
    WriteIni("X=30\nY=40\nW=640\nH=480\n");
    ui::queueDialogDriver([](ui::Dialog &dialog) { TypeLogon(dialog, "op1", "one"); });
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(Ini("Report Manager", "ClassName"), "Report Manager");
    const auto registered = ipc::registeredWindows();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].title, "Report Manager [Current] - USER: op1");
    EXPECT_EQ(Frame().frameGeometry(), QRect(30, 40, 640, 480)) << "the stored placement";
    Frame().move(70, 90);
    Post(kMsgCloseReportManager);
    ASSERT_TRUE(Closed());
    // The class name is checked once ExitInstance has run, the placement after the app object is
    // gone. Only the move shows in it: 70 and 90 are new, the size stays 640 by 480.
    app->ExitInstance();
    EXPECT_EQ(Ini("Report Manager", "ClassName"), "");
    app.reset();
    EXPECT_EQ(Ini("Report Manager", "X"), "70");
    EXPECT_EQ(Ini("Report Manager", "Y"), "90");
    EXPECT_EQ(Ini("Report Manager", "W"), "640");
    EXPECT_EQ(Ini("Report Manager", "H"), "480");
    EXPECT_TRUE(ipc::registeredWindows().empty());
}
