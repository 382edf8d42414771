// The station's event list in its real window: the order of the rows and the selection that
// follows its event, which events are admitted, the stored alerts restored at start, the
// alarm level, the response cache, and events known to this station only.
#include "client/events/ev_list_box.h"
#include "client/events/ev_response.h"
#include "client/events/ev_windows.h"
#include "common/event_prefs.h"
#include "common/pxtables/history_rows.h"
#include "custlib/colored_list_box.h"
#include "tests/client/events/event_rows.h"
#include "tests/client/shell/station_fixture.h"

#include <map>

using namespace orvessa;
using client::EvClientListBox;
using client::EvEvent;
using test::StationTest;

namespace {

// Trigger times are written as offsets from this one value, so the order of rows and the due times
// come from the differences a test chooses, not from the clock.
constexpr long long kTime = 1800000000;

// Each test runs the logged-on station window without an event manager. Events reach the list by
// one of three ways: handed straight to AddEventFromManager through add(), handed over as a bare
// datagram, or restored from stored alert rows by StartLoadingAlerts. The tests then look at the
// list, the window's count and buttons, and the message boxes. A test must call startList() first,
// because list() and the helpers built on it go through the window.
class EventListTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        // The cache is reached through free functions and is not part of the fixture, so it is
        // emptied on both sides of a test. Otherwise a name such as "High", looked up by an
        // earlier test, could be answered from that test's table.
        client::ClearResponseCache();
    }
    void TearDown() override {
        client::ClearResponseCache();
        StationTest::TearDown();
    }
    // The logged-on station, its first timer tick (the stored alerts' load) behind it, and the
    // responses the tests use.
    EvClientListBox &startList() {
        ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
        w.OnTimer();
        // The two numbers are the priority an event arrives with and its persistent priority, the
        // one it takes once acknowledged. "Urgent" with 1 and 0 has none to fall back to and
        // leaves at the acknowledgement; "UrgentKept" with 1 and 2 stays listed and moves down to
        // priority 2.
        test::addResponse("Urgent", "1", "0");
        test::addResponse("UrgentKept", "1", "2");
        test::addResponse("High", "2", "2");
        test::addResponse("Medium", "3", "3");
        test::addResponse("Low", "4", "4");
        // N keeps this response's events out of the list, while Y still opens the graphic
        // "DoorPic", which therefore needs its own row below.
        test::addResponse("Silent", "1", "0", "N", "Y", "DoorPic");
        test::addGraphic("DoorPic", "D:\\pictures\\door.bmp");
        return list();
    }
    EvClientListBox &list() { return *dynamic_cast<EvClientListBox *>(window().EventList()); }
    // Handles are the test's own choice here and must differ within a list, since a second event
    // with a listed handle is refused. The point becomes the last part of the three-part name, so
    // "P7" gives "Plant@APM1@P7".
    void add(const std::string &handle, const std::string &response, long long time, const std::string &point = "D1") {
        list().AddEventFromManager(handle, test::eventText(response, "Plant@APM1@" + point, 4, time));
    }
    // Handles from the top row down, so a comparison with a literal vector checks order and count
    // at once.
    std::vector<std::string> handles() {
        std::vector<std::string> h;
        for (int i = 0; i < list().Count(); ++i)
            h.push_back(list().EventAt(i).Handle());
        return h;
    }
    void clearList() {
        while (list().Count() > 0)
            list().DropEventAt(0);
    }
    // Empty when nothing is selected, so a lost selection shows up as a failed comparison and not
    // as a crash.
    std::string selectedHandle() {
        auto *e = dynamic_cast<EvEvent *>(list().SelectedEvent());
        return e ? e->Handle() : "";
    }
    // The count the window shows beside "UnAcked Events :".
    std::string shownUnacked() {
        // The count has no name to find it by, so it is found by position: the small static on the
        // same line as the label and to its right. If the label or its count is absent the result
        // is "(none)", which no expected number equals.
        const auto statics = window().findChildren<TSmallStatic *>();
        for (const TSmallStatic *label : statics)
            if (label->text() == "UnAcked Events :")
                for (const TSmallStatic *count : statics)
                    if (count->y() == label->y() && count->x() > label->x())
                        return count->text().toStdString();
        return "(none)";
    }
};

TEST_F(EventListTest, TheOrderTable) {
    startList();
    struct Added {
        std::string handle, response;
        long long time;
    };
    // The events are added in the order of the first list; the second holds the handles expected
    // from the top row down.
    struct Case {
        std::vector<Added> added;
        std::vector<std::string> order;
        const char *name;
    };
    // In the last case "4" comes first for its priority 1 although it has the earliest time. "2"
    // and "1" share priority 3, and "2" is one second later, so it stands above. "3" has priority
    // 4 and goes last, although it was added first. The handle tie-break compares text, not
    // numbers: "9" is greater than "10" because '9' is greater than '1'.
    const Case cases[] = {
        {{{"1", "High", kTime}, {"2", "Urgent", kTime - 50}}, {"2", "1"}, "lower priority number first"},
        {{{"1", "High", kTime}, {"2", "High", kTime + 10}}, {"2", "1"}, "then the later trigger time"},
        {{{"9", "High", kTime}, {"10", "High", kTime}}, {"9", "10"}, "then the greater handle text: 9 above 10"},
        {{{"A", "High", kTime}, {"B", "High", kTime}}, {"B", "A"}, "B above A"},
        {{{"3", "Low", kTime}, {"1", "Medium", kTime}, {"2", "Medium", kTime + 1}, {"4", "Urgent", kTime - 9}},
         {"4", "2", "1", "3"}, "four in their places"},
    };
    for (const Case &c : cases) {
        // The cases reuse handles such as "1" and "2", so a row left from the case before would
        // get the new event refused.
        clearList();
        for (const Added &a : c.added)
            add(a.handle, a.response, a.time);
        EXPECT_EQ(handles(), c.order) << c.name;
        for (int i = 0; i < list().Count(); ++i)
            EXPECT_EQ(list().GetCellText(i, 0).toStdString(), "Plant") << c.name << ": the rows follow the events";
    }
}

TEST_F(EventListTest, TheSelectionFollowsItsEvent) {
    startList();
    add("1", "High", kTime);
    add("2", "High", kTime - 10);
    add("3", "High", kTime - 20);
    // Row 1 is event "2". The Urgent event added next goes in at row 0 and pushes it to row 2, so
    // an index that merely stayed at 1 would now name event "1".
    list().SelectRow(1);
    add("4", "Urgent", kTime);
    EXPECT_EQ(handles(), (std::vector<std::string>{"4", "1", "2", "3"}));
    EXPECT_EQ(list().GetSelIndex(), 2) << "an insert above the selected row keeps its event selected";
    EXPECT_EQ(selectedHandle(), "2");

    list().SelectRow(3);
    list().DropEventAt(3);
    EXPECT_EQ(list().GetSelIndex(), 2) << "removing the selected last row selects the new last";
    EXPECT_EQ(selectedHandle(), "2");

    // If this were admitted or taken as an update, priority 1 and the later time would put it at
    // row 0. Finding "2" still at row 2 shows that the listed event was left as it was.
    add("2", "Urgent", kTime + 100);
    EXPECT_EQ(list().Count(), 3) << "a second event with a listed handle is refused, whatever its priority";
    int row = -1;
    ASSERT_NE(list().FindByHandle("2", row), nullptr);
    EXPECT_EQ(row, 2);

    // Nothing has been acknowledged in this test, so the first unacknowledged event is the top
    // row, "4".
    window().CmFindNew();
    EXPECT_EQ(selectedHandle(), "4") << "Find New selects the first unacknowledged";
}

// The event array starts with room for 64 and grows past it in a list of 75: each row stays
// its event's, and nothing becomes selected on the way.
TEST_F(EventListTest, TheRowsFollowTheEventsWhileTheListGrows) {
    startList();
    clearList();
    std::map<std::string, std::string> pointOf;
    // Each event is a second later than the one before and so goes in at row 0, moving every
    // earlier row down. That makes each insert, including those that pass 64, a test of rows and
    // events moving together.
    for (int i = 0; i < 70; ++i) {
        const std::string handle = std::to_string(100 + i), point = "P" + std::to_string(i);
        pointOf[handle] = point;
        add(handle, "High", kTime + i, point);
        // Compared after each insert so that a difference between the two counts is reported at
        // the event that caused it, and the loop stops there.
        ASSERT_EQ(list().GetCount(), list().Count()) << "after event " << i + 1;
    }
    EXPECT_EQ(list().GetSelIndex(), -1);
    for (int i = 0; i < list().Count(); ++i) {
        const std::string point = pointOf[list().EventAt(i).Handle()];
        bool shown = false;
        // The point is looked for in all six columns, so the test does not depend on which column
        // shows it.
        for (int column = 0; column < 6; ++column)
            shown = shown || list().GetCellText(i, column).toStdString().find(point) != std::string::npos;
        EXPECT_TRUE(shown) << "row " << i << " shows " << point;
    }
}

TEST_F(EventListTest, WhatIsAdmitted) {
    startList();
    // Collects the message boxes the station raises, so the refusal of "Nope" can be read back as
    // text and caption.
    ui::BoxRecorder boxes;
    add("1", "Silent", kTime);
    EXPECT_EQ(list().Count(), 0) << "\"Alert\" N is never listed";
    ASSERT_NE(client::CurrentGraphicWindow(), nullptr) << "but \"Auto Display\" Y opens its graphic";
    EXPECT_EQ(client::CurrentGraphicWindow()->windowTitle().toStdString(), "\"alarm\" Event Graphic");

    add("2", "Nope", kTime);
    EXPECT_EQ(list().Count(), 0);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "Unable to find exception \"Nope\"");
    EXPECT_EQ(boxes.boxes.back().caption, "Commander");

    // "Low" has priority 4, so switching off that one priority must keep it out by both ways in:
    // from the manager, and from the stored rows.
    ClientEventPrefs().SetDisplay(4, false);
    add("3", "Low", kTime);
    EXPECT_EQ(list().Count(), 0) << "a priority not displayed, at arrival";
    test::addAlert("0000004", "Low", "10", kTime);
    list().StartLoadingAlerts();
    // A fixed wait, because there is no change to wait for: the row must still be absent after the
    // load has had time to run.
    QTest::qWait(100);
    EXPECT_EQ(list().Count(), 0) << "nor at restore";
    // Put back because the preferences are reached through a free function and not through the
    // fixture.
    ClientEventPrefs().SetDisplay(4, true);
}

// A slice of no length takes one row per message; the usual slice takes a short reload whole,
// with no turn of the event loop (and no redraw) between its rows.
TEST_F(EventListTest, StoredAlertsComeBackASlicePerMessage) {
    startList();
    test::addAlert("0000001", "UrgentKept", "11", kTime);
    test::addAlert("0000002", "UrgentKept", "10", kTime - 5);
    test::addAlert("0000003", "High", "10", kTime - 9);
    test::addAlert("", "High", "10", kTime);
    // Run after both reloads, since the slice may change how the rows arrive but not what is
    // listed. "0000002" leads with priority 1. "0000001" was stored acknowledged, so it returns at
    // priority 2 and stands above "0000003", also at 2, because it is nine seconds later. The two
    // unacknowledged ones account for the count of two more.
    const auto expectRestored = [&](const char *slice, int unackedBefore) {
        EXPECT_EQ(handles(), (std::vector<std::string>{"0000002", "0000001", "0000003"}))
            << slice << ": the empty handle skipped";
        const EvEvent &acked = list().EventAt(1);
        EXPECT_TRUE(acked.IsAcknowledged()) << slice << ": Flags 11";
        EXPECT_EQ(acked.Priority(), 2) << slice << ": at its persistent priority";
        EXPECT_FALSE(list().EventAt(0).IsAcknowledged()) << slice << ": Flags 10";
        EXPECT_EQ(window().UnackedCount(), unackedBefore + 2) << slice;
        EXPECT_EQ(shownUnacked(), std::to_string(unackedBefore + 2)) << slice << ": the count shown";
        const QAction *findNew = window().Frame()->gadgetAction(client::CmFindNewId);
        // A fatal assertion in a lambda leaves only the lambda; the test itself goes on after it.
        ASSERT_NE(findNew, nullptr);
        EXPECT_TRUE(findNew->isEnabled()) << slice << ": Find New, for the unacknowledged";
    };

    int unacked = window().UnackedCount();
    ASSERT_EQ(unacked, 0);
    ASSERT_FALSE(window().Frame()->gadgetAction(client::CmFindNewId)->isEnabled());
    // Must be set before the load starts, as the first slice is already taken inside
    // StartLoadingAlerts.
    list().SetReloadSlice(std::chrono::milliseconds(0));
    list().StartLoadingAlerts();
    EXPECT_TRUE(list().IsLoading()) << "the first row (the empty handle's) at once, the others by posted messages";
    EXPECT_EQ(list().Count(), 0);
    // Delivers what is posted to the list without running the whole event loop, so the state
    // between two rows can be seen.
    QApplication::sendPostedEvents(&list());
    EXPECT_EQ(list().Count(), 1) << "one row a message";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list().IsLoading(); }, 5000));
    expectRestored("no slice", unacked);

    clearList(); // their rows stay stored
    // Read again so that the second check counts from whatever stands after the list was emptied.
    unacked = window().UnackedCount();
    list().SetReloadSlice(std::chrono::milliseconds(1000));
    list().StartLoadingAlerts();
    EXPECT_FALSE(list().IsLoading()) << "all in the first message";
    expectRestored("a slice", unacked);
}

// A reload on a list that holds events (a station in TCP/IP mode catching up after its link was
// down) takes what the station did not hear of: a stored event it lacks, an acknowledgement,
// an acknowledged event whose row went. It never drops an unacknowledged event, drops nothing
// when the table cannot be read, and offers a row it could not show once only.
TEST_F(EventListTest, AReloadTakesWhatTheStationMissedAndNothingMore) {
    startList();
    ui::BoxRecorder boxes;
    // Tells three states apart as text, so a failure names the state found. The results are C
    // strings, which is why they are compared with EXPECT_STREQ.
    const auto acknowledged = [&](const std::string &handle) {
        int row = -1;
        auto *e = dynamic_cast<EvEvent *>(list().FindByHandle(handle, row));
        return e ? (e->IsAcknowledged() ? "acknowledged" : "listed") : "gone";
    };
    add("0000001", "UrgentKept", kTime);
    test::addAlert("0000001", "UrgentKept", "11", kTime); // acknowledged at another station
    add("0000002", "High", kTime);
    window().EventAcknowledged("0000002", false); // kept at priority 2, then its row went
    add("0000003", "High", kTime);                // its row went unacknowledged (a clear elsewhere)
    add("0000006", "Urgent", kTime);
    test::addAlert("0000006", "Urgent", "10", kTime); // still waiting, as here
    test::addAlert("0000004", "High", "10", kTime);   // never heard of here
    test::addAlert("0000005", "Nope", "10", kTime);   // its response is gone

    list().StartLoadingAlerts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list().IsLoading(); }, 5000));
    EXPECT_STREQ(acknowledged("0000001"), "acknowledged");
    EXPECT_STREQ(acknowledged("0000002"), "gone");
    EXPECT_STREQ(acknowledged("0000003"), "listed") << "an alarm nobody saw here stays";
    EXPECT_STREQ(acknowledged("0000004"), "listed");
    EXPECT_STREQ(acknowledged("0000006"), "listed");
    // The four are "0000001", "0000003", "0000004" and "0000006". "0000002" was dropped as
    // acknowledged and without a row, and "0000005" was never listed because its response cannot
    // be found.
    EXPECT_EQ(list().Count(), 4);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Unable to find exception \"Nope\"");

    list().StartLoadingAlerts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list().IsLoading(); }, 5000));
    EXPECT_EQ(list().Count(), 4) << "nothing twice";
    EXPECT_EQ(boxes.boxes.size(), 1u) << "the row it could not show is not offered again";

    // The table cannot be read: the acknowledged event without a row stays for now.
    window().EventAcknowledged("0000004", false);
    // A table that cannot be read must not pass for an empty one. If it did, "0000004", now
    // acknowledged, would be dropped just as "0000002" was.
    std::filesystem::remove(std::filesystem::path(site.data()) / "alert.db");
    list().StartLoadingAlerts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list().IsLoading(); }, 5000));
    EXPECT_STREQ(acknowledged("0000004"), "acknowledged");
    EXPECT_EQ(list().Count(), 4);
}

// The alert row's flag word is written in lower-case hexadecimal; stored rows are read in
// either case (rows written by older stations hold upper-case digits).
TEST_F(EventListTest, AlertFlagsAreWrittenInLowerCaseAndReadInEitherCase) {
    startList();
    add("0000042", "High", kTime);
    const EvEvent &event = list().EventAt(0);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%x", event.Flags());
    // Guards the comparison below: a flag word of decimal digits only prints the same in either
    // case and would prove nothing about it.
    ASSERT_NE(std::string(expected).find_first_of("abcdef"), std::string::npos) << "a flag word with letters";
    EXPECT_STREQ(client::EvAlertRow(event).Text("Flags"), expected);
    clearList();

    // Within each case the two words differ only in the last digit: 1 must come back acknowledged
    // and 0 must not. A reader that stopped at an unknown letter would see no difference between
    // them.
    const struct {
        const char *handle, *flags;
        bool acknowledged;
    } stored[] = {
        {"0000001", "F0001", true}, {"0000002", "f0001", true}, {"0000003", "F0000", false}, {"0000004", "f0000", false},
    };
    for (const auto &row : stored)
        test::addAlert(row.handle, "UrgentKept", row.flags, kTime);
    list().StartLoadingAlerts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list().IsLoading(); }, 5000));
    ASSERT_EQ(list().Count(), 4);
    for (const auto &row : stored) {
        int at = -1;
        auto *restored = dynamic_cast<EvEvent *>(list().FindByHandle(row.handle, at));
        ASSERT_NE(restored, nullptr) << row.flags;
        EXPECT_EQ(restored->IsAcknowledged(), row.acknowledged) << row.flags;
    }
}

TEST_F(EventListTest, TheAlarmLevelIsTheMostUrgentWhileOneBeeps) {
    startList();
    EventPrefs &prefs = ClientEventPrefs();
    // Priority 2 is the silent one on purpose, so that the level can be told apart from the
    // priority of the event that beeps.
    prefs.SetBeep(1, true), prefs.SetBeep(2, false), prefs.SetBeep(3, true);
    add("3", "Medium", kTime);
    EXPECT_EQ(list().ActiveAlarmLevel(), 3);
    add("1", "UrgentKept", kTime);
    add("2", "High", kTime);
    EXPECT_EQ(list().BeepingCount(), 2);
    EXPECT_EQ(list().ActiveAlarmLevel(), 1);
    // Event "1" is acknowledged and drops to priority 2, leaving only "3" beeping. The level
    // becomes 2 and not 3: a beeping event switches the alarm on, but the most urgent listed event
    // sets its level, even if that event is silent itself.
    window().EventAcknowledged("1", false);
    EXPECT_EQ(list().Count(), 3) << "kept at its persistent priority";
    EXPECT_EQ(list().ActiveAlarmLevel(), 2);
    // "2" is still unacknowledged at this point, but its priority does not beep, so the level
    // falls to 0.
    window().EventAcknowledged("3", false);
    EXPECT_EQ(list().BeepingCount(), 0);
    EXPECT_EQ(list().ActiveAlarmLevel(), 0) << "silent with nothing beeping";
}

// With the cache full, a name the table does not have must neither count nor take the place
// of a cached response.
TEST_F(EventListTest, TheResponseCacheKeepsTwentyAndNeverAnswersForAMissingName) {
    startList();
    client::ClearResponseCache();
    // One response more than the cache holds. The priorities run 1, 2, 3, 4 and start again, so
    // neighbouring names differ in priority and a row answered for the wrong name shows.
    for (int i = 0; i < 21; ++i)
        test::addResponse("R" + std::to_string(i), std::to_string(1 + i % 4));
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(client::LookupResponse("R" + std::to_string(i)), nullptr);
    EXPECT_EQ(client::ResponseCacheCount(), 20);
    EXPECT_EQ(client::LookupResponse("Missing"), nullptr);
    EXPECT_EQ(client::LookupResponse("Missing"), nullptr) << "looked up again, and failing again";
    EXPECT_EQ(client::ResponseCacheCount(), 20);
    ASSERT_NE(client::LookupResponse("R20"), nullptr) << "the 21st replaces the least recently used";
    // Going through the names in order makes each lookup a miss. R20 has just replaced R0; asking
    // for R0 then replaces R1, asking for R1 replaces R2, and so on up to R20. Each answer must
    // therefore be read from the table into a place another response held, and name and priority
    // show that nothing of the old one remains.
    for (int i = 0; i <= 20; ++i) {
        const std::string name = "R" + std::to_string(i);
        const pxExceptionRecord *row = client::LookupResponse(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(std::string(row->Text("Name")), name);
        EXPECT_EQ(std::string(row->Text("Priority")), std::to_string(1 + i % 4)) << name;
    }
}

// Bare datagrams never passed the event manager: each gets a handle of this station's own
// and is acknowledged and cleared here.
TEST_F(EventListTest, BareDatagramEventsAreToldApartAndAnsweredHere) {
    startList();
    const std::string text = test::eventText("UrgentKept", "Plant@APM1@D1", 4, kTime);
    list().AddEventFromDatagram("_TEST_");
    EXPECT_EQ(list().Count(), 0) << "the server's test datagram";
    // The same text twice: response, point and time are equal, so only the handle given by the
    // station can tell the two apart. With equal handles the second would be refused.
    list().AddEventFromDatagram(text);
    list().AddEventFromDatagram(text);
    ASSERT_EQ(list().Count(), 2) << "two bare events, both listed";
    const std::string first = list().EventAt(0).Handle(), second = list().EventAt(1).Handle();
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.empty());
    EXPECT_LE(first.size(), 8u);

    ui::BoxRecorder boxes;
    list().SelectRow(0);
    window().command(client::CmAcknowledgeId);
    int row = -1;
    // The acknowledgement moves the event from priority 1 to 2, below the other one, so its row
    // has changed. It is looked up by handle and selected again; pressing on row 0 would
    // acknowledge the other event instead of clearing this one.
    auto *event = dynamic_cast<EvEvent *>(list().FindByHandle(first, row));
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->IsAcknowledged()) << "acknowledged at this station";
    EXPECT_EQ(event->Priority(), 2);
    list().SelectRow(row);
    window().command(client::CmAcknowledgeId);
    EXPECT_EQ(list().Count(), 1) << "and cleared";
    EXPECT_TRUE(boxes.boxes.empty()) << "no error 3007";
}

// Rows whose priority is 0, 4 or any other are drawn in the Low colour, the others in their own.
TEST_F(EventListTest, EachRowIsDrawnInItsPrioritysColour) {
    startList();
    EventPrefs &prefs = ClientEventPrefs();
    prefs.SetColor(391, 0x0000FF00); // Urgent: green
    prefs.SetColor(394, 0x000000FF); // Low: red
    // Lets priority 0 be listed at all for this test; it is switched off again at the end.
    prefs.SetDisplay(0, true);
    test::addResponse("None", "0", "0");
    add("1", "Urgent", kTime);
    add("2", "Low", kTime);
    add("3", "None", kTime);
    ASSERT_EQ(handles(), (std::vector<std::string>{"3", "1", "2"}));
    list().clearSelection();
    list().resize(640, 200);
    const QImage shot = list().viewport()->grab().toImage();
    // Tells whether a row holds any clearly red or clearly green pixel. One channel must be above
    // 180 and the other two below 80, which leaves out white, black and the paler edges of
    // smoothed letters. The area is widened by 200 pixels beyond the first column and kept within
    // the picture's width.
    const auto inks = [&](int row) {
        const QRect r = list().visualRect(list().model()->index(row, 0)).adjusted(0, 0, 200, 0);
        int red = 0, green = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = std::max(r.left(), 0); x <= r.right() && x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
                green += c.green() > 180 && c.red() < 80 && c.blue() < 80;
            }
        return std::pair{red > 0, green > 0};
    };
    EXPECT_EQ(inks(0), std::pair(true, false)) << "priority 0 in the Low colour";
    EXPECT_EQ(inks(1), std::pair(false, true)) << "Urgent in its own";
    EXPECT_EQ(inks(2), std::pair(true, false)) << "Low";
    prefs.SetDisplay(0, false);
}

TEST_F(EventListTest, TheAutomaticAcknowledgementTrackerFollowsTheEarliestDue) {
    startList();
    // An event is due this many seconds after its trigger time: "2" at kTime + 90, "1" at kTime +
    // 120 and "3" at kTime + 170. The earliest belongs neither to the first event added nor to the
    // last.
    ClientEventPrefs().SetAutoAckSeconds(120);
    add("1", "UrgentKept", kTime);
    add("2", "UrgentKept", kTime - 30);
    add("3", "High", kTime + 50);
    const client::EvLTimer &tracker = list().AutoAckTracker();
    ASSERT_NE(tracker.Tracked(), nullptr);
    EXPECT_EQ(tracker.Tracked()->Handle(), "2");
    EXPECT_EQ(tracker.DueTime(), kTime - 30 + 120);
    window().EventAcknowledged("2", false);
    ASSERT_NE(tracker.Tracked(), nullptr);
    EXPECT_EQ(tracker.Tracked()->Handle(), "1") << "the next due once the tracked one is acknowledged";
    EXPECT_EQ(list().Count(), 3) << "nothing is acknowledged by the tracker";
    ClientEventPrefs().SetAutoAckSeconds(0);
}

TEST_F(EventListTest, TheAlertAndHistoryRowsOfAnEvent) {
    startList();
    test::addCard(1234, "Jane Doe");
    // Written out field by field, separated by carriage returns, because the test needs a card
    // number and a last field. 1234 must match the card added above for the holder's name to be
    // found, and the final X appears in both DataStr and EntryExit.
    list().AddEventFromManager("0000042", "High\rPlant@APM1@Door1\r3072\r" + std::to_string(kTime) + "\r0\r1234\rX");
    ASSERT_EQ(list().Count(), 1);
    const EvEvent &event = list().EventAt(0);
    const client::pxEvAlertRecord alert = client::EvAlertRow(event);
    EXPECT_STREQ(alert.Text("EHandle"), "0000042");
    EXPECT_STREQ(alert.Text("State"), "3072");
    EXPECT_STREQ(alert.Text("DataStr"), "I.D. Number: X");
    EXPECT_STREQ(alert.Text("EntryExit"), "X");
    EXPECT_STREQ(alert.Text("CardHolder"), "Jane Doe");
    EXPECT_STREQ(alert.Text("CommentText"), "");
    const pxEvHistoryRecord history = client::EvHistoryRow(event);
    // The same state field is kept in two forms: the alert row holds the number 3072 as it
    // arrived, the history row holds its wording.
    EXPECT_STREQ(history.Text("hisState"), "valid access") << "the state word the stations show";
    EXPECT_STREQ(history.Text("hisTimeStampTrig"), std::to_string(kTime).c_str());
    EXPECT_STREQ(history.Text("hisEHandle"), "0000042");
}

} // namespace
