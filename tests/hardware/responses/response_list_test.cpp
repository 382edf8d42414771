// The Responses list as an operator uses it: delete asked first, built-in and used responses
// kept, the selection after a delete, the Where Used report of the stored name, the operator's
// right, the menu command, and the program's one "TestEvent" service, which outlives every
// response editor. On table files and on the SQL server.
#include "tests/hardware/responses/response_fixture.h"

#include "common/dde/dde_server.h"
#include "dbshell/dialogs/list_dialogs.h"
#include "dbshell/dialogs/text_box.h"
#include "dbshell/shell/shell_menus.h"
#include "hardware/shell/setup_commands.h"
#include "hardware/responses/test_event_service.h"
#include "platform/ui/window.h"
#include "tests/common/dde/peer_process.h"

#include <QLabel>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using Edit = ExceptionEdit;

// The lines of the next Where Used list, with its heading and caption; closed at once.
struct ReportSeen {
    std::string caption, heading;
    std::vector<std::string> lines;
};
// Has to be called before the click that opens the report, as the driver waits for the next
// dialog. The driver holds seen by reference, so it must live until the report has closed, and
// lines are appended to whatever it already contains.
void nextReport(ReportSeen &seen) {
    ui::queueDialogDriver([&seen](ui::Dialog &d) {
        auto *report = dynamic_cast<TQueryListDialog *>(&d);
        ASSERT_NE(report, nullptr) << "the Where Used list";
        seen.caption = d.windowTitle().toStdString();
        seen.heading = report->TextBox()->text().toStdString();
        for (int i = 0; i < report->List()->GetCount(); ++i)
            seen.lines.push_back(report->List()->GetString(i).toStdString());
        d.closeWindow(ui::IdOk);
    });
}

// Counts by name handle among the services of the running DDE application, so a second service
// offered under the same name would show up as 2.
int testEventServices() {
    int count = 0;
    for (DDEService *service : DDEApplication::Current()->Services())
        count += service->NameHandle() == dde::Name(kTestEventService);
    return count;
}

} // namespace

// The first part goes through the question and the refusals, the second through the selection, on
// a list reduced to three known rows.
TEST_P(ResponseTest, DeleteAsksFirstKeepsBuiltInAndUsedResponsesAndSelectsTheEntryBefore) {
    addResponse("Alarm", {});
    addInput("Lobby Door", {{"Open Exception", "<Tamper Open>"}, {"Closed Exception", "Alarm"}});
    openResponses();
    ui::BoxRecorder boxes;
    // One answer for each of the four questions: No and then Yes for Alarm, Yes for <Tamper Open>
    // and Yes for <Tamper Closed>. The other three boxes are refusals.
    boxes.answers = {ui::AnswerNo, ui::AnswerYes, ui::AnswerYes, ui::AnswerYes};
    select("Alarm");
    press(ExamDialog::DeleteId);
    EXPECT_EQ(stored("Alarm", "Name"), "Alarm") << "No: nothing deleted";
    press(ExamDialog::DeleteId);
    for (const char *name : {"<Tamper Open>", "<Tamper Closed>"}) {
        select(name);
        press(ExamDialog::DeleteId);
    }
    // The question comes before the checks, so even a response that cannot go is asked about.
    // <Tamper Open> is both built in and used by the input, and it gets the built-in message: that
    // check wins over the one for use.
    EXPECT_EQ(seen(boxes), (std::vector<std::string>{
                               "Delete: Do you wish to delete this Item?",
                               "Delete: Do you wish to delete this Item?",
                               "Event Response: To DELETE this Exception you must first : \n"
                               "    a) Remove it from all points using it.",
                               "Delete: Do you wish to delete this Item?",
                               "Event Response: This Event Response cannot be deleted.",
                               "Delete: Do you wish to delete this Item?",
                               "Event Response: This Event Response cannot be deleted.",
                           }));
    EXPECT_EQ(boxes.boxes[2].style & 0xF0, 0u) << "no icon";
    EXPECT_TRUE(response("<Tamper Closed>").has_value()) << "built in, though nothing uses it";
    EXPECT_TRUE(rows().contains("Alarm"));

    // Emptied through the table itself, since the list's own Delete would refuse the built-in
    // responses. The list is then opened again to show just the three new rows.
    dropResponses();
    for (const char *name : {"Alpha", "Beta", "Gamma"})
        addResponse(name, {});
    openResponses();
    EXPECT_EQ(rows(), QStringList({"Alpha", "Beta", "Gamma"}));
    boxes.boxes.clear();
    boxes.answers = {ui::AnswerYes, ui::AnswerYes, ui::AnswerYes, ui::AnswerYes};
    select("Alpha");
    press(ExamDialog::DeleteId);
    EXPECT_EQ(rows(), QStringList({"Beta", "Gamma"}));
    EXPECT_EQ(selectedRow(), "Beta") << "the first deleted: the new first";
    // Gamma is the second of two entries, so the selection goes back to Beta, the entry before.
    // The next delete needs no select() because Beta is already chosen.
    select("Gamma");
    press(ExamDialog::DeleteId);
    EXPECT_EQ(selectedRow(), "Beta");
    press(ExamDialog::DeleteId);
    EXPECT_TRUE(rows().isEmpty());
    // With the last row gone nothing is selected, and both buttons that act on a selected row are
    // off.
    EXPECT_FALSE(buttonOn(ExamDialog::EditId));
    EXPECT_FALSE(buttonOn(ExamDialog::DeleteId));
    EXPECT_FALSE(response("Beta").has_value());
    EXPECT_EQ(boxes.boxes.size(), 3u) << "only the questions";
    expectNothingQueued();
}

// The same uses are read in two ways: from CollectUses, in the order of the search, and from the
// report's list, in sorted order.
TEST_P(ResponseTest, WhereUsedListsEachRoleOfTheStoredName) {
    addResponse("Alarm", {});
    addResponse("Spare", {});
    addDoor("D1", {{"Valid Access Exception", "Alarm"}, {"Duress Exception", "Alarm"}});
    addInput("I1", {{"Open Exception", "Alarm"}});
    openResponses();
    ReportSeen report;
    std::vector<std::string> collected;
    edit("Alarm", [&](Edit &e) {
        // Spare is a response that nothing uses. If the report went by the typed name, the "not
        // used" message would appear instead of a list.
        setText(e, F::NameId, "Spare");
        nextReport(report);
        click(e, F::WhereUsedId);
        StringPairList uses;
        e.CollectUses("Alarm", uses);
        for (const StringPair &use : uses)
            collected.push_back(use.Text());
        e.closeWindow(ui::IdCancel);
    });
    // Valid Access comes before Duress here and after it in the report. The two halves of a use
    // are joined by " -> " in Text() and by a tab in the list.
    EXPECT_EQ(collected, (std::vector<std::string>{"Door : D1 -> Used as a :\n\"Valid Access Response\"",
                                                   "Door : D1 -> Used as a :\n\"Duress Response\"",
                                                   "Input : I1 -> Used as an :\n\"Open Response\""}));
    EXPECT_EQ(report.caption, "Where Used");
    EXPECT_EQ(report.heading, "Response : Alarm\nis used by these items.") << "the stored name, not the typed one";
    // The list dialog sorts its lines.
    EXPECT_EQ(report.lines, (std::vector<std::string>{"Door : D1\tUsed as a :\n\"Duress Response\"",
                                                      "Door : D1\tUsed as a :\n\"Valid Access Response\"",
                                                      "Input : I1\tUsed as an :\n\"Open Response\""}));

    // No driver is queued for a report this time: without uses only a message box appears, once
    // for Spare and once for the new response, hence the same text twice.
    ui::BoxRecorder boxes;
    edit("Spare", [](Edit &e) { click(e, F::WhereUsedId); });
    // Mend: a response not saved yet is used by nothing, though every door leaves fields empty.
    addNew([](Edit &e) { click(e, F::WhereUsedId); });
    EXPECT_EQ(seen(boxes), (std::vector<std::string>(2, "Responses: This Response is not used by any items.")));
    EXPECT_EQ(boxes.boxes[0].style & 0xF0, 0u) << "no icon";
}

// The list changes its Edit button to View and turns New and Delete off; the editor then opens in
// view mode, with its fields disabled but still filled from the row.
TEST_P(ResponseTest, WithoutTheRightResponsesOpenOnlyForViewing) {
    addResponse("Alarm", {{"Alert", "Y"}, {"Priority", "2"}});
    openResponses("VIEWER");
    EXPECT_EQ(list_->windowTitle(), "Event Response");
    EXPECT_EQ(list_->control<QLabel>(ExamDialog::TitleId)->text(), "Event Response");
    EXPECT_EQ(list_->control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(buttonOn(ExamDialog::NewId));
    EXPECT_FALSE(buttonOn(ExamDialog::DeleteId));
    edit(
        "Alarm",
        [](Edit &e) {
            EXPECT_EQ(e.windowTitle(), "View Event Response");
            EXPECT_FALSE(e.control(ui::IdOk)->isVisible());
            EXPECT_EQ(e.control<QAbstractButton>(ui::IdCancel)->text(), "&Done");
            for (int id : {F::NameId, F::LogId, F::AlertId, F::InitialId, F::GraphicId, F::ToGraphicsId,
                           F::WhereUsedId})
                EXPECT_FALSE(e.control(id)->isEnabled()) << id;
            EXPECT_EQ(shown(e, F::InitialId), "High");
        },
        EditDialog::ModeView);
}

TEST_P(ResponseTest, TheCommandRunsTheListOverTheMainWindowWithItsHelp) {
    DataWindow &w = startLoggedOn("CHANGER");
    started_ = true;
    RespondToSetupCommands(w);
    bool ran = false;
    // The list's driver is queued before the command, and the editor's driver before New is
    // clicked, because both calls return only after their dialog has closed. That also lets the
    // drivers use w and ran by reference.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        ran = true;
        EXPECT_NE(dynamic_cast<ExceptionsDialog *>(&d), nullptr);
        EXPECT_EQ(d.parentWidget(), &w);
        EXPECT_EQ(ui::windowProperty(&d, "TarvikHelp"), 1096u);
        ui::queueDialogDriver([](ui::Dialog &editor) {
            EXPECT_EQ(ui::windowProperty(&editor, "TarvikHelp"), 1066u);
            editor.closeWindow(ui::IdCancel);
        });
        QTest::mouseClick(d.control<QAbstractButton>(ExamDialog::NewId), Qt::LeftButton);
        d.closeWindow(ui::IdOk);
    });
    EXPECT_TRUE(w.command(shell::CmResponses));
    // Checks made inside a driver count for nothing if no dialog ever opens; ran shows that the
    // list really came up.
    EXPECT_TRUE(ran);
}

// Mend: the program offers one "TestEvent" service, made when first needed and kept; a
// station linked to it still gets the values set after response editors opened and closed.
TEST_P(ResponseTest, AStationLinkedToTestEventOutlivesTheResponseEditors) {
    addResponse("Alarm", {});
    openResponses();
    // Opening the list is not enough to make the service; the first editor does it.
    EXPECT_EQ(testEventServices(), 0) << "made when first needed";
    edit("Alarm", [](Edit &) { EXPECT_EQ(testEventServices(), 1); });
    EXPECT_EQ(testEventServices(), 1) << "kept after the editor closed";

    PeerProcess station({"subscribe", kTestEventService, kTestEventTopic, kTestEventItem, "2"});
    // The station has to be linked before the next editors open and close, otherwise it would
    // prove nothing about a link that survives them.
    ASSERT_EQ(station.waitForLine("ready"), "ready");
    edit("Alarm", [](Edit &) {});
    addNew([](Edit &) {});
    EXPECT_EQ(testEventServices(), 1) << "one for the program run";
    DDEItem *item = TestEventItem();
    ASSERT_NE(item, nullptr);
    // Two values are set after the last editor has closed. The station was started with 2 and
    // answers "ok 2" once they have reached it.
    item->SetValue("0");
    item->SetValue("1");
    EXPECT_EQ(station.waitForLine("ok"), "ok 2");
}

// Both engines run the same tests, so a difference between table files and the SQL server in
// deleting, selecting or reporting shows up as one failing variant.
INSTANTIATE_TEST_SUITE_P(Engines, ResponseTest, ::testing::Values(Engine::tables, Engine::sql), engineName);
