// Error reports and event publishing as the panel links use them, with a recorder in place of
// the server's publisher.
#include "tests/ioserver/lines/port_fixture.h"

namespace orvessa::test {
namespace {

// Runs ReportIOError and PostException against a RecordingPublisher that keeps what reaches it,
// then compares the recorded texts, paths and times. One report must give exactly one message and
// one exception, and both carry the same path. Network, apm and point are joined with "@" and
// empty parts are skipped, but for IO_COMREADFAIL the apm argument ends the text instead and stays
// out of the path. The recorder's lifetime matters: publishing is on while it exists and off after
// its scope ends.
TEST(IOServices, ReportIOErrorShowsTheCodesTextAndPostsItFromTheSystemNow) {
    RecordingPublisher publisher;
    struct {
        int code;
        const char *network, *apm, *point;
        const char *text, *path;
    } const cases[] = {
        {IO_BADMESSAGE, "Plant", "", "", "Error: Bad Message", "Plant"},
        {IO_TIMEOUT, "Plant", "", "", "Error: Timeout", "Plant"},
        {IO_GENERALERROR, "Plant", "", "", "Error: General Error", "Plant"},
        {270, "Plant", "", "", "Error: Unknown Error #270", "Plant"},
        {271, "Plant", "", "", "Error: Unknown Error #271", "Plant"},
        {IO_COMDCBFAIL, "COM3", "", "", "Error: COM DCB Failure", "COM3"},
        {IO_COMGENERALFAIL, "COM3", "", "", "Error: General COM Failure", "COM3"},
        {IO_COMWRITEFAIL, "Plant", "APM1", "Door3", "Error: COM Write Failure", "Plant@APM1@Door3"},
        {IO_COMREADFAIL, "Plant", "overrun", "", "Error: COM Read Failure : overrun", "Plant"},
        {IO_COMREADFAIL, "Plant", "overrun", "Door3", "Error: COM Read Failure : overrun", "Plant@Door3"},
        // Mended: a path with no network keeps the "@" before what follows.
        {IO_COMSTATEFAIL, "", "", "Door3", "Error: COM State Failure", "@Door3"},
        {IO_COMSTATEFAIL, "", "Gate", "Door3", "Error: COM State Failure", "@Gate@Door3"},
        {IO_NOTEXPECTED, "Plant", "", "", "Error: Message Not Expected", "Plant"},
        {IO_OVERFLOW, "Plant", "", "", "Error: Transport Overflow", "Plant"},
        {300, "Plant", "", "", "Error: Unknown Error #300", "Plant"},
    };
    for (const auto &c : cases) {
        // The recorder lives through the whole loop, so without clearing both lists the checks for
        // exactly one entry would fail from the second case on.
        publisher.messages.clear();
        publisher.exceptions.clear();
        // Taken before the call and compared again with the clock after it, so the exception's
        // time must lie between two readings and no fixed time is needed.
        const timedate::Seconds before = timedate().GetSeconds();
        ReportIOError(c.code, c.network, c.apm, c.point);
        ASSERT_EQ(publisher.messages.size(), 1u) << c.text;
        EXPECT_EQ(publisher.messages[0].text, c.text);
        EXPECT_EQ(publisher.messages[0].caption, c.path) << c.text;
        ASSERT_EQ(publisher.exceptions.size(), 1u) << c.text;
        EXPECT_EQ(publisher.exceptions[0].response, "<System>");
        EXPECT_EQ(publisher.exceptions[0].code, c.code);
        EXPECT_EQ(publisher.exceptions[0].path, c.path) << c.text;
        EXPECT_GE(publisher.exceptions[0].time, before) << c.text << ": the error happened now";
        EXPECT_LE(publisher.exceptions[0].time, timedate().GetSeconds()) << c.text;
    }
}

TEST(IOServices, ExceptionsWithoutAResponseNameGoOutAsDefaultAndNowhereWhilePublishingIsOff) {
    {
        RecordingPublisher publisher;
        EXPECT_TRUE(PublishingOn());
        // The empty first argument is what turns into "<Default>", and the empty apm leaves no
        // second "@" in "Plant@Door3".
        PostException("", NMessage(IO_NOTEXPECTED, 0, 0, 0), "Plant", "", "Door3");
        ASSERT_EQ(publisher.exceptions.size(), 1u);
        EXPECT_EQ(publisher.exceptions[0].response, "<Default>");
        EXPECT_EQ(publisher.exceptions[0].path, "Plant@Door3");
    }
    // The recorder has just gone out of scope, so both posts below run with no publisher and pass
    // simply by returning.
    EXPECT_FALSE(PublishingOn());
    PostException("", NMessage(IO_NOTEXPECTED, 0, 0, 0), "Plant"); // before the server publishes: nothing, no crash
    PostStateChange("Plant");
}

} // namespace
} // namespace orvessa::test
