// The paper log of acknowledged events: the setting read by place, the texts at their columns
// and lines, one document per event, a printer that is not there said once, numbered files
// that never overwrite a record; and two stations on one event manager, each printing the
// events acknowledged at either into PDF files in one folder.
#include "client/events/ev_list_box.h"
#include "client/events/ev_log.h"
#include "client/events/ev_response.h"
#include "common/names.h"
#include "platform/ipc/window_messages.h"
#include "tests/client/events/event_rows.h"
#include "tests/client/shell/station_fixture.h"
#include "tests/support/pdf_tools.h"
#include "tests/tools/eventmgr/eventmgr_run.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <filesystem>
#include <regex>

using namespace orvessa;
using client::EvLog;
namespace fs = std::filesystem;

namespace {

// Drives the event log first alone, then through running stations. The plain tests build an EvLog
// from a setting string and look at its parsed parts, at what lands on a recorder in place of a
// printer, at stderr, and at the files it reserves. The fixture then joins a site, an
// event-manager process and a second station process: an event is injected at the manager,
// acknowledged in this process, and the result is read back from the PDFs. Tables and ini files
// are written before a station starts, and the tests wait by polling, since the answers come from
// other processes.
TEST(EventLogSetting, ThePartsAreReadByTheirPlace) {
    struct Case {
        const char *setting;
        bool logs;
        const char *device, *driver, *port;
    };
    // An empty device still logs when the third part is a file path, but not when it is LPT1:.
    // With "none" in front the log is off and the later parts read as empty too, so
    // "none,none,none" gives three empty strings.
    const Case cases[] = {
        {"none", false, "", "", ""},
        {"", false, "", "", ""},
        {"Front Desk,HP LaserJet 4,", true, "Front Desk", "HP LaserJet 4", ""},
        {"Front Desk,,/srv/log/events.pdf", true, "Front Desk", "", "/srv/log/events.pdf"},
        {",,/srv/log/events.pdf", true, "", "", "/srv/log/events.pdf"},
        {"Front Desk,HPPCL5MS,LPT1:", true, "Front Desk", "HPPCL5MS", "LPT1:"},
        {",HPPCL5MS,LPT1:", false, "", "HPPCL5MS", "LPT1:"},
        {"none,none,none", false, "", "", ""},
    };
    for (const Case &c : cases) {
        const EvLog log(c.setting);
        EXPECT_EQ(log.HasLogDevice(), c.logs) << c.setting;
        EXPECT_EQ(log.DeviceName(), c.device) << c.setting;
        EXPECT_EQ(log.DriverName(), c.driver) << c.setting;
        EXPECT_EQ(log.Port(), c.port) << c.setting << ": an empty make and model leaves the file third";
    }
}

TEST(EventLogLayout, TextsAtTheirColumnsAndLinesOneDocumentPerEvent) {
    ui::TextRecorder recorder({1000, 2000, 600, 600, 210, 297});
    recorder.setFixedCell({10, 5, 8});
    // The output factory hands the log this recorder, so the setting only has to be one that turns
    // logging on.
    EvLog log(",,ignored.pdf", [&](std::string *) { return ui::outputToRecorder(recorder); });
    // The last argument ends a document, yet before BeginPrinting it neither starts nor finishes
    // one.
    log.PrintText("before", 0, 0, true);
    EXPECT_EQ(recorder.documents(), 0) << "nothing before printing begins";

    log.BeginPrinting();
    log.PrintText("Ack Time: ", EvLog::LeftColumn, 0);
    log.PrintText("12:00", EvLog::SameColumn, EvLog::SameLine);
    log.PrintText("Point: ", EvLog::MiddleColumn, EvLog::SameLine);
    log.PrintText("two fifths", EvLog::TwoFifthsColumn, EvLog::NextLine);
    log.PrintText("any other", 7, 35);
    // The closing true finishes the event's document, which finished() confirms below.
    log.PrintText("tail", EvLog::SameColumn, EvLog::NextLine, true);
    EXPECT_EQ(recorder.documents(), 1);
    EXPECT_EQ(recorder.documentName(), "EventLog");
    EXPECT_TRUE(recorder.finished());
    struct Placed {
        int line, column;
        std::string text;
    };
    const Placed expected[] = {{0, 0, "Ack Time: "}, {0, 10, "12:00"},     {0, 100, "Point: "},
                               {1, 80, "two fifths"}, {3, 120, "any other"}, {4, 129, "tail"}};
    ASSERT_EQ(recorder.texts().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(recorder.texts()[i].line, expected[i].line) << expected[i].text;
        EXPECT_EQ(recorder.texts()[i].column, expected[i].column) << expected[i].text;
        EXPECT_EQ(recorder.texts()[i].text, expected[i].text);
    }

    // BeginPrinting is not called again: one session spans many events, and the first text after a
    // finished document opens the next. The recorder then holds the new document's texts only.
    log.PrintText("next event", EvLog::LeftColumn, 0, true);
    EXPECT_EQ(recorder.documents(), 2) << "a document of its own";
    ASSERT_EQ(recorder.texts().size(), 1u);
    EXPECT_EQ(recorder.texts()[0].line, 0) << "at the top";
    log.EndPrinting();
    log.PrintText("after", 0, 0, true);
    EXPECT_EQ(recorder.documents(), 2);
}

// Three events each try to open a document on the missing printer. The log must complain on stderr
// once, not three times, and its document count must stay at 0.
TEST(EventLogFailures, APrinterThatIsNotThereIsSaidOnce) {
    EvLog log("No Such Printer Here,Model,");
    log.BeginPrinting();
    // Capturing starts after BeginPrinting, so the one message has to come from printing the
    // events, not from opening the session.
    testing::internal::CaptureStderr();
    for (int event = 0; event < 3; ++event) {
        log.PrintText("Ack Time: ", EvLog::LeftColumn, 0);
        log.PrintText("      ", EvLog::SameColumn, EvLog::NextLine, true);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.Documents(), 0);
    std::size_t lines = 0;
    // Counts occurrences of the phrase, stepping one character past each hit, so the message may
    // contain "event log" only once.
    for (std::size_t at = 0; (at = said.find("event log", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_NE(said.find("No Such Printer Here"), std::string::npos) << said;
}

TEST(EventLogFiles, ARunningNumberNeverOverwritesARecord) {
    test::TempDir dir;
    test::writeFile(dir / "events-1.pdf", "kept");
    test::writeFile(dir / "events-2.pdf", "kept");
    int next = 1;
    std::string error;
    // The search starts at next, finds 1 and 2 taken and settles on 3. The number goes between the
    // stem and the extension.
    EXPECT_EQ(EvLog::ReserveNumberedFile((dir / "events.pdf").string(), next, &error), (dir / "events-3.pdf").string());
    // The counter is passed by reference and left one past the number taken, so a later call need
    // not try the used ones again.
    EXPECT_EQ(next, 4);
    EXPECT_TRUE(fs::exists(dir / "events-3.pdf")) << "taken at once";
    EXPECT_EQ(test::readFile(dir / "events-1.pdf"), "kept");
    // Starting over at 1 shows that the reserved file itself blocks its number: 1, 2 and 3 now
    // exist, so the answer is 4.
    next = 1;
    EXPECT_EQ(EvLog::ReserveNumberedFile((dir / "events.pdf").string(), next, &error), (dir / "events-4.pdf").string());
    next = 1;
    // Without an extension the number simply goes at the end.
    EXPECT_EQ(EvLog::ReserveNumberedFile((dir / "log").string(), next, &error), (dir / "log-1").string());
    // A folder that does not exist yields an empty name and an error text that mentions the path.
    EXPECT_EQ(EvLog::ReserveNumberedFile((dir / "nowhere" / "log.pdf").string(), next, &error), "");
    EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
}

// Two stations on one event manager, both logging into one folder: this station in the test
// (operator ADMIN) and the program as another operator. An event acknowledged here is
// printed at both, each naming its own operator.
class TwoStationsTest : public test::StationTest {
protected:
    // The order counts: the folder and the site's ini come first, the copy for the other station
    // after them, and the response rows last, while the tables are open.
    void SetUp() override {
        StationTest::SetUp();
        site.addOperators({{account, "secret", 0x1FFFF}});
        fs::create_directories(logs);
        // Device and driver are left empty, so the file in third place alone turns the log on.
        const std::string ini =
            "[Network]\nServerName=.\n[Commander Prefs]\nEvLogDevice=,," + (logs / "events.pdf").string() + "\n";
        site.writeIni(ini);
        // Copied after the write, so both stations log into the same folder, while a test can
        // still rewrite this station's ini alone.
        fs::copy_file(site.site.ini(), otherIni);
        // Keeps the tables open until SetUp returns, which the row helpers below need.
        pxManager tables("Commander");
        test::addResponse("Door Forced", "1", "2");
        SetLog("Door Forced", "Y");
        test::addResponse("Door Held", "1", "2");
        SetLog("Door Held", "N");
        // Responses are cached in this process, so whatever an earlier test left must go for the
        // rows above to be read.
        client::ClearResponseCache();
    }
    void TearDown() override {
        // QProcess reports process id 0 when nothing runs, as in the test that never starts the
        // other station, and a kill sent to 0 would hit the test's own process group.
        if (other.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(other.processId()), SIGKILL);
            other.waitForFinished(5000);
        }
        StationTest::TearDown();
        client::ClearResponseCache();
    }
    // Find fills the record from the stored row, so Update changes "Log" and keeps the other
    // columns. A failed ASSERT leaves only this helper; the caller carries on with the failure
    // recorded.
    static void SetLog(const std::string &response, const std::string &log) {
        pxException table;
        pxExceptionRecord row;
        row.SetText("Name", response);
        ASSERT_TRUE(table.Find(row));
        row.SetText("Log", log);
        ASSERT_TRUE(table.Update(row));
    }
    // Returns without waiting for the program; the test learns that it is up from the manager's
    // "station start pipe" line.
    void startOther() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVESSA_INI", QString::fromStdString(otherIni.string()));
        other.setProcessEnvironment(env);
        other.setProgram(OSKELN_PROGRAM);
        other.start();
    }
    // A directory iterator promises no order, so the paths are sorted.
    std::vector<fs::path> printed() const {
        std::vector<fs::path> files;
        for (const auto &entry : fs::directory_iterator(logs))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // A reserved file exists before its text does, so counting files is not enough; "Event Time: "
    // is the last label of the layout. An empty folder also gives true, so callers check the count
    // as well.
    bool allReadable() const {
        for (const fs::path &file : printed())
            if (test::pdfText(file).find("Event Time: ") == std::string::npos)
                return false;
        return true;
    }
    // Counts over all pipes, one per matching line. The backtick closes the handle, so handle 1
    // does not match "[[ack(12`".
    std::size_t acksSent(const std::string &handle) {
        std::size_t n = 0;
        for (const std::string &line : manager->all("sent pipe"))
            n += line.find("[[ack(" + handle + "`") != std::string::npos;
        return n;
    }
    client::EvClientListBox &list() { return *dynamic_cast<client::EvClientListBox *>(window().EventList()); }
    std::string raise(const std::string &response) {
        manager->inject(test::eventText(response, "Plant@APM1@Door1", 4, timedate().GetSeconds()));
        const std::string heard = manager->waitFor("event ");
        // waitFor returns what follows the prefix, so the handle is the text up to the first
        // blank. If nothing came, the handle is empty.
        return heard.substr(0, heard.find(' '));
    }
    // The event arrives from another process, so its row is awaited first. The command works on
    // the selected row, hence the selection before it.
    void acknowledgeHere(const std::string &handle) {
        int row = -1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().FindByHandle(handle, row) != nullptr; }, 5000)) << handle;
        list().SelectRow(row);
        window().command(client::CmAcknowledgeId);
    }

    std::string account = test::AccountName();
    // Built from the base class's site, which is constructed before these members.
    fs::path logs = site.site.root() / "eventlog";
    fs::path otherIni = site.site.root() / "other.ini";
    // Empty until a test starts it, and still there when TearDown kills the other station.
    std::unique_ptr<test::EventManagerRun> manager;
    QProcess other;
};

TEST_F(TwoStationsTest, EachStationPrintsEveryLoggedAcknowledgementIntoItsOwnFile) {
    manager = std::make_unique<test::EventManagerRun>(EVENTMGR_PROGRAM);
    ASSERT_TRUE(manager->serving()) << manager->log();
    startOther();
    // This station has not started yet, so the first start line can only be the other one's; the
    // next one awaited is this station's.
    ASSERT_FALSE(manager->waitFor("station start pipe", 15000).empty()) << "the other station";
    // This station logs on as the account's operator too, then changes to ADMIN.
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().IsLoggedOn(); }, 10000));
    // Without the change both files would name the account's operator, and the comparison below
    // could not tell the stations apart.
    changeOperator("ADMIN", "pw");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().RememberedUserId() == "ADMIN"; }, 10000));
    ASSERT_FALSE(manager->waitFor("station start pipe").empty()) << "this station";
    window().OnTimer();

    const std::string logged = raise("Door Forced");
    acknowledgeHere(logged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed().size() == 2 && allReadable(); }, 15000))
        << printed().size() << " files";

    std::vector<std::string> operators;
    for (const fs::path &file : printed()) {
        const std::string text = test::pdfText(file);
        EXPECT_EQ(test::pdfPages(file), 1) << file;
        // Blanks with "+" stay within a printed line, while \s+ may cross to the next. Door1, APM1
        // and Plant come from the path given in raise, and "alarm" from its state code 4. The one
        // group captures the operator.
        const std::regex layout(
            "Ack Time: \\d\\d:\\d\\d \\d\\d/\\d\\d/\\d\\d +Point: Door1\\s+"
            "State: alarm +APM: APM1\\s+"
            "Operator: (\\S+) +Network: Plant\\s+"
            "Event Time: \\d\\d:\\d\\d \\d\\d/\\d\\d/\\d\\d");
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, found, layout)) << file << ":\n" << text;
        operators.push_back(found[1]);
    }
    // Either station may have taken the lower file number, so both lists are sorted before they
    // are compared.
    std::sort(operators.begin(), operators.end());
    std::vector<std::string> expected{"ADMIN", account};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(operators, expected) << "each station names its own last logon, not who acknowledged";

    // "Log" N: acknowledged at both, printed at neither.
    const std::string unlogged = raise("Door Held");
    acknowledgeHere(unlogged);
    int row = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *e = dynamic_cast<client::EvEvent *>(list().FindByHandle(unlogged, row));
            return e && e->IsAcknowledged();
        },
        5000));
    // A missing file proves something only once both stations have been sent the acknowledgement,
    // so that is awaited before the pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return acksSent(unlogged) == 2; }, 5000)) << "to both stations";
    QTest::qWait(1000); // time enough for the other station to print, were it to
    EXPECT_EQ(printed().size(), 2u);
}

TEST_F(TwoStationsTest, NoDeviceNoPaper) {
    // Replaces the ini from SetUp, and must do so before the station starts and reads it.
    site.writeIni("[Network]\nServerName=.\n[Commander Prefs]\nEvLogDevice=none\n");
    manager = std::make_unique<test::EventManagerRun>(EVENTMGR_PROGRAM);
    ASSERT_TRUE(manager->serving()) << manager->log();
    startLoggedOn("ADMIN", "pw");
    ASSERT_FALSE(manager->waitFor("station start pipe").empty());
    window().OnTimer();
    // This response has "Log" set to Y, so only the missing device can keep the event off paper.
    const std::string h = raise("Door Forced");
    acknowledgeHere(h);
    int row = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *e = dynamic_cast<client::EvEvent *>(list().FindByHandle(h, row));
            return e && e->IsAcknowledged();
        },
        5000));
    // The log object exists even with logging off; HasLogDevice is what tells the two apart.
    ASSERT_NE(client::CurrentEvLog(), nullptr);
    EXPECT_FALSE(client::CurrentEvLog()->HasLogDevice());
    EXPECT_TRUE(printed().empty());
}

} // namespace
