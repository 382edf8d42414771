// The windows of one event at the station, as the operator opens them with commands 3-6: the
// comment that goes to the real event-manager stand-in and comes back, the instructions and
// their error texts, the event graphic window reused and remembered, the cardholder picture
// from the badge designer's folder, and what each command says when there is no event.
#include "client/events/ev_comment_dialog.h"
#include "client/events/ev_list_box.h"
#include "client/events/ev_response.h"
#include "client/events/ev_windows.h"
#include "common/ex_command.h"
#include "common/pxtables/badge.h"
#include "platform/image/pcx_encoder.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "tests/client/events/event_rows.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/tools/eventmgr/eventmgr_run.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <filesystem>

using namespace orvessa;
using client::EvClientListBox;
using client::EvEvent;
using test::StationTest;
namespace fs = std::filesystem;

namespace {

// Opens each event window through the same commands as the operator and checks what it shows, what
// it stores and what it sends. The fixture prepares a site with a badge table and a fixed clock,
// then starts the station, with an event-manager process where messages matter and without one
// where events can be put straight into the list. The usual path is to add rows and files, add an
// event, select its row and run a command, because the commands act on the selected event. Modal
// dialogs are answered by drivers queued beforehand.
constexpr timedate::Seconds kNow = 1800000000;

// A response with its instructions, graphic and automatic display.
void addResponseShowing(const std::string &name, const std::string &instructions, const std::string &graphics,
                        const std::string &autoDisplay = "N", const std::string &persistent = "2") {
    pxException table;
    pxExceptionRecord row;
    row.SetText("Name", name);
    row.SetText("Priority", "1");
    row.SetText("Persistent Priority", persistent);
    row.SetText("Log", "N");
    row.SetText("Alert", "Y");
    // Instructions and graphics hold the names of rows in other tables; the file paths are in
    // those rows.
    row.SetText("Instructions", instructions);
    row.SetText("Graphics", graphics);
    row.SetText("Auto Display", autoDisplay);
    // Deleting first lets the helper replace a response that already has this name.
    table.Delete(row);
    table.Insert(row);
}

// The middle link from a response to its text: the response gives this name, and this row gives
// the file.
void addInstruction(const std::string &name, const std::string &file) {
    pxInstruction table;
    pxInstructionRecord row;
    row.SetText("Name", name);
    row.SetText("Filename", file);
    table.Insert(row);
}

// Keyed by the card number. The photo is a bare file name, looked for in the picture folder that
// belongs to the badge designer's file.
void addBadge(double card, const std::string &photo) {
    pxBadge table;
    pxBadgeRecord row;
    row.SetNumber("Datakey", card);
    row.SetText("PhotoFile", photo);
    table.Insert(row);
}

// A picture of that size, written in the format of the name's extension.
void writePicture(const fs::path &file, int width, int height) {
    fs::create_directories(file.parent_path());
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    // Qt's image writers do not cover PCX, so that format goes through the project's own encoder.
    // The comparison is case-sensitive, so only an upper-case extension takes this way.
    if (file.extension() == ".PCX") {
        test::writeFile(file, image::pcx::encode(picture).toStdString());
        return;
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()))) << file;
}

class EventWindowsTest : public StationTest {
protected:
    // The ini must name the badge file, and its folder must exist, before the badge table can be
    // created beside it.
    void SetUp() override {
        StationTest::SetUp();
        const fs::path badgePath = root() / "badge" / "velcor.idc";
        site.writeIni("[Network]\nServerName=.\n[Badge]\nExists=Y\nBadgePath=" + badgePath.string() + "\n");
        fs::create_directories(root() / "badge");
        {
            // Lives only in this block, so the database is closed again before the station starts.
            pxManager manager("Commander");
            EXPECT_TRUE(pxBadge().Create()) << "the badge table beside the designer's file";
        }
        // With the clock standing still, the time inside a comment request can be compared
        // exactly.
        timedate::SetClock([] { return static_cast<std::time_t>(kNow); });
        client::ClearResponseCache();
    }
    void TearDown() override {
        StationTest::TearDown();
        client::ClearResponseCache();
    }
    fs::path root() const { return site.site.root(); }
    // Turns a stored path with a drive letter into the place on the host where the tests must put
    // the file.
    fs::path hostFile(const std::string &stored) const { return paths::hostPath(stored); }

    // A manager has to be serving before the station logs on, and its log must show the station on
    // pipe0 before a test sends anything. Without one, the tests add events to the list
    // themselves.
    EvClientListBox &startStation(bool withManager = false) {
        if (withManager) {
            manager = std::make_unique<test::EventManagerRun>(EVENTMGR_PROGRAM);
            EXPECT_TRUE(manager->serving()) << manager->log();
        }
        ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
        if (withManager) {
            EXPECT_FALSE(manager->waitFor("station start pipe0 ").empty());
        }
        w.OnTimer();
        return list();
    }
    EvClientListBox &list() { return *dynamic_cast<EvClientListBox *>(window().EventList()); }
    // A missing handle fails the test but still returns a placeholder, so the caller's reference
    // is valid and the test can run on.
    EvEvent &event(const std::string &handle) {
        int row = -1;
        auto *e = dynamic_cast<EvEvent *>(list().FindByHandle(handle, row));
        EXPECT_NE(e, nullptr) << handle;
        return e ? *e : EvEvent::Placeholder();
    }
    // Gives -1 when the event is not listed, which the waits use for both arrival and removal.
    int rowOf(const std::string &handle) {
        int row = -1;
        return list().FindByHandle(handle, row) ? row : -1;
    }
    // An event from the manager, listed at once.
    void add(const std::string &handle, const std::string &response, int code = 4, const std::string &point = "D1",
             const std::string &card = "0") {
        list().AddEventFromManager(handle, test::eventText(response, "Plant@APM1@" + point, code, kNow, 0, card));
    }
    void select(const std::string &handle) { list().SelectRow(rowOf(handle)); }
    // Selects first, since the command takes its event from the selection.
    void run(const std::string &handle, int command) {
        select(handle);
        window().command(command);
    }
    static std::string text(const client::EvInstWindow *w) { return w->Edit()->toPlainText().toStdString(); }

    std::unique_ptr<test::EventManagerRun> manager;
};

TEST_F(EventWindowsTest, ACommentGoesToTheManagerAndComesBack) {
    startStation(true);
    // Added while the station is already running, but before the event that needs it is injected.
    test::addResponse("Door Forced", "1", "2");
    manager->inject(test::eventText("Door Forced", "Plant@APM1@Door1", 4, kNow));
    const std::string heard = manager->waitFor("event ");
    const std::string h = heard.substr(0, heard.find(' '));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(h) >= 0; }, 5000));

    ui::HelpRecorder help;
    // Queued before the command because the dialog is modal: run returns only after the driver has
    // closed it.
    ui::queueDialogDriver([](ui::Dialog &d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Comment Event");
        auto *edit = d.control<QLineEdit>(client::EvCmntDialog::CommentEditId);
        EXPECT_EQ(edit->maxLength(), 255);
        EXPECT_TRUE(edit->text().isEmpty());
        // Asking for help must leave the dialog open, as the typing and the OK that follow show.
        QTest::mouseClick(d.control<QPushButton>(client::EvCmntDialog::HelpButtonId), Qt::LeftButton);
        QTest::keyClicks(edit, "door held");
        QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
    });
    run(h, client::CmCommentId);
    // waitFor returns only what comes after the prefix, so the start of the message is put back
    // before comparing.
    EXPECT_EQ("[[commentreq(" + manager->waitFor("got pipe0 [[commentreq("),
              ExCommandText("commentreq", h, 1, timedate().GetSeconds(), 0, 0, "door held", ""));
    EXPECT_EQ(list().GetCellText(rowOf(h), 5).toStdString(), "C") << "the row shows the comment at once";
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].file, "ZND_HELP.HLP");
    EXPECT_EQ(help.requests[0].context, 513u);

    // The manager stores it and says so: the station reads the stored comment.
    ASSERT_FALSE(manager->waitFor("sent pipe0 [[comment(").empty());
    // The row is null while the comment is known only here; it appears once the station has read
    // the stored alert.
    EXPECT_TRUE(QTest::qWaitFor([&] { return event(h).AlertRow() != nullptr; }, 5000)) << "read from the table";
    EXPECT_EQ(event(h).Comment(), "door held");

    // The second dialog starts with the stored comment. Emptying the field and cancelling must
    // change neither the event nor the manager's copy.
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto *edit = d.control<QLineEdit>(client::EvCmntDialog::CommentEditId);
        EXPECT_EQ(edit->text().toStdString(), "door held");
        edit->clear();
        QTest::mouseClick(d.control<QPushButton>(ui::IdCancel), Qt::LeftButton);
    });
    run(h, client::CmCommentId);
    // Gives an unwanted request time to arrive, so that the count of one below means something.
    QTest::qWait(300);
    EXPECT_EQ(event(h).Comment(), "door held") << "cancelled";
    EXPECT_EQ(list().GetCellText(rowOf(h), 5).toStdString(), "C");
    EXPECT_EQ(manager->all("got pipe0 [[commentreq(").size(), 1u);
}

// Another station's operator clears the event while this one writes its comment.
TEST_F(EventWindowsTest, AnEventClearedWhileItsCommentIsWrittenIsLeftAlone) {
    startStation(true);
    test::addResponse("Door Forced", "1", "2");
    manager->inject(test::eventText("Door Forced", "Plant@APM1@Door1", 4, kNow));
    const std::string heard = manager->waitFor("event ");
    const std::string h = heard.substr(0, heard.find(' '));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(h) >= 0; }, 5000));
    ui::queueDialogDriver([&](ui::Dialog &d) {
        QTest::keyClicks(d.control<QLineEdit>(client::EvCmntDialog::CommentEditId), "too late");
        // The message is sent as raw bytes, so the closing zero has to be added by hand.
        manager->sendRaw("pipe0", ExCommandText("ab_clear", h, 1, kNow, 0, 0, "", "") + '\0');
        // Waiting runs the event loop inside the open dialog, so the row disappears while the
        // comment is still being written. OK then meets a handle that is no longer listed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rowOf(h) < 0; }, 5000)) << "cleared meanwhile";
        QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
    });
    run(h, client::CmCommentId);
    QTest::qWait(300);
    EXPECT_EQ(list().Count(), 0);
    EXPECT_TRUE(manager->all("got pipe0 [[commentreq(").empty()) << "no request for an event that is gone";
}

TEST_F(EventWindowsTest, WithoutAnEventEachCommandSaysSoOrNothing) {
    startStation(true);
    ui::BoxRecorder boxes;
    // Pairs each action with its message; a null text marks the one that must stay silent.
    const std::pair<void (ZandrelWindow::*)(), const char *> actions[] = {
        {&ZandrelWindow::CommentSelectedEvent, "No event to comment"},
        {&ZandrelWindow::ShowSelectedInstructions, "No event to display instructions for"},
        {&ZandrelWindow::ShowSelectedEventGraphic, "No event to display graphic for"},
        {&ZandrelWindow::ShowSelectedCardGraphic, nullptr},
    };
    for (const auto &[action, said] : actions) {
        // Emptied in each round, so a box from the action before is not counted again.
        boxes.boxes.clear();
        (window().*action)();
        if (!said) {
            EXPECT_TRUE(boxes.boxes.empty()) << "the card picture says nothing";
            continue;
        }
        ASSERT_EQ(boxes.boxes.size(), 1u) << said;
        EXPECT_EQ(boxes.boxes[0].text, said);
        EXPECT_EQ(boxes.boxes[0].caption, "Commander");
    }
    EXPECT_EQ(client::CurrentCardWindow(), nullptr);

    // An event the manager never saw: nothing to comment, and no request with its handle.
    test::addResponse("Door Forced", "1", "2");
    // An event that came by datagram has no handle from the manager, so the comment command treats
    // it as no event even though its row is selected.
    list().AddEventFromDatagram(test::eventText("Door Forced", "Plant@APM1@Door1", 4, kNow));
    ASSERT_EQ(list().Count(), 1);
    list().SelectRow(0);
    boxes.boxes.clear();
    window().command(client::CmCommentId);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "No event to comment");
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    QTest::qWait(200);
    EXPECT_TRUE(manager->all("got pipe0 [[commentreq(").empty());
}

TEST_F(EventWindowsTest, InstructionFilesAndTheirErrors) {
    startStation();
    const fs::path folder = root() / "instructions";
    fs::create_directories(folder);
    // The largest accepted size: 65534 characters are shown, and one more is refused with the same
    // message as an empty file.
    const std::string largest(65534, 'a');
    test::writeFile(folder / "largest.txt", largest);
    test::writeFile(folder / "toolarge.txt", largest + "b");
    test::writeFile(folder / "empty.txt", "");
    struct Case {
        const char *file;
        const char *reason; // nullptr: shown
    };
    for (const Case c : {Case{"largest.txt", nullptr}, Case{"toolarge.txt", "Too large or zero length "},
                         Case{"empty.txt", "Too large or zero length "}, Case{"missing.txt", "Unable to find file "}}) {
        const std::string path = (folder / c.file).string();
        // All four files go through the one window, so each round also shows that the text of the
        // one before is replaced.
        client::ShowEvInstWindow(path, "alarm");
        client::EvInstWindow *w = client::CurrentInstructionsWindow();
        ASSERT_NE(w, nullptr);
        if (!c.reason) {
            EXPECT_EQ(text(w), largest) << c.file;
            EXPECT_EQ(w->FileName(), path);
        } else {
            EXPECT_EQ(text(w), std::string("ERROR\n") + c.reason + ":\n" + path) << c.file;
            // A failed file leaves the window without a name, so asking for the same path later
            // does not count as already shown.
            EXPECT_EQ(w->FileName(), "") << "tried again next time";
        }
    }

    // Asked twice, read once; after a failure, read again.
    const std::string steps = (folder / "steps.txt").string();
    test::writeFile(steps, "Call the guard.\r\nCheck the door.\r\n");
    client::ShowEvInstWindow(steps, "alarm");
    // Changing the file between two requests for one path reveals a second read: the old text must
    // stay. The \r\n line ends come out as \n in the edit.
    test::writeFile(steps, "Changed meanwhile.");
    client::ShowEvInstWindow(steps, "alarm");
    EXPECT_EQ(text(client::CurrentInstructionsWindow()), "Call the guard.\nCheck the door.\n");
    const std::string later = (folder / "later.txt").string();
    // The file does not exist yet, so the window shows the error; once it has been written, the
    // same request must read it.
    client::ShowEvInstWindow(later, "alarm");
    EXPECT_TRUE(text(client::CurrentInstructionsWindow()).starts_with("ERROR\n"));
    test::writeFile(later, "Here now.");
    client::ShowEvInstWindow(later, "alarm");
    EXPECT_EQ(text(client::CurrentInstructionsWindow()), "Here now.");

    // Command 4: the response's instructions, stored on another drive, in the one window.
    client::EvInstWindow *before = client::CurrentInstructionsWindow();
    // The command follows a chain: the response names "Forced Door Steps", that instruction row
    // gives a D: path, and the path is mapped to the host, where the file is written below.
    addResponseShowing("Door Forced", "Forced Door Steps", "");
    addInstruction("Forced Door Steps", "D:\\instruct\\forced.txt");
    fs::create_directories(hostFile("D:\\instruct"));
    test::writeFile(hostFile("D:\\instruct\\forced.txt"), "Send a guard to the door.");
    add("1", "Door Forced");
    run("1", client::CmInstructionsId);
    client::EvInstWindow *w = client::CurrentInstructionsWindow();
    EXPECT_EQ(w, before) << "one window, reused";
    // The title takes the event's state text, which is "alarm" for code 4.
    EXPECT_EQ(w->windowTitle().toStdString(), "\"alarm\" Event Instructions");
    EXPECT_EQ(text(w), "Send a guard to the door.");
    EXPECT_EQ(ui::findControl(w, client::EvInstWindow::EditId), w->Edit());
    EXPECT_TRUE(w->Edit()->isReadOnly());
}

TEST_F(EventWindowsTest, TheGraphicWindowIsReusedAndRemembersItsPlace) {
    startStation();
    writePicture(hostFile("D:\\plans\\east.bmp"), 120, 80);
    writePicture(hostFile("D:\\plans\\west.bmp"), 90, 70);
    addResponseShowing("Door Forced", "", "East Plan");
    addResponseShowing("Door Held", "", "East Plan");
    addResponseShowing("Yard Gate", "", "West Plan");
    test::addGraphic("East Plan", "D:\\plans\\east.bmp");
    test::addGraphic("West Plan", "D:\\plans\\west.bmp");
    // The state codes differ so that the titles do: 4 reads "alarm" and 19 "door ajar". The first
    // two events share one plan and the third has another.
    add("1", "Door Forced", 4);
    add("2", "Door Held", 19);
    add("3", "Yard Gate", 2);

    run("1", client::CmEventGraphicId);
    client::EvGrafWindow *first = client::CurrentGraphicWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle().toStdString(), "\"alarm\" Event Graphic");
    EXPECT_EQ(first->CurrentFile().toStdString(), hostFile("D:\\plans\\east.bmp").string());
    EXPECT_EQ(first->Scroller()->size(), QSize(120, 80)) << "sized to the picture";

    // The file is rewritten at 60 by 40 under the same path. If the second command loaded it
    // again, the size would change from 120 by 80.
    writePicture(hostFile("D:\\plans\\east.bmp"), 60, 40);
    run("2", client::CmEventGraphicId);
    EXPECT_EQ(client::CurrentGraphicWindow(), first) << "reused";
    EXPECT_EQ(first->windowTitle().toStdString(), "\"door ajar\" Event Graphic");
    EXPECT_EQ(first->Scroller()->size(), QSize(120, 80)) << "the same path is not loaded again";
    run("3", client::CmEventGraphicId);
    // The window loads only when the path differs from the one it shows, and west.bmp is 90 wide.
    EXPECT_EQ(first->Picture().width, 90) << "another path is";

    // Closed by the operator: its place is kept, and the next one opens there.
    first->move(321, 234);
    first->resize(200, 150);
    first->close();
    EXPECT_EQ(client::CurrentGraphicWindow(), nullptr);
    QTest::qWait(50);
    EXPECT_EQ(ini::profileString("EventGraphic", "X", ""), "321");
    EXPECT_EQ(ini::profileString("EventGraphic", "Y", ""), "234");
    run("1", client::CmEventGraphicId);
    ASSERT_NE(client::CurrentGraphicWindow(), nullptr);
    EXPECT_EQ(client::CurrentGraphicWindow()->pos(), QPoint(321, 234));

    // A place beyond the screen comes back onto it.
    client::CloseEvGrafWindow();
    ini::writeProfileString("EventGraphic", "X", "50000");
    ini::writeProfileString("EventGraphic", "Y", "40000");
    run("1", client::CmEventGraphicId);
    // Both coordinates fall back to 10 rather than to the nearest edge of the screen.
    EXPECT_EQ(client::CurrentGraphicWindow()->pos(), QPoint(10, 10));
    ini::writeProfileString("CardGraphic", "X", "50000");
    // The correction belongs to the event graphic's place alone; the card window's 50000 is
    // returned as stored.
    EXPECT_EQ(client::ReadEvWindowPlace(client::CardGraphicPlace).x(), 50000) << "the card window is not kept";
}

TEST_F(EventWindowsTest, AGraphicShownOnArrivalClosesAtTheAcknowledgement) {
    startStation();
    writePicture(hostFile("D:\\plans\\east.bmp"), 120, 80);
    test::addGraphic("East Plan", "D:\\plans\\east.bmp");
    // The "Y" is the automatic display, which opens the graphic without a command.
    addResponseShowing("Door Forced", "", "East Plan", "Y");
    // The datagram is enough to open the window, and no manager runs in this test.
    list().AddEventFromDatagram(test::eventText("Door Forced", "Plant@APM1@Door1", 4, kNow));
    ASSERT_NE(client::CurrentGraphicWindow(), nullptr) << "shown on arrival";
    list().SelectRow(0);
    window().command(client::CmAcknowledgeId);
    EXPECT_TRUE(list().EventAt(0).IsAcknowledged());
    // The acknowledgement takes away the graphic that the event itself had opened, with no
    // separate close command.
    EXPECT_EQ(client::CurrentGraphicWindow(), nullptr) << "closed at the acknowledgement";
}

TEST_F(EventWindowsTest, TheCardholderPictureComesFromTheBadgeFolder) {
    startStation();
    // The designer's file is velcor.idc, and its pictures lie beside it in a folder with the same
    // stem and the extension ~~~.
    const fs::path pictures = root() / "badge" / "velcor.~~~";
    writePicture(pictures / "JANE.PCX", 64, 96);
    // Three cases by card: 12345 has a badge row and a file, 222 has no badge row, and 333 has a
    // row whose file is never written.
    test::addCard(12345, "Jane Doe");
    test::addCard(222, "No Picture");
    test::addCard(333, "Lost Picture");
    addBadge(12345, "JANE.PCX");
    addBadge(333, "GONE.PCX");
    addResponseShowing("Valid Access", "", "");
    add("1", "Valid Access", 2048, "Door1", "222");
    add("2", "Valid Access", 2048, "Door1", "12345");
    add("3", "Valid Access", 2048, "Door1", "333");

    run("1", client::CmCardGraphicId);
    EXPECT_EQ(client::CurrentCardWindow(), nullptr) << "\"<none>\" opens nothing";

    run("2", client::CmCardGraphicId);
    client::EvCardWindow *w = client::CurrentCardWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "\"Jane Doe\" Cardholder Graphic");
    EXPECT_EQ(w->CurrentFile().toStdString(), (pictures / "JANE.PCX").string());
    EXPECT_EQ(w->Scroller()->size(), QSize(64, 96));

    ui::BoxRecorder boxes;
    // The window from the card before stays in use and takes the new title, but drops the old
    // picture, so Jane Doe's face is not shown under another name. It shrinks to the 300 by 200
    // frame, and one box reports the file.
    run("3", client::CmCardGraphicId);
    EXPECT_EQ(client::CurrentCardWindow(), w);
    EXPECT_EQ(w->windowTitle().toStdString(), "\"Lost Picture\" Cardholder Graphic");
    EXPECT_EQ(w->size(), QSize(300, 200)) << "the empty frame";
    EXPECT_FALSE(w->Picture().isAllocated());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Error in reading file");
}

} // namespace
