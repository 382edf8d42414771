// Publishing from the server's window: the DDE service "IOServer" read by operator stations
// in processes of their own, the mailslot "statechanges" read by its real reader, the error
// reports and their boxes.
#include "ioserver/publishing/event_text.h"
#include "ioserver/publishing/service.h"
#include "ioserver/publishing/services.h"
#include "ioserver/app/messages.h"
#include "ioserver/publishing/notices.h"
#include "platform/ini/ini.h"
#include "platform/ipc/mailslot.h"
#include "tests/ioserver/app/server_fixture.h"
#include "tests/ioserver/publishing/subscriber_process.h"

#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace orvessa::test {
namespace {

// The reader of "statechanges", as an operator station holds it.
class StateChangeReader {
public:
    // Opens the real mailslot under the name the server writes to. The tests that expect messages
    // create this reader before the server's service exists, because an open that fails for want
    // of a reader is not tried again.
    StateChangeReader() {
        EXPECT_TRUE(reader_.open("statechanges")) << reader_.lastError().text;
        QObject::connect(&reader_, &ipc::MailslotReader::messageReceived,
                         [this](const QByteArray &m) { messages.push_back(m.toStdString()); });
    }
    // One entry per message, with its terminating zero still in it, so expected values must
    // include that byte. Declared before the reader so that it outlives the handler that fills it.
    std::vector<std::string> messages;

private:
    ipc::MailslotReader reader_;
};

// The server's own messages to its window that carry a command text.
class CommandMessages : public QObject {
public:
    // Watches the window from outside by an event filter, so it must be in place before the
    // command is sent.
    explicit CommandMessages(QObject &window) { window.installEventFilter(this); }
    struct Seen {
        unsigned number;
        std::uint64_t wParam;
        std::string text;
    };
    std::vector<Seen> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // The type is tested before the cast, since every event of the window passes through here
        // and only this type is a ServerMessage.
        if (event->type() != ServerMessage::eventType())
            return false;
        const auto &m = static_cast<const ServerMessage &>(*event);
        if (m.number() == WM_COMMAND_TEXT)
            seen.push_back({m.number(), m.wParam(), m.text()});
        // Returning true stops the command here: it is recorded, but the window never receives it
        // and so does not carry it out. Other server messages go on to the window as usual.
        return m.number() == WM_COMMAND_TEXT;
    }
};

// Matches the subscriber's escaping for carriage returns only. Line feeds and backslashes are not
// converted, so expected texts given to it must not contain them.
std::string published(std::string text) {
    // As the subscriber writes it: one line, carriage returns escaped.
    std::string out;
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

// Runs the event loop while waiting, up to ten seconds, so that mailslot messages and posted
// window messages can be delivered meanwhile.
bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 10000); }

int boxesCaptioned(const ServerRig &rig, const std::string &caption) {
    int count = 0;
    for (const auto &box : rig.boxes.boxes)
        count += box.caption == caption;
    return count;
}

// After create() the window exists but has no service; show() is what brings it about. The three
// reports made in between must be dropped, not kept for later, which the empty items after show()
// prove.
TEST(ServerPublishing, NothingIsPublishedBeforeTheSetUpHasMadeTheService) {
    ServerRig rig;
    StateChangeReader reader;
    IOServerWindow &w = rig.create();
    EXPECT_EQ(w.Service(), nullptr);
    EXPECT_FALSE(PublishingOn());
    PostStateChange("Plant");
    PostException("", NMessage(2, 0, 0, 0), "Plant");
    ReportIOError(IO_COMWRITEFAIL, "COM3");
    rig.settle(200);
    EXPECT_TRUE(reader.messages.empty()) << "no state change before the service";

    w.show();
    ASSERT_NE(w.Service(), nullptr);
    EXPECT_TRUE(PublishingOn());
    EXPECT_STREQ(w.Service()->Event()->ExceptionItem()->Value().Text(), "") << "nothing was held back";
    EXPECT_STREQ(w.Service()->Event()->ChangeOfStateItem()->Value().Text(), "");
    PostStateChange("Plant");
    ASSERT_TRUE(waitFor([&] { return reader.messages.size() == 1; }));
    // The length 6 takes in the zero that ends the literal; a string built from "Plant" alone
    // would have five characters and not match.
    EXPECT_EQ(reader.messages[0], std::string("Plant", 6)) << "the path and its terminating zero";
}

TEST(ServerPublishing, AStateChangeIsTheObjectPathOnTheItemAndOnTheMailslot) {
    ServerRig rig;
    StateChangeReader reader;
    rig.start();
    SubscriberProcess station({"ChangeOfState"});
    ASSERT_TRUE(station.ready());
    // An empty part is left out with its "@", as the last row shows: no APM gives Plant@Door3, not
    // Plant@@Door3.
    struct {
        const char *network, *apm, *point, *path;
    } const cases[] = {
        {"Plant", "", "", "Plant"},
        {"Plant", "Gate", "Door3", "Plant@Gate@Door3"},
        {"eclmodule", "", "", "eclmodule"},
        {"Plant", "", "Door3", "Plant@Door3"},
    };
    for (const auto &c : cases)
        PostStateChange(c.network, c.apm, c.point);
    ASSERT_TRUE(station.waitForData("ChangeOfState", std::size(cases)));
    ASSERT_TRUE(waitFor([&] { return reader.messages.size() == std::size(cases); }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(station.data("ChangeOfState")[i], cases[i].path) << "DDE, " << cases[i].path;
        // The zero is added only for the mailslot, where the raw bytes are compared. The
        // subscriber prints a DDE text only up to its zero, so the check before this one has none.
        EXPECT_EQ(reader.messages[i], std::string(cases[i].path) + '\0') << "mailslot, " << cases[i].path;
    }
    // A request returns the item's present value, which is the path of the last row.
    EXPECT_EQ(station.request("ChangeOfState"), "Plant@Door3");
}

// The parameter is the number of subscriber processes linked at the same time.
class ServerFanOut : public ::testing::TestWithParam<int> {};

TEST_P(ServerFanOut, EveryChangeReachesEveryHotLinkWholeAndInOrder) {
    constexpr int kChanges = 1000;
    ServerRig rig;
    rig.start();
    std::vector<std::unique_ptr<SubscriberProcess>> stations;
    for (int i = 0; i < GetParam(); ++i)
        stations.push_back(std::make_unique<SubscriberProcess>(QStringList{"ChangeOfState", "Exception"}));
    // All links must stand before the first post, since a station linked later would miss the
    // early changes and its list could not match.
    for (auto &station : stations)
        ASSERT_TRUE(station->ready());

    std::vector<std::string> paths, events;
    for (int i = 0; i < kChanges; ++i) {
        // The APM names repeat every seven changes but the door number does not, so every path is
        // unique: change 8 is Plant@APM1@Door8. A lost, doubled or swapped change therefore shows
        // in the comparison.
        paths.push_back("Plant@APM" + std::to_string(i % 7) + "@Door" + std::to_string(i));
        NMessage message(2048, "entry", i % 3, std::to_string(100000 + i), 1000 + i, 0);
        PostStateChange("Plant", "APM" + std::to_string(i % 7), "Door" + std::to_string(i));
        PostException("Valid", message, "Plant", "", "Door" + std::to_string(i));
        // The expected text comes from EventText itself, so this test checks the delivery and
        // leaves the format to the event text test.
        events.push_back(published(EventText("Valid", message, "Plant", "", "Door" + std::to_string(i))));
    }
    for (std::size_t s = 0; s < stations.size(); ++s) {
        ASSERT_TRUE(stations[s]->waitForData("ChangeOfState", kChanges)) << "station " << s;
        ASSERT_TRUE(stations[s]->waitForData("Exception", kChanges)) << "station " << s;
        // Each item is compared as a whole list. Order is checked within an item, not between the
        // two items, though their posts alternate.
        EXPECT_EQ(stations[s]->data("ChangeOfState"), paths) << "station " << s << ": every change, in order";
        EXPECT_EQ(stations[s]->data("Exception"), events) << "station " << s << ": every event, in order";
    }
}

// With 20 stations of two links each, the 2000 posts make 40000 advises. The number also becomes
// the end of the test's name, so a failing size can be seen at once.
INSTANTIATE_TEST_SUITE_P(Stations, ServerFanOut, ::testing::Values(1, 5, 20),
                         [](const auto &info) { return std::to_string(info.param); });

TEST(ServerPublishing, ARequestAnswersTheLastValueAPokeIsRefusedAndAllItemsNamesTheItemChanged) {
    ServerRig rig;
    rig.start();
    // Only All_Items is linked here; the other two items are read by request, which needs no hot
    // link.
    SubscriberProcess station({"All_Items"});
    ASSERT_TRUE(station.ready());
    PostStateChange("Plant");
    PostException("Door Forced", NMessage(12, "", 0, "", 1000, 0), "Plant", "Gate", "Door3");
    const std::string event = "Door Forced\\rPlant@Gate@Door3\\r12\\r1000\\r0\\r\\r";
    EXPECT_EQ(station.request("Exception"), event);
    EXPECT_EQ(station.request("ChangeOfState"), "Plant");
    // All_Items holds the name of the item changed last, not its value, so after a state change
    // and an event it reads Exception.
    EXPECT_EQ(station.request("All_Items"), "Exception");
    ASSERT_TRUE(station.waitForData("All_Items", 2));
    EXPECT_EQ(station.data("All_Items"), (std::vector<std::string>{"ChangeOfState", "Exception"}));

    EXPECT_FALSE(station.poke("Exception", "made up"));
    EXPECT_FALSE(station.poke("ChangeOfState", "Elsewhere"));
    // The refusal alone would not show that the value was left as it was, so both items are read
    // again.
    EXPECT_EQ(station.request("Exception"), event) << "a poke changes nothing";
    EXPECT_EQ(station.request("ChangeOfState"), "Plant");
}

TEST(ServerPublishing, ACommandExecutedOnTheEventTopicArrivesAsACommandMessageOfTheLongForm) {
    ServerRig rig;
    IOServerWindow &w = rig.start();
    CommandMessages commands(w);
    // Started without items, the subscriber holds a conversation but no hot link, which is all an
    // execute needs.
    SubscriberProcess station;
    ASSERT_TRUE(station.ready());
    const std::string command = "[unlock(Plant@Gate@Door3`1`1700000000`0`0`op1`')]";
    EXPECT_TRUE(station.execute(command));
    // The subscriber's answer and the message to the window come by separate ways, so a successful
    // execute does not mean the message has already been seen.
    ASSERT_TRUE(waitFor([&] { return commands.seen.size() == 1; }));
    // The filter already selects by the constant; the literal number here pins its value, so
    // changing the constant fails the test.
    EXPECT_EQ(commands.seen[0].number, 1034u);
    EXPECT_EQ(commands.seen[0].wParam, 0u);
    EXPECT_EQ(commands.seen[0].text, command);
}

TEST(ServerPublishing, AnIOErrorIsShownCaptionedWithItsPathAndPublishedFromTheSystemNow) {
    ServerRig rig;
    rig.start();
    SubscriberProcess station({"Exception"});
    ASSERT_TRUE(station.ready());
    // The time in the event cannot be foreseen, so the clock is read before and after the report
    // and the published time must lie between the two, ends included.
    const timedate::Seconds before = timedate().GetSeconds();
    ReportIOError(IO_COMREADFAIL, "Plant", "overrun");
    const timedate::Seconds after = timedate().GetSeconds();
    ASSERT_EQ(boxesCaptioned(rig, "Plant"), 1);
    // The detail follows the error's description after " : ". It appears in the box only: the
    // event checked below ends with empty text fields.
    EXPECT_EQ(rig.boxes.boxes.back().text, "Error: COM Read Failure : overrun");
    EXPECT_EQ(rig.boxes.boxes.back().style & ui::BoxIconMask, ui::BoxIconExclamation);

    ASSERT_TRUE(station.waitForData("Exception", 1));
    const std::string text = station.data("Exception")[0];
    const std::string head = "<System>\\rPlant\\r275\\r", tail = "\\r0\\r\\r";
    // The head is checked first because it is longer than the tail: a text that begins with it is
    // long enough for the substr on the next line. Together the two checks leave just the digits
    // of the time for stoll.
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    ASSERT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    const long long time = std::stoll(text.substr(head.size(), text.size() - head.size() - tail.size()));
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
}

TEST(ServerPublishing, WithNobodyReadingStateChangesTheMailslotIsOpenedOnceAndFailuresShownOnlyInDebug) {
    // No mailslot reader is created in this test, so the server's open must fail. The second
    // argument switches on Debug under [Network], which is a different setting from the debug mode
    // used by the counting test.
    ServerRig rig({}, "[Network]\nDebug=Y\n");
    IOServerWindow &w = rig.start();
    PostStateChange("Plant");
    EXPECT_EQ(boxesCaptioned(rig, "Creating MailBox Error"), 1) << "an open that cannot succeed is not tried again";
    EXPECT_STREQ(w.Service()->Event()->ChangeOfStateItem()->Value().Text(), "Plant") << "DDE readers have it anyway";

    // Changed while the server runs, so the test also requires that the setting takes effect
    // without a restart.
    ini::writeProfileString("Network", "Debug", "N");
    PostStateChange("Plant");
    EXPECT_EQ(boxesCaptioned(rig, "Creating MailBox Error"), 1) << "no box without [Network] Debug";
}

TEST(ServerPublishing, InDebugModeEveryEventIsCountedInTheSettings) {
    ServerRig rig("Debug=Y\n");
    rig.start();
    // Starts from a stored 41 to show that the count goes on from the settings instead of from
    // zero. Two events and one I/O error make 44; the state change is not counted.
    ini::writeProfileString("IO Debug", "Exceptions", "41");
    PostException("R", NMessage(2, 0, 0, 0), "Plant");
    PostException("R", NMessage(2, 0, 0, 0), "Plant");
    ReportIOError(IO_COMWRITEFAIL, "COM3");
    PostStateChange("Plant");
    EXPECT_EQ(ini::profileString("IO Debug", "Exceptions", ""), "44");
}

TEST(ServerPublishing, OutsideDebugModeNoEventIsCounted) {
    ServerRig rig;
    rig.start();
    PostException("R", NMessage(2, 0, 0, 0), "Plant");
    EXPECT_EQ(ini::profileString("IO Debug", "Exceptions", "<none>"), "<none>");
}

TEST(ServerNoticeBoxes, WhileABoxIsOpenTheSameNoticeIsOnlyLoggedAndEveryErrorIsStillPublished) {
    ServerRig rig;
    IOServerWindow &w = rig.start();
    // The boxes delete themselves when closed; a QPointer then turns null, which the test uses to
    // see that a box is really gone.
    std::vector<QPointer<QMessageBox>> shown;
    // Takes the place of the rig's recorded boxes with real ones. They are not modal and show()
    // returns at once, so ReportIOError comes back while the box is still open, the very case
    // under test.
    w.Notices().SetShower([&](QWidget *parent, const std::string &text, const std::string &caption, unsigned) {
        auto *box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(caption),
                                    QString::fromStdString(text), QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
        shown.push_back(box);
        return box;
    });
    SubscriberProcess station({"Exception"});
    ASSERT_TRUE(station.ready());

    testing::internal::CaptureStderr();
    ReportIOError(IO_COMWRITEFAIL, "COM3");
    ReportIOError(IO_COMWRITEFAIL, "COM3");
    ReportIOError(IO_COMSTATEFAIL, "COM3");
    const std::string log = testing::internal::GetCapturedStderr();
    // Three reports but two boxes, as the second report equals the first. An ASSERT, because
    // shown[0] is used below.
    ASSERT_EQ(shown.size(), 2u) << "one box per different notice";
    EXPECT_EQ(w.Notices().OpenBoxes(), 2u);
    // The line end is part of the pattern: it matches the first report only, since the repeated
    // one has its remark before the line end.
    EXPECT_NE(log.find("[COM3] Error: COM Write Failure\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[COM3] Error: COM Write Failure (repeated; the same box is still open)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("[COM3] Error: COM State Failure\n"), std::string::npos) << log;
    EXPECT_TRUE(station.waitForData("Exception", 3)) << "every error is published";

    shown[0]->close();
    // Closing does not delete the box on the spot; that happens in the event loop, so the test
    // waits for it before reporting the same error again.
    ASSERT_TRUE(waitFor([&] { return shown[0].isNull(); }));
    ReportIOError(IO_COMWRITEFAIL, "COM3");
    EXPECT_EQ(shown.size(), 3u) << "once closed, the notice shows again";
}

} // namespace
} // namespace orvessa::test
