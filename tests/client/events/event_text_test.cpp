// Event texts as the station reads them: the state text, point label, labelled ancillary
// text, card flag and response, completed from real tables; a stored alert's text rebuilt
// without a second label; and the paths of graphics on the database folder's drive.
#include "client/events/ev_event.h"
#include "client/events/ev_response.h"
#include "client/events/ev_trigger.h"
#include "common/pxmanager.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "programs/oskeln/resources/oskeln_resources.h"
#include "tests/client/events/event_rows.h"
#include "tests/client/shell/station_site.h"

#include <gtest/gtest.h>

using namespace orvessa;
using client::EvTrigger;

namespace {

// Turns raw event texts into EvTrigger objects and compares their fields. All the decoding happens
// in the constructor, which looks up points, input points and cards in the tables that SetUp
// fills, so the rows must be there before a trigger is built. A trigger can also be built from the
// separate texts of a stored alert, where some fields are kept and others worked out again. The
// last test follows a stored file path to its place on the host, with the drive taken from the
// ini.
constexpr long long kTime = 1800000000;

class EventTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterOskelnResources();
        // Cleared before and after each test, so no response read from one site's tables is used
        // with the next.
        client::ClearResponseCache();
        test::addResponse("Door Resp");
        test::addPoint("In205", "Input", "205");
        test::addPoint("In350", "Input", "350");
        test::addPoint("In100", "Input", "100");
        test::addPoint("Named", "Input", "110");
        test::addInputPoint("Named", "Held open");
        test::addPoint("Plain", "Input", "111");
        test::addInputPoint("Plain", "");
        test::addCard(1234, "Jane Doe");
        test::addCard(777, "Tom Track", "Y");
    }
    void TearDown() override { client::ClearResponseCache(); }

    // Declared before the manager, so the site is in place when the database opens and is removed
    // only after it has closed.
    test::StationSite site;
    pxManager manager{"Commander"};
};

TEST_F(EventTextTest, TheDecodingTable) {
    const std::string t = std::to_string(kTime);
    struct Case {
        std::string text;
        std::string state, label, ancillary, response;
        bool card;
        const char *name;
    };
    // In the door rows 2048 is an entry and 3072, which is 2048 + 1024, an exit; 2052, which is
    // 2048 + 4, adds the site code violation. For code 12 the input number comes from the point's
    // address, not from the text: 205 gives 105, 350 gives 50 and 100 stays 100. Card 777 is
    // tracked, so "<Card Tracking>" replaces the response. The last text stops after the time, and
    // the fields it lacks come out empty.
    const Case cases[] = {
        {"Door Resp\rPlant@APM1@Door1\r3072\r" + t + "\r0\r1234\rX", "valid access", "Door1 exit", "I.D. Number: X",
         "Door Resp", true, "exit reader, valid access"},
        {"Door Resp\rPlant@APM1@Door1\r2048\r" + t + "\r0\r1234\rX", "valid access", "Door1 entry", "I.D. Number: X",
         "Door Resp", true, "entry reader"},
        {"Door Resp\rPlant@APM1@Door1\r2052\r" + t + "\r0\r0\r", "site code violation", "Door1 entry", "Site Code: ",
         "Door Resp", true, "site code with an empty text"},
        {"Door Resp\rPlant@APM1@In205\r12\r" + t + "\r1\r0\rwhatever", "", "In205", "Input Point: 105", "Door Resp",
         false, "input at 205, code 12"},
        {"Door Resp\rPlant@APM1@In350\r12\r" + t + "\r1\r0\r", "", "In350", "Input Point: 50", "Door Resp", false,
         "input at 350"},
        {"Door Resp\rPlant@APM1@In100\r12\r" + t + "\r1\r0\r", "", "In100", "Input Point: 100", "Door Resp", false,
         "input at 100 stays"},
        {"Door Resp\rPlant@APM1@Named\r2\r" + t + "\r1\r0\rOP1", "Held open", "Named", "User ID: OP1", "Door Resp",
         false, "the point's \"Open Name\" for state 2"},
        {"Door Resp\rPlant@APM1@Plain\r2\r" + t + "\r1\r0\rOP1", "open", "Plain", "User ID: OP1", "Door Resp", false,
         "an empty \"Open Name\" gives \"open\""},
        {"Door Resp\rPlant@APM1@Door1\r2048\r" + t + "\r0\r777\r9", "valid access", "Door1 entry", "I.D. Number: 9",
         "<Card Tracking>", true, "a tracked card"},
        {"Door Resp\rPlant@\r258\r" + t, "apm failed", "", "", "Door Resp", false, "a network only, short text"},
    };
    for (const Case &c : cases) {
        const EvTrigger trigger(c.text);
        EXPECT_EQ(trigger.stateText, c.state) << c.name;
        EXPECT_EQ(trigger.pointLabel, c.label) << c.name;
        EXPECT_EQ(trigger.ancillaryText, c.ancillary) << c.name;
        EXPECT_EQ(trigger.responseName, c.response) << c.name;
        EXPECT_EQ(trigger.cardEvent, c.card) << c.name;
    }
}

TEST_F(EventTextTest, PathsCardholdersAndStoredTexts) {
    // A path that ends after the network leaves the other two parts empty.
    const EvTrigger network("Door Resp\rPlant@\r258\r1");
    EXPECT_EQ(network.network, "Plant");
    EXPECT_EQ(network.apm, "");
    EXPECT_EQ(network.point, "");

    const EvTrigger known("Door Resp\rPlant@APM1@Door1\r2048\r1\r0\r1234\rX");
    EXPECT_EQ(known.cardholder, "Jane Doe");
    const EvTrigger unknown("Door Resp\rPlant@APM1@Door1\r2048\r1\r0\r5555\rX");
    EXPECT_EQ(unknown.cardholder, "") << "a card not in \"cardnum\"";
    EXPECT_EQ(unknown.picture, "") << "so no cardholder picture";

    // Of the 40 characters 31 are kept, and the parts after the long one are still split off.
    const EvTrigger cut("Door Resp\r" + std::string(40, 'n') + "@A@P\r1\r1");
    EXPECT_EQ(cut.network, std::string(31, 'n')) << "path parts are cut to 31";

    // For a card event the stored text already carries its label, so it is taken as it stands.
    const EvTrigger stored(client::EvStoredTexts{"Door Resp", "Plant", "APM1", "In205", "2048", "1234",
                                                 std::to_string(kTime), "I.D. Number: X"});
    EXPECT_EQ(stored.ancillaryText, "I.D. Number: X") << "a stored text is labelled once";
    EXPECT_EQ(stored.pointKind, client::EvInputPoint) << "the kind from the point row";
    EXPECT_EQ(stored.triggerTime.GetSeconds(), kTime);
    // For code 12 the stored "old" is dropped and the number is worked out again from address 205,
    // giving 105.
    const EvTrigger storedInput(
        client::EvStoredTexts{"Door Resp", "Plant", "APM1", "In205", "12", "0", std::to_string(kTime), "old"});
    EXPECT_EQ(storedInput.ancillaryText, "105") << "the number, without the label";
}

TEST_F(EventTextTest, StoredFilesAreReadFromTheDatabaseFoldersDrive) {
    // The database folder's drive F: replaces the stored D:, and is also put before a path that
    // has no drive.
    ini::writeProfileString("Commander", "DataBaseDir", "F:\\data");
    EXPECT_EQ(client::EvStoredFilePath("D:\\pictures\\door.bmp"), paths::hostPath("F:\\pictures\\door.bmp"));
    EXPECT_EQ(client::EvStoredFilePath("\\pictures\\door.bmp"), paths::hostPath("F:\\pictures\\door.bmp"));
    // Emptying the ini removes the F: folder written above, so there is no drive left to put in.
    site.writeIni("");
    EXPECT_EQ(client::EvStoredFilePath("D:\\pictures\\door.bmp"), paths::hostPath("D:\\pictures\\door.bmp"))
        << "a database folder without a drive keeps the stored one";
}

} // namespace
