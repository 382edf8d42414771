// The Test Response dialog as the installer uses it: the event text on the program's
// "TestEvent" item, the event kinds each point offers, the points it cannot test, and the
// station asked once per run whether it takes test events (a commander station in a process of
// its own, or the monitoring client itself). Nothing reaches the I/O server.
#include "common/dde/dde_conversation.h"
#include "common/dde/dde_server.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/timedate.h"
#include "dbshell/shell/shell_menus.h"
#include "hardware/shell/setup_commands.h"
#include "hardware/responses/test_event_dialog.h"
#include "hardware/responses/test_event_service.h"
#include "tests/e2e/e2e_program.h"
#include "tests/hardware/catalogs/catalog_fixture.h"
#include "tests/support/test_event_partner.h"

#include <QLabel>
#include <QRadioButton>

#include <pwd.h>
#include <unistd.h>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using D = TrigSimDialog;
constexpr int kKindIds[] = {D::OpenId,  D::ClosedId, D::CommandedId, D::ValidId,
                            D::InvalidId, D::DuressId, D::AjarId,     D::SystemId};
constexpr std::time_t kT = 1796000000;

// What the dialog shows after a selection.
struct Shown {
    int checked = 0;
    std::vector<int> offered;
    std::string response;
    bool test = false;
};

Shown shown(D &d) {
    Shown s;
    for (int id : kKindIds) {
        auto *button = d.control<QRadioButton>(id);
        if (button->isChecked())
            s.checked = id;
        if (button->isEnabled())
            s.offered.push_back(id);
    }
    s.response = d.control<QLabel>(D::ResponseId)->text().toStdString();
    s.test = d.control(D::TestId)->isEnabled();
    return s;
}

// The text last set on the program's item, carriage returns written "\r".
std::string sent() {
    DDEItem *item = TestEventItem();
    std::string text = item ? item->Value().Text() : "<no item>";
    std::string out;
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

// The posted kind handler runs, as after a click.
void settle() { QTest::qWait(20); }

} // namespace

class TestEventTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        previousClock_ = timedate::SetClock([this] { return now_; });
    }
    void TearDown() override {
        CatalogTest::TearDown();
        timedate::SetClock(previousClock_);
    }

    static void addApm(const std::string &name, const std::string &network) {
        addRow<pxAPM, pxAPMRecord>(name, {{"Network", network}});
    }
    // The point row, and its row in its type's table unless told otherwise.
    static void addPoint(const std::string &name, const std::string &type, const Fields &detail = {},
                         bool withDetail = true) {
        addRow<pxPoint, pxPointRecord>(name, {{"Network", "Net1"}, {"APM", "A1"}, {"Type", type}});
        if (!withDetail)
            return;
        if (type == "Access")
            addDoor(name, detail);
        else if (type == "Input")
            addInput(name, detail);
        else if (type == "Output")
            addOutput(name, detail);
    }
    // Net1 with APM A1: door "Lobby", input "Front", output "Siren".
    static void addPlant() {
        addNetwork("Net1", "Y");
        addApm("A1", "Net1");
        addPoint("Lobby", "Access",
                 {{"Command Exception", "Door Cmd"},
                  {"Valid Access Exception", "Door Valid"},
                  {"InValid Access Exception", "Door Invalid"},
                  {"Duress Exception", "Door Duress"},
                  {"Door Ajar Exception", "Door Ajar"}});
        addPoint("Front", "Input", {{"Open Exception", "Open Alarm"}, {"Closed Exception", "Closed Alarm"}});
        addPoint("Siren", "Output",
                 {{"Open Exception", "Out Open"},
                  {"Closed Exception", "Out Closed"},
                  {"Command Exception", "Out Cmd"}});
    }

    // The dialog by the menu command; the test acts on it, then it closes with OK.
    void openDialog(const std::function<void(D &)> &act) {
        bool ran = false;
        ui::queueDialogDriver([&](ui::Dialog &d) {
            auto *dialog = dynamic_cast<D *>(&d);
            ASSERT_NE(dialog, nullptr) << "the Test Event dialog";
            settle();
            act(*dialog);
            ran = true;
            d.closeWindow(ui::IdOk);
        });
        if (!wired_)
            RespondToSetupCommands(window());
        wired_ = true;
        EXPECT_TRUE(window().command(shell::CmTestResponse));
        EXPECT_TRUE(ran);
    }
    static void choose(D &d, int id, const QString &text) {
        auto *box = d.control<ui::ComboBox>(id);
        const int at = box->FindExactString(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at); // as the operator chooses
        settle();
    }

    bool wired_ = false;
    // The monitoring client, logged on by the account the tests run under; its service offered.
    std::unique_ptr<Program> startClient() {
        const passwd *account = getpwuid(getuid());
        addOperators({{account && account->pw_name ? account->pw_name : "", 0x1FFFF}});
        auto client = std::make_unique<Program>(OSKELN_PROGRAM, QStringList{});
        DDEConversation probe;
        EXPECT_TRUE(waitFor([&] { return probe.Connect("Commander", "Operator"); }, 15000))
            << "the client's service: " << client->log();
        probe.DisconnectAll();
        return client;
    }

    std::time_t now_ = kT;
    timedate::Clock previousClock_;
};

TEST_F(TestEventTest, TheEventTextOfAnInputClosedAndOfTwoPresses) {
    addPlant();
    startLoggedOn("ADMIN");
    ui::BoxRecorder boxes;
    openDialog([&](D &d) {
        EXPECT_EQ(shown(d).checked, D::OpenId) << "the first point, an input";
        choose(d, D::PointId, "Lobby");
        choose(d, D::PointId, "Front");
        d.control<QRadioButton>(D::ClosedId)->click(); // as a click on its caption
        EXPECT_EQ(shown(d).response, "Closed Alarm");
        QTest::mouseClick(d.control<QAbstractButton>(D::TestId), Qt::LeftButton);
        EXPECT_EQ(sent(), "Closed Alarm\\rNet1@A1@Front\\r1\\r1796000000\\r1\\r1234567\\r");
        now_ = kT + 61;
        QTest::mouseClick(d.control<QAbstractButton>(D::TestId), Qt::LeftButton);
        EXPECT_EQ(sent(), "Closed Alarm\\rNet1@A1@Front\\r1\\r1796000061\\r1\\r1234567\\r");
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
    });
    EXPECT_TRUE(boxes.boxes.empty()) << "no station: nothing said, tests allowed";
    // The event lives for the run: the next opening starts from it.
    EXPECT_EQ(ProgramTestEventRun().event.point, "Front");
    EXPECT_TRUE(ProgramTestEventRun().stationChecked);
    EXPECT_TRUE(ProgramTestEventRun().testsAllowed);
    expectNothingQueued();
}

TEST_F(TestEventTest, EachPointKindOffersItsEventKindsAndResponses) {
    addPlant();
    startLoggedOn("ADMIN");
    const std::vector<int> door{D::CommandedId, D::ValidId, D::InvalidId, D::DuressId, D::AjarId, D::SystemId};
    const std::vector<int> point{D::OpenId, D::ClosedId, D::SystemId};
    struct Case {
        const char *point;
        int checked;
        std::vector<int> offered;
        // Each offered kind: the code, the response, the kind digit sent.
        std::vector<std::tuple<int, std::string, std::string>> sends;
    };
    const Case cases[] = {
        {"Lobby", D::CommandedId, door,
         {{D::CommandedId, "Door Cmd", "5"},
          {D::ValidId, "Door Valid", "2048"},
          {D::InvalidId, "Door Invalid", "2056"},
          {D::DuressId, "Door Duress", "2049"},
          {D::AjarId, "Door Ajar", "4"},
          {D::SystemId, "<System>", "269"}}},
        {"Front", D::OpenId, point,
         {{D::OpenId, "Open Alarm", "2"}, {D::ClosedId, "Closed Alarm", "1"}, {D::SystemId, "<System>", "269"}}},
        {"Siren", D::OpenId, point,
         {{D::OpenId, "Out Cmd", "2"}, {D::ClosedId, "Out Cmd", "1"}, {D::SystemId, "<System>", "269"}}},
    };
    const std::map<std::string, std::string> kindDigit{{"Lobby", "0"}, {"Front", "1"}, {"Siren", "2"}};
    openDialog([&](D &d) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.point);
            choose(d, D::PointId, c.point);
            const Shown s = shown(d);
            EXPECT_EQ(s.checked, c.checked);
            EXPECT_EQ(s.offered, c.offered);
            EXPECT_EQ(s.response, std::get<1>(c.sends.front())) << "the checked kind's response, shown";
            EXPECT_TRUE(s.test);
            for (const auto &[id, response, code] : c.sends) {
                d.control<QRadioButton>(id)->click();
                EXPECT_EQ(shown(d).response, response);
                QTest::mouseClick(d.control<QAbstractButton>(D::TestId), Qt::LeftButton);
                EXPECT_EQ(sent(), response + "\\rNet1@A1@" + c.point + "\\r" + code + "\\r1796000000\\r" +
                                      kindDigit.at(c.point) + "\\r1234567\\r");
            }
        }
    });
    expectNothingQueued();
}

// Mend: nothing to test is never sent under empty names or another point's kind and response.
TEST_F(TestEventTest, WithoutAPointOrItsRowNothingCanBeTested) {
    startLoggedOn("ADMIN");
    const auto nothingOffered = [](D &d, const char *why) {
        const Shown s = shown(d);
        EXPECT_TRUE(s.offered.empty()) << why;
        EXPECT_EQ(s.checked, 0) << why;
        EXPECT_FALSE(s.test) << why;
        EXPECT_EQ(ProgramTestEventRun().event.pointKind, KindNone) << why;
    };
    openDialog([&](D &d) { nothingOffered(d, "no network"); });

    addNetwork("Net0", "Y");
    addNetwork("Net1", "Y");
    addApm("A0", "Net1");
    addApm("A1", "Net1");
    addPoint("Front", "Input", {{"Open Exception", "Open Alarm"}});
    addPoint("Gone", "Input", {}, false);
    addPoint("Odd", "Reader");
    openDialog([&](D &d) {
        nothingOffered(d, "a network without APMs");
        choose(d, D::NetworkId, "Net1");
        nothingOffered(d, "an APM without points");
        choose(d, D::ApmId, "A1");
        choose(d, D::PointId, "Front");
        EXPECT_TRUE(shown(d).test);
        choose(d, D::PointId, "Gone");
        nothingOffered(d, "a point without its input row");
        EXPECT_EQ(shown(d).response, "");
        choose(d, D::PointId, "Front");
        choose(d, D::PointId, "Odd");
        nothingOffered(d, "a point of another type");
    });
    EXPECT_EQ(sent(), "") << "nothing was sent";
    expectNothingQueued();
}

// A commander station started first gives the operator, is asked once in the run and linked
// again by the asking; the program's own operator link goes on (mend: the question has a
// conversation of its own).
TEST_F(TestEventTest, ACommanderStationIsAskedOnceAndReceivesEveryTestInOrder) {
    addPlant();
    TestEventPartner station("ADMIN", 0x1FFFF);
    start();
    ASSERT_EQ(window().UserId(), "ADMIN") << "the station's operator";
    EXPECT_EQ(station.count("linked"), 0) << "nothing to link before the dialog";
    ui::BoxRecorder boxes;
    openDialog([&](D &d) {
        EXPECT_TRUE(station.waitFor([&] { return station.count("linked") == 1; }));
        EXPECT_EQ(station.count("asked"), 1);
        choose(d, D::PointId, "Front");
        for (int i = 0; i < 100; ++i) {
            now_ = kT + i;
            QTest::mouseClick(d.control<QAbstractButton>(D::TestId), Qt::LeftButton);
        }
        EXPECT_TRUE(station.waitFor([&] { return station.events().size() >= 100; })) << station.events().size();
    });
    const std::vector<std::string> events = station.events();
    ASSERT_EQ(events.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(events[static_cast<std::size_t>(i)],
                  "Open Alarm\\rNet1@A1@Front\\r2\\r" + std::to_string(kT + i) + "\\r1\\r1234567\\r");
    EXPECT_TRUE(boxes.boxes.empty());

    station.logOn("CHANGER", kChanger);
    EXPECT_TRUE(waitFor([&] { return window().UserId() == "CHANGER"; })) << "the operator link still stands";
    EXPECT_NE(caption().find("USER: CHANGER"), std::string::npos) << caption();

    openDialog([&](D &d) { EXPECT_TRUE(shown(d).test); });
    QTest::qWait(100);
    EXPECT_EQ(station.count("asked"), 1) << "once per run";
    expectNothingQueued();
}

// The monitoring client refuses: one box, and "&Test" off for the rest of the run; a station
// asked once is not asked again, whoever offers the service later.
TEST_F(TestEventTest, TheMonitoringClientRefusesForTheWholeRun) {
    addPlant();
    startLoggedOn("ADMIN");
    auto client = startClient();
    ui::BoxRecorder boxes;
    openDialog([&](D &d) {
        EXPECT_FALSE(shown(d).test);
        choose(d, D::PointId, "Front");
        EXPECT_FALSE(shown(d).test) << "not for another point either";
        EXPECT_EQ(shown(d).checked, D::OpenId) << "the kinds still follow the point";
    });
    ASSERT_EQ(seen(boxes), std::vector<std::string>{"Error: Cannot use test events with client."});
    client->kill();

    TestEventPartner station;
    openDialog([&](D &d) { EXPECT_FALSE(shown(d).test); });
    QTest::qWait(100);
    EXPECT_EQ(boxes.boxes.size(), 1u) << "asked once in the run";
    EXPECT_EQ(station.count("asked"), 0);
    expectNothingQueued();
}

TEST_F(TestEventTest, AStationCheckedOnceIsNotAskedAgainWhenTheClientReplacesIt) {
    addPlant();
    auto station = std::make_unique<TestEventPartner>("ADMIN", 0x1FFFF);
    start();
    openDialog([&](D &) {});
    EXPECT_EQ(station->count("asked"), 1);
    station.reset();
    auto client = startClient();
    ui::BoxRecorder boxes;
    openDialog([&](D &d) { EXPECT_TRUE(shown(d).test); });
    EXPECT_TRUE(boxes.boxes.empty()) << "not asked again";
}

// The commander station itself (bravoc, a process) takes the test events: asked once, it says
// "OK" and links the dialog's item; each press is listed there once, in order.
TEST_F(TestEventTest, TheCommanderStationListsEveryPressOnceAndInOrder) {
    addPlant();
    addResponse("Closed Alarm", {{"Priority", "2"}, {"Alert", "Y"}, {"History", "Y"}, {"Log", "N"}});
    writeIni("NoLoadIOServer=0\nHistoryDir=" + (site.root() / "data").string() + "\n");
    const passwd *account = getpwuid(getuid());
    addOperators({{account && account->pw_name ? account->pw_name : "", 0x1FFFF}});
    Program station(BRAVOC_PROGRAM, QStringList{});
    startLoggedOn("ADMIN");
    {
        DDEConversation probe;
        ASSERT_TRUE(waitFor([&] { return probe.Connect("Commander", "Operator"); }, 20000)) << station.log();
        probe.DisconnectAll();
    }
    ui::BoxRecorder boxes;
    constexpr int kPresses = 100;
    openDialog([&](D &d) {
        choose(d, D::PointId, "Front");
        d.control<QRadioButton>(D::ClosedId)->click();
        ASSERT_TRUE(shown(d).test) << "the station said OK";
        for (int i = 1; i <= kPresses; ++i) {
            now_ = kT + i;
            QTest::mouseClick(d.control<QAbstractButton>(D::TestId), Qt::LeftButton);
            QTest::qWait(5);
        }
    });
    EXPECT_TRUE(boxes.boxes.empty()) << seen(boxes).front();
    EXPECT_TRUE(ProgramTestEventRun().testsAllowed);

    // The station's history of that day, by handle: one row per press, the times in order.
    std::vector<std::pair<std::string, std::string>> rows;
    const auto read = [&] {
        rows.clear();
        pxEvHistory day(kT + 1);
        pxEvHistoryRecord row;
        for (bool more = day.SelectWhere(row); more; more = day.SelectNext(row))
            if (std::string(row.Text("hisPoint")) == "Front")
                rows.emplace_back(row.Text("hisEHandle"), row.Text("hisTimeStampTrig"));
        day.SelectEnd();
        return rows.size() >= static_cast<std::size_t>(kPresses);
    };
    EXPECT_TRUE(waitFor(read, 20000)) << rows.size() << " rows\n" << station.log();
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kPresses)) << "none doubled";
    for (int i = 0; i < kPresses; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].second, std::to_string(kT + i + 1)) << "press " << i + 1;
}
